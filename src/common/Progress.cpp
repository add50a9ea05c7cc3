/*
 * Keeps the installed Progress, and a silent fallback that shows nothing and never stops work.
 */
#include "common/Progress.h"

#include <limits>

namespace {

class SilentProgress : public Progress {
protected:
    void started(const QString&, const QString&, qint64, QWidget*) override {
        // With the next call set to the largest step, advance() does not call reached() again
        // during this work.
        nextCallAt(std::numeric_limits<qint64>::max());
    }
    bool reached(qint64) override { return true; }
    void finished() override {}
};

SilentProgress g_silent;
Progress* g_progress = nullptr;

} // namespace

Progress& Progress::current() {
    return g_progress ? *g_progress : g_silent;
}

void Progress::install(Progress* progress) {
    g_progress = progress;
}
