#pragma once

// Pieces the benchmarks share: the process's processor time, and prompts that
// answer without a window.

#include "common/Prompts.h"

#include <QString>

#include <cstdio>
#include <ctime>

namespace bench {

// Processor time this process has used so far, in milliseconds.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Prompts for a benchmark run: errors (and messages, when asked) go to standard
// error, every question gets the same answer, and a file to save is savePath.
// The text of the last message or error is kept (what a window said).
class QuietPrompts : public Prompts {
public:
    explicit QuietPrompts(bool answer, bool printMessages = true)
        : m_answer(answer), m_printMessages(printMessages) {}

    QString savePath;
    QString last;

    void message(const QString& text, QWidget*) override {
        last = text;
        if (m_printMessages)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool confirm(const QString&, QWidget*) override { return m_answer; }
    void error(const QString& text, QWidget*) override {
        last = text;
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void beep() override {}
    FileChoice openFile(const QString&, const QStringList&, const QString&, int,
                        QWidget*) override {
        return {};
    }
    FileChoice saveFile(const QString&, const QStringList&, const QString&, int,
                        QWidget*) override {
        if (savePath.isEmpty())
            return {};
        return {savePath, 0};
    }

private:
    bool m_answer;
    bool m_printMessages;
};

} // namespace bench
