#pragma once

#include "common/Modal.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

// Dialogs for tests: every window opened through modal::run is handed to the next
// script in the queue instead of running a modal loop. A window nobody expected, a
// window of another kind, or a window still open when its script is done fails the
// running test at once: a test whose expectation is not met ends instead of waiting
// for input that never comes. Installs itself while it lives.
class ScriptedDialogs {
public:
    ScriptedDialogs();
    // Fails the test when an expected window never opened; restores the previous hook.
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next window opened must be a D; act is run on it once it is shown and
    // must close it (accept, reject, its close box).
    template <class D> void expect(std::function<void(D&)> act) {
        m_queue.append({&D::staticMetaObject, [act](QDialog& d) { act(static_cast<D&>(d)); }});
    }

    // Class names of the windows opened so far, in order.
    QStringList opened;

private:
    int run(QDialog& dialog);

    struct Expected {
        const QMetaObject* type;
        std::function<void(QDialog&)> act;
    };
    QList<Expected> m_queue;
    modal::Hook m_previous;
};
