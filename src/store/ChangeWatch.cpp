#include "store/ChangeWatch.h"

#include "store/Database.h"
#include "store/RecordListModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSqlDriver>
#include <sqlite3.h>

namespace store {

ChangeWatch::ChangeWatch(Database& db, QObject* parent) : QObject(parent), m_db(db) {
    // The filter sees every event of the application, so activating any window runs check();
    // without an application instance nothing checks by itself.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    if (m_db.engine() == Engine::PostgreSQL) {
        subscribe();
        return;
    }
    try {
        m_counter = counter();
    } catch (const DbError&) {
        // With no baseline, the first later check that reads the counter only records it and emits
        // nothing.
        m_counter = -1;
    }
}

ChangeWatch::~ChangeWatch() = default;

void ChangeWatch::subscribe() {
    const QSqlDatabase connection = m_db.connection();
    QSqlDriver* driver = connection.driver();
    // With no open connection there is no subscription; check() calls this again on every
    // activation.
    if (!driver || !connection.isOpen())
        return;
    // One subscription per connection serves every watch on it; a connection opened
    // again (after a restore) has none.
    if (!driver->subscribedToNotifications().contains(Channel))
        driver->subscribeToNotification(Channel);
    // UniqueConnection keeps repeated checks from connecting noticed() twice, which would emit
    // changed() twice per notice.
    connect(driver, &QSqlDriver::notification, this, &ChangeWatch::noticed, Qt::UniqueConnection);
}

void ChangeWatch::noticed(const QString& name, QSqlDriver::NotificationSource source,
                          const QVariant& payload) {
    Q_UNUSED(payload);
    // OtherSource leaves out notices raised by this session's own commits.
    if (name == Channel && source == QSqlDriver::OtherSource)
        emit changed();
}

qint64 ChangeWatch::counter() const {
    return m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

void ChangeWatch::check() {
    if (!m_db.connection().isOpen())
        return;
    if (m_db.engine() == Engine::PostgreSQL) {
        subscribe();
        return;
    }
    if (sqlite3* handle = m_db.rawHandle()) {
        int moved = 0;
        // HAS_MOVED reports that the file this connection opened was renamed or unlinked, so the
        // counter would only describe the old file.
        if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
            moved) {
            // replaced() is emitted once per replacement; the flag clears below once the file is
            // seen in place again.
            if (!m_replacedTold) {
                m_replacedTold = true;
                emit replaced();
            }
            return;
        }
    }
    m_replacedTold = false;
    qint64 now = -1;
    try {
        now = counter();
    } catch (const DbError&) {
        // A failed read keeps the old baseline, so the next check compares against it.
        return;
    }
    // Baseline 7, read 9: emits changed() and keeps 9. Baseline -1: no signal, 9 becomes the
    // baseline.
    if (m_counter >= 0 && now != m_counter) {
        m_counter = now;
        emit changed();
    }
    m_counter = now;
}

bool ChangeWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::ApplicationActivate)
        check();
    return QObject::eventFilter(watched, event);
}

int reopenKeepingRow(RecordListModel& list, int row) {
    // An out-of-range row, such as -1 for no selection, gives key -1, and then only the nearest
    // row is returned.
    const qint64 key = row >= 0 && row < list.rowCount() ? list.rowKey(row) : -1;
    list.reopen();
    const int count = list.rowCount();
    if (count == 0)
        return -1;
    // Row 10 in a list now of 4 rows gives 3.
    const int nearest = qBound(0, row, count - 1);
    if (key < 0)
        return nearest;
    // Rows added or removed before it move the record by as many places: it is
    // looked for near where it was (its neighbours are read with it anyway).
    constexpr int Near = 256;
    // Tries row-d before row+d for d = 0, 1, 2 and so on. A record at row 10 with three rows
    // removed before it is found at 7 when d is 3. A record moved further than Near places returns
    // the nearest row.
    for (int d = 0; d <= Near; ++d)
        for (const int r : {row - d, row + d})
            if (r >= 0 && r < count && list.rowKey(r) == key)
                return r;
    return nearest;
}

} // namespace store
