/*
 * Records each progress run in runs and stays installed as the current Progress until destroyed,
 * when the previous one returns. With stopAfter 3, reached(2) returns true and reached(3) false.
 */
#include "ScriptedProgress.h"

ScriptedProgress::ScriptedProgress() : m_previous(&Progress::current()) {
    Progress::install(this);
}

ScriptedProgress::~ScriptedProgress() {
    Progress::install(m_previous);
}

void ScriptedProgress::started(const QString& text, const QString& unit, qint64 total, QWidget*) {
    runs.append({text, unit, total, 0, false});
}

bool ScriptedProgress::reached(qint64 done) {
    runs.last().done = done;
    return stopAfter < 0 || done < stopAfter;
}

void ScriptedProgress::finished() {
    runs.last().ended = true;
}
