#pragma once

#include <QApplication>

// The application object. Any failure that no handler caught ends up here and is
// shown in one error report; the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
