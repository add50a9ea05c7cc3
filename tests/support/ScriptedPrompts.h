#pragma once

#include "common/Prompts.h"

#include <QQueue>
#include <QStringList>

// Prompts for tests: records every message, error and beep in order, answers
// questions and file dialogs from queues, and fails the running test on
// anything it was not given an answer for. Installs itself while it lives.
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Everything shown, in order: message texts as they are, errors as
    // "error: <text>", questions as "confirm: <text>", beeps as "<beep>".
    QStringList log;
    // Messages and errors only: beeps, questions and printer setups left out.
    QStringList messages() const;

    QQueue<bool> confirmAnswers;
    QStringList confirmTexts; // the questions asked, in order
    QQueue<FileChoice> fileAnswers;
    struct FileRequest {
        QString caption;
        QStringList filters;
        QString initialPath;
        int initialFilter = 0;
        bool save = false;
    };
    QList<FileRequest> fileRequests;
    // Answers to the printer-setup dialog; logged as "<printer setup>".
    QQueue<bool> printerSetupAnswers;

    void clear();

    void message(const QString& text, QWidget* parent = nullptr) override;
    bool confirm(const QString& text, QWidget* parent = nullptr) override;
    void error(const QString& text, QWidget* parent = nullptr) override;
    void beep() override;
    FileChoice openFile(const QString& caption, const QStringList& filters,
                        const QString& initialPath = {}, int initialFilter = 0,
                        QWidget* parent = nullptr) override;
    FileChoice saveFile(const QString& caption, const QStringList& filters,
                        const QString& initialPath = {}, int initialFilter = 0,
                        QWidget* parent = nullptr) override;
    bool printerSetup(QPrinter& printer, QWidget* parent = nullptr) override;

private:
    FileChoice nextFile(FileRequest request);
    Prompts* m_previous = nullptr;
};
