#include "app/Application.h"

#include "common/Prompts.h"
#include "store/DbError.h"

#include <exception>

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

void Application::reportCurrentException() {
    QString text;
    try {
        throw;
    } catch (const store::DbError& e) {
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("未知错误");
    }
    Prompts::current().error(text);
}
