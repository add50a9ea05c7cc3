#include "app/ScreenFill.h"

#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// A window manager maximises a window as it maps it; this is long after that.
constexpr int CheckAfterMs = 300;

} // namespace

void showMaximizedFillingScreen(QWidget& window) {
    window.showMaximized();
    QTimer::singleShot(CheckAfterMs, &window, [&window] { fillScreen(window); });
}

void fillScreen(QWidget& window) {
    if (!window.isVisible() || window.isFullScreen() || window.isMinimized())
        return;
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (frame.width() >= available.width() && frame.height() >= available.height())
        return;
    window.setGeometry(available);
}
