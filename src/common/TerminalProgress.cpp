/*
 * Shows Progress on a stdio stream. On a terminal it redraws one line with a carriage return and
 * erase-to-end at most every 100 ms; on other output it prints a full line at each new tenth. The
 * signal handler only records the signal number, and reached() turns a nonzero value into a stop
 * request.
 */
#include "common/TerminalProgress.h"

#include <csignal>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void askToStop(int signal) {
    g_stopSignal = signal;
}

constexpr qint64 RedrawEveryMs = 100;

} // namespace

TerminalProgress::TerminalProgress(FILE* out) : m_out(out), m_tty(isatty(fileno(out)) == 1) {}

void TerminalProgress::stopOnSignals() {
    struct sigaction action = {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    // The first signal asks; the handler then reverts, so a second one ends the
    // process (the rollback journal still undoes an unfinished transaction).
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int TerminalProgress::stopSignal() {
    return g_stopSignal;
}

void TerminalProgress::started(const QString& text, const QString& unit, qint64 total, QWidget*) {
    m_text = text.toLocal8Bit();
    m_unit = unit.toLocal8Bit();
    m_total = total;
    m_done = 0;
    m_tenthShown = -1;
    m_clock.start();
    // The opening line ends with a newline only when the output is not a terminal. Afterwards
    // tenth 0 counts as shown, so the next plain line comes at tenth 1.
    print(0, !m_tty);
    m_tenthShown = 0;
    m_shownAtMs = 0;
}

bool TerminalProgress::reached(qint64 done) {
    m_done = done;
    // The count is stored before the signal check, so finished() still prints where the work
    // stopped.
    if (g_stopSignal != 0)
        return false;
    if (m_tty) {
        const qint64 now = m_clock.elapsed();
        if (now - m_shownAtMs >= RedrawEveryMs) {
            m_shownAtMs = now;
            print(done, false);
        }
    } else if (m_total > 0) {
        // For example, 350 of 1,000 gives tenth 3, printed once; further advances within that
        // tenth print nothing.
        const int tenth = int(done * 10 / m_total);
        if (tenth > m_tenthShown) {
            m_tenthShown = tenth;
            print(done, true);
        }
    }
    return true;
}

void TerminalProgress::finished() {
    // A plain line for the end unless the last one printed says it already.
    const bool shown = m_total > 0 ? int(m_done * 10 / m_total) <= m_tenthShown : m_done == 0;
    if (m_tty || !shown)
        print(m_done, true);
    std::fflush(m_out);
}

void TerminalProgress::print(qint64 done, bool lineEnd) {
    const double seconds = m_clock.elapsed() / 1000.0;
    if (m_total > 0)
        std::fprintf(m_out, "%s%s: %lld / %lld %s (%d%%, %.1f s)%s", m_tty ? "\r" : "",
                     m_text.constData(), static_cast<long long>(done),
                     static_cast<long long>(m_total), m_unit.constData(), int(done * 100 / m_total),
                     seconds, m_tty ? "\033[K" : "");
    else
        std::fprintf(m_out, "%s%s: %lld %s (%.1f s)%s", m_tty ? "\r" : "", m_text.constData(),
                     static_cast<long long>(done), m_unit.constData(), seconds,
                     m_tty ? "\033[K" : "");
    if (lineEnd)
        std::fputc('\n', m_out);
    std::fflush(m_out);
}
