/*
 * Replaces modal dialog loops in tests. The constructor installs run as the modal hook and keeps
 * the hook it replaced. run records each dialog's class name, takes the next expectation queued by
 * expect, checks the dialog's class, shows the dialog, runs the script and returns the dialog's
 * result.
 */
#include "ScriptedDialogs.h"

#include <QTest>

ScriptedDialogs::ScriptedDialogs() {
    // The replaced hook is kept so the destructor can put it back, which lets instances nest.
    m_previous = modal::setHook([this](QDialog& d) { return run(d); });
}

ScriptedDialogs::~ScriptedDialogs() {
    modal::setHook(std::move(m_previous));
    // Expectations still left fail the test only when it has not already failed, so the first
    // failure stays the one reported.
    if (!m_queue.isEmpty() && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("expected window never opened: ") +
                                QString::fromLatin1(m_queue.first().type->className())),
                     __FILE__, __LINE__);
}

int ScriptedDialogs::run(QDialog& dialog) {
    const QString name = QString::fromLatin1(dialog.metaObject()->className());
    opened << name;
    if (m_queue.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected window: ") + name), __FILE__, __LINE__);
        return QDialog::Rejected;
    }
    const Expected next = m_queue.takeFirst();
    // inherits() also accepts a subclass of the expected class.
    if (!dialog.inherits(next.type->className())) {
        QTest::qFail(qPrintable(QStringLiteral("expected window %1, opened %2")
                                    .arg(QString::fromLatin1(next.type->className()), name)),
                     __FILE__, __LINE__);
        return QDialog::Rejected;
    }
    dialog.show();
    next.act(dialog);
    if (dialog.isVisible()) {
        // Its script did not close it: a modal loop would wait here for ever.
        dialog.hide();
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable(QStringLiteral("window still open after its script: ") + name),
                         __FILE__, __LINE__);
    }
    return dialog.result();
}
