/*
 * The message, question and file prompts behind Prompts; main installs one instance with
 * Prompts::install, and code elsewhere reaches it through Prompts::current().
 */
#pragma once

#include "common/Prompts.h"

// The Prompts of the running program: Qt message boxes, file dialogs and beeps.
class QtPrompts : public Prompts {
public:
    void message(const QString& text, QWidget* parent = nullptr) override;
    // Offers Yes and No with No as the default and returns true only for Yes.
    bool confirm(const QString& text, QWidget* parent = nullptr) override;
    void error(const QString& text, QWidget* parent = nullptr) override;
    void beep() override;
    // Returns an empty FileChoice when cancelled; an initialFilter outside the filter list is
    // ignored.
    FileChoice openFile(const QString& caption, const QStringList& filters,
                        const QString& initialPath = {}, int initialFilter = 0,
                        QWidget* parent = nullptr) override;
    FileChoice saveFile(const QString& caption, const QStringList& filters,
                        const QString& initialPath = {}, int initialFilter = 0,
                        QWidget* parent = nullptr) override;
    bool printerSetup(QPrinter& printer, QWidget* parent = nullptr) override;
};
