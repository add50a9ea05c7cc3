#pragma once

#include <QObject>
#include <QSqlDriver>
#include <QString>

namespace store {

class Database;
class RecordListModel;

// Tells a window that another copy of the program changed the database, so that it
// shows the rows as they now are. On a server every logged write notifies channel
// Channel when it commits (store/Presence.cpp puts the trigger on the change log);
// on a file the watch compares SQLite's change counter (PRAGMA data_version, which
// moves only for other connections' commits) whenever a window of the program
// becomes active. The own copy's changes never count: its windows refresh
// themselves.
class ChangeWatch : public QObject {
    Q_OBJECT
public:
    static inline const QString Channel = QStringLiteral("qinghe_changed");

    ChangeWatch(Database& db, QObject* parent = nullptr);
    ~ChangeWatch() override;

    // Looks at once (a file's counter; a server's subscription, renewed after the
    // connection was opened again). Emits changed() or replaced() when due.
    void check();

signals:
    // Another copy committed changes since the last check or notice.
    void changed();
    // The database file was replaced under this copy (a restore by another copy):
    // the connection still reads the old one, and no write can succeed.
    void replaced();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void subscribe();
    void noticed(const QString& name, QSqlDriver::NotificationSource source,
                 const QVariant& payload);
    qint64 counter() const;

    Database& m_db;
    qint64 m_counter = -1;
    bool m_replacedTold = false;
};

// Reads list again with its query and order, and returns the row that now holds the
// record row held before (found near its old position), or the nearest row when that
// record is gone; -1 for an empty list. Throws DbError as the list's open().
int reopenKeepingRow(RecordListModel& list, int row);

} // namespace store
