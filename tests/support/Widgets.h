#pragma once

#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <type_traits>

// Finding and using controls as a user does: by the name they carry, with the mouse.

// The control named name inside window (not one of a dialog it has open); fails
// the running test when there is none.
template <class T> T* part(const QWidget& window, const char* name) {
    for (T* c : window.findChildren<T*>(QString::fromLatin1(name))) {
        if constexpr (std::is_base_of_v<QWidget, T>) {
            if (c->window() != window.window())
                continue;
        }
        return c;
    }
    QTest::qFail(qPrintable(QStringLiteral("no control named ") + QString::fromLatin1(name)),
                 __FILE__, __LINE__);
    return nullptr;
}

// Clicks a row of a list with the mouse.
inline void clickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// The texts of a list's rows, in order.
inline QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}
