#pragma once

#include "common/Progress.h"

#include <QList>

// Progress for tests: records each piece of work and how far it got, and asks
// the work to stop once stopAfter steps are done. Installs itself while it lives.
class ScriptedProgress : public Progress {
public:
    ScriptedProgress();
    ~ScriptedProgress() override;

    struct Run {
        QString text;
        QString unit;
        qint64 total = 0;
        qint64 done = 0; // the last step reported
        bool ended = false;
    };
    QList<Run> runs;
    // Steps after which every run is asked to stop; negative: never.
    qint64 stopAfter = -1;

protected:
    void started(const QString& text, const QString& unit, qint64 total, QWidget* parent) override;
    bool reached(qint64 done) override;
    void finished() override;

private:
    Progress* m_previous = nullptr;
};
