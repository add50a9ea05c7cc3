/*
 * Sets up the application object: its name, window icon, program font and Simplified-Chinese
 * translations in the constructor. The notify override passes each event on and turns any
 * exception escaping a handler into an error report rather than ending the program.
 */
#include "app/Application.h"

#include "common/ErrorReport.h"
#include "maintenance/ProgramIcon.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("qinghe"));
    setWindowIcon(maintenance::programIcon());
    // No display name: the platform would append it to every window's caption,
    // and the main window's caption is the system name alone.
    setFont(programFont());
    loadChineseTranslations();
}

QFont Application::programFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    return font;
}

bool Application::loadChineseTranslations() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qtbase = new QTranslator(QCoreApplication::instance());
    // On a failed load the translator is deleted at once, so none stays attached to the
    // application. The default locale set above stays Chinese even then.
    if (!qtbase->load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtbase;
        return false;
    }
    return QCoreApplication::installTranslator(qtbase);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // False marks the event as unhandled, and the event loop carries on.
        return false;
    }
}
