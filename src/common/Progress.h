#pragma once

#include <QString>

class QWidget;

// Long work (exports, printing, renumbering, backup and restore, the data
// generator) tells how far it has got and learns whether the operator asked to
// stop. The program installs the progress dialog, the commands print to the
// terminal, tests install a scripted one; with none installed nothing is shown
// and nothing stops. The work itself runs as ProgressRun below shows.
class Progress {
public:
    virtual ~Progress() = default;

    // Work of total steps (0: not known) starts. text says what is done
    // ("正在导出记录"), unit what one step is ("行").
    void begin(const QString& text, const QString& unit, qint64 total, QWidget* parent) {
        m_next = 0;
        m_stopped = false;
        started(text, unit, total, parent);
    }
    // done steps are finished. False once the operator asked to stop: the work
    // stops at once and undoes what it began. Cheap enough to call for every row.
    bool advance(qint64 done) {
        if (m_stopped)
            return false;
        if (done < m_next)
            return true;
        m_stopped = !reached(done);
        return !m_stopped;
    }
    // The same count again, from inside one long step (every few milliseconds):
    // keeps the dialog painted and answers 取消. False once the operator asked to stop.
    bool stillAt(qint64 done) {
        if (!m_stopped)
            m_stopped = !reached(done);
        return !m_stopped;
    }
    void end() { finished(); }

    // The installed instance; a silent one when none is installed.
    static Progress& current();
    // install(nullptr) restores the silent one.
    static void install(Progress* progress);

protected:
    virtual void started(const QString& text, const QString& unit, qint64 total,
                         QWidget* parent) = 0;
    // Called for the first advance() at or past the step set by nextCallAt();
    // false asks the work to stop.
    virtual bool reached(qint64 done) = 0;
    virtual void finished() = 0;
    // reached() is called again once done reaches step (every advance() by default).
    void nextCallAt(qint64 step) { m_next = step; }

private:
    qint64 m_next = 0;
    bool m_stopped = false;
};

// One piece of long work on the installed Progress, from its begin to its end
// (also when the work throws):
//
//     ProgressRun run(QStringLiteral("正在重新编号"), QStringLiteral("位职工"), count, this);
//     for (qint64 i = 0; i < count; ++i) {
//         ...
//         if (!run.advance(i + 1))
//             return; // stopped: roll back, remove what was half written
//     }
class ProgressRun {
public:
    ProgressRun(const QString& text, const QString& unit, qint64 total, QWidget* parent = nullptr,
                Progress& progress = Progress::current())
        : m_progress(progress) {
        m_progress.begin(text, unit, total, parent);
    }
    ~ProgressRun() { m_progress.end(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    bool advance(qint64 done) { return m_progress.advance(done); }
    bool stillAt(qint64 done) { return m_progress.stillAt(done); }

private:
    Progress& m_progress;
};
