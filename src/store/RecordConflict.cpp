#include "store/RecordConflict.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

namespace {

QString message(RecordConflict::Kind kind, const QString& user, const QString& time) {
    QString text = kind == RecordConflict::Kind::Changed ? RecordConflict::changedText()
                                                         : RecordConflict::removedText();
    if (!user.isEmpty() && !time.isEmpty())
        text += QStringLiteral("\n（%1于 %2 %3）")
                    .arg(user, time,
                         kind == RecordConflict::Kind::Changed ? QStringLiteral("修改")
                                                               : QStringLiteral("删除"));
    return text;
}

} // namespace

RecordConflict::RecordConflict(Kind kind, const QString& user, const QString& time)
    : DbError(message(kind, user, time)), m_kind(kind), m_user(user), m_time(time) {}

QString RecordConflict::changedText() {
    return QStringLiteral("该记录已被其他用户修改，请关闭后重新打开再编辑。");
}

QString RecordConflict::removedText() {
    return QStringLiteral("该记录已被其他用户删除。");
}

namespace versioned {

void refuse(const Database& db, const Table& table, qint64 rowKey, const QString& employee,
            RecordConflict::Kind kind) {
    // The log's last row about the record (through its employee-number index); for a
    // record that went with its employee, the employee's removal.
    const Table& log = tables::changeLog();
    const QString last = QStringLiteral("SELECT log_user, log_time FROM %1 WHERE log_employee = ? "
                                        "AND log_table = ? AND log_key = ? ORDER BY %2 DESC "
                                        "LIMIT 1")
                             .arg(log.name, log.key);
    QString user;
    QString time;
    try {
        // A row gone before the caller learnt its employee number: found by its key
        // alone (no index leads there, but this runs only when a save is refused).
        QSqlQuery q = employee.isEmpty()
                          ? db.exec(QStringLiteral("SELECT log_user, log_time FROM %1 WHERE "
                                                   "log_table = ? AND log_key = ? ORDER BY %2 "
                                                   "DESC LIMIT 1")
                                        .arg(log.name, log.key),
                                    {table.name, QString::number(rowKey)})
                          : db.exec(last, {employee, table.name, QString::number(rowKey)});
        bool found = nextRow(q);
        if (!found && kind == RecordConflict::Kind::Removed && !employee.isEmpty() &&
            &table != &tables::employee()) {
            q = db.exec(QStringLiteral("SELECT log_user, log_time FROM %1 WHERE log_employee = ? "
                                       "AND log_table = ? AND log_action = ? ORDER BY %2 DESC "
                                       "LIMIT 1")
                            .arg(log.name, log.key),
                        {employee, tables::employee().name, changelog::Removed});
            found = nextRow(q);
        }
        if (found) {
            user = q.value(0).toString();
            time = q.value(1).toString();
        }
    } catch (const DbError&) {
        // Who it was only adds to the message; the refusal stands without it.
    }
    throw RecordConflict(kind, user, time);
}

void check(const Database& db, const Table& table, const QHash<QString, QString>& before,
           qint64 rowKey, const QString& employee, qint64 expected) {
    if (before.isEmpty())
        refuse(db, table, rowKey, employee, RecordConflict::Kind::Removed);
    if (expected != Unchecked && before.value(table.version.toLower()).toLongLong() != expected)
        refuse(db, table, rowKey, employee, RecordConflict::Kind::Changed);
}

void update(const Database& db, const Table& table, const QStringList& assignments,
            QVariantList values, qint64 rowKey, const QString& employee, qint64 expected) {
    QStringList set = assignments;
    set << QStringLiteral("%1 = %1 + 1").arg(table.version);
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(table.name, set.join(QStringLiteral(", ")), table.key);
    values << rowKey;
    if (expected != Unchecked) {
        sql += QStringLiteral(" AND %1 = ?").arg(table.version);
        values << expected;
    }
    int affected = 0;
    if (db.engine() == Engine::SQLite) {
        // Every save runs it: prepared once for the connection (on a server the
        // statement goes through exec(), which reports a deadlock as one to retry).
        QSqlQuery& q = db.cached(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw DbError(Database::errorText(q.lastError()));
        affected = q.numRowsAffected();
        q.finish();
    } else {
        affected = db.exec(sql, values).numRowsAffected();
    }
    if (affected > 0)
        return;
    // Changed or removed between the read and the write (on a server the write waits
    // for the other transaction and then finds the counter moved on).
    const bool present =
        db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(table.name, table.key),
                  {rowKey})
            .toLongLong() > 0;
    refuse(db, table, rowKey, employee,
           present ? RecordConflict::Kind::Changed : RecordConflict::Kind::Removed);
}

} // namespace versioned
} // namespace store
