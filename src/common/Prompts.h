#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// Every message box, Yes/No question, beep and file dialog goes through here, so
// that tests can script them. The application installs the Qt-backed one.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A plain message box with an OK button.
    virtual void message(const QString& text, QWidget* parent = nullptr) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool confirm(const QString& text, QWidget* parent = nullptr) = 0;
    // The application-wide error report: a message box with a failure's own text.
    virtual void error(const QString& text, QWidget* parent = nullptr) = 0;
    virtual void beep() = 0;

    struct FileChoice {
        QString path;        // empty when cancelled
        int filterIndex = 0; // index of the chosen filter in the filter list
    };
    // filters are "描述 (*.ext)" entries; initialFilter is the index to preselect.
    // initialPath is a file name or path to offer, or a folder (ending in "/") to open
    // in with an empty name box.
    virtual FileChoice openFile(const QString& caption, const QStringList& filters,
                                const QString& initialPath = {}, int initialFilter = 0,
                                QWidget* parent = nullptr) = 0;
    virtual FileChoice saveFile(const QString& caption, const QStringList& filters,
                                const QString& initialPath = {}, int initialFilter = 0,
                                QWidget* parent = nullptr) = 0;

    // The system's printer-setup dialog on printer; true when the operator
    // confirmed it (the printer then holds the choice). Prompts without such a
    // dialog answer as if it was cancelled.
    virtual bool printerSetup(QPrinter& printer, QWidget* parent = nullptr) { return false; }

    // The installed instance; install(nullptr) restores none.
    static Prompts& current();
    static void install(Prompts* prompts);
};
