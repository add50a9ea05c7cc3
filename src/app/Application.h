#pragma once

#include <QApplication>
#include <QFont>

// The application object. Any failure that no handler caught ends up here and is
// shown in one error report; the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Loads Qt's Simplified-Chinese translations, so that the standard dialogs
    // read 确定/是/否/保存/取消. False when the installed translations lack them.
    static bool loadChineseTranslations();
    // The font every window is drawn in; forms laid out by pixel are checked at it.
    static QFont programFont();
};
