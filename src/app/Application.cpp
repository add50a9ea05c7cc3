#include "app/Application.h"

#include "common/ErrorReport.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("qinghe"));
    // No display name: the platform would append it to every window's caption,
    // and the main window's caption is the system name alone.
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}
