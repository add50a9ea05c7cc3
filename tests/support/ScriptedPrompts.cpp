#include "ScriptedPrompts.h"

#include <QTest>

ScriptedPrompts::ScriptedPrompts() {
    Prompts::install(this);
}

ScriptedPrompts::~ScriptedPrompts() {
    Prompts::install(nullptr);
}

QStringList ScriptedPrompts::messages() const {
    QStringList result;
    // Entries logged by error keep their "error: " prefix here.
    for (const QString& entry : log)
        if (entry != QLatin1String("<beep>") && entry != QLatin1String("<printer setup>") &&
            !entry.startsWith(QLatin1String("confirm: ")))
            result << entry;
    return result;
}

// Queued answers that were never used are dropped along with the records.
void ScriptedPrompts::clear() {
    log.clear();
    confirmTexts.clear();
    fileRequests.clear();
    confirmAnswers.clear();
    fileAnswers.clear();
    printerSetupAnswers.clear();
}

void ScriptedPrompts::message(const QString& text, QWidget*) {
    log << text;
}

void ScriptedPrompts::error(const QString& text, QWidget*) {
    log << QStringLiteral("error: ") + text;
}

void ScriptedPrompts::beep() {
    log << QStringLiteral("<beep>");
}

bool ScriptedPrompts::confirm(const QString& text, QWidget*) {
    // The question is recorded before the queue is checked, so an unscripted question still shows
    // up in confirmTexts and log.
    confirmTexts << text;
    log << QStringLiteral("confirm: ") + text;
    if (confirmAnswers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
    return confirmAnswers.dequeue();
}

Prompts::FileChoice ScriptedPrompts::nextFile(FileRequest request) {
    // The request is recorded before the queue is checked; its save flag tells saveFile calls from
    // openFile calls.
    fileRequests << request;
    if (fileAnswers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted file dialog: ") + request.caption),
                     __FILE__, __LINE__);
        return {};
    }
    return fileAnswers.dequeue();
}

Prompts::FileChoice ScriptedPrompts::openFile(const QString& caption, const QStringList& filters,
                                              const QString& initialPath, int initialFilter,
                                              QWidget*) {
    return nextFile({caption, filters, initialPath, initialFilter, false});
}

Prompts::FileChoice ScriptedPrompts::saveFile(const QString& caption, const QStringList& filters,
                                              const QString& initialPath, int initialFilter,
                                              QWidget*) {
    return nextFile({caption, filters, initialPath, initialFilter, true});
}

bool ScriptedPrompts::printerSetup(QPrinter&, QWidget*) {
    log << QStringLiteral("<printer setup>");
    if (printerSetupAnswers.isEmpty()) {
        QTest::qFail("unscripted printer setup", __FILE__, __LINE__);
        return false;
    }
    return printerSetupAnswers.dequeue();
}
