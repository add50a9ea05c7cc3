#pragma once

#include "common/Progress.h"

#include <QElapsedTimer>
#include <cstdio>

// Progress of the commands (the generator, the new-database command) on a
// terminal: one line that updates in place when the output is a terminal, a
// plain line per tenth of the work otherwise (a log, a pipe). Once
// stopOnSignals() has run, Ctrl+C (SIGINT) and SIGTERM ask the work to stop.
class TerminalProgress : public Progress {
public:
    explicit TerminalProgress(FILE* out = stderr);

    // From now on SIGINT and SIGTERM ask the running work to stop instead of
    // ending the process; a second signal ends it as usual.
    static void stopOnSignals();
    // The signal that asked to stop; 0 when none came.
    static int stopSignal();

protected:
    void started(const QString& text, const QString& unit, qint64 total, QWidget* parent) override;
    bool reached(qint64 done) override;
    void finished() override;

private:
    void print(qint64 done, bool lineEnd);

    FILE* m_out;
    bool m_tty;
    QByteArray m_text;
    QByteArray m_unit;
    qint64 m_total = 0;
    qint64 m_done = 0;
    int m_tenthShown = -1;
    qint64 m_shownAtMs = 0;
    QElapsedTimer m_clock;
};
