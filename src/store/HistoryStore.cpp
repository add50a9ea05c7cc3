/*
 * Writes and reads rows of one record table described by m_table, each keyed by its row key and
 * tied to an employee through the table's employee column. Every write runs in a transaction and
 * logs through changelog, taking the employee number from the row's values. update() goes through
 * versioned::check and versioned::update like the employee writes. record() returns all described
 * columns as variants.
 */
#include "store/HistoryStore.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/RecordConflict.h"
#include "store/Tables.h"

#include <QSqlRecord>
#include <QStringList>

namespace store {

// A condition on the table's employee column, for listing one employee's records.
RecordQuery HistoryStore::ofEmployee(const Table& table, const QString& number) {
    RecordQuery q;
    q.where(table.employeeColumn, Condition::Equal, number);
    return q;
}

qint64 HistoryStore::insert(const QList<ColumnValue>& values) const {
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (const ColumnValue& v : values) {
        // Each column name is looked up through the table description, so the SQL uses its
        // described spelling.
        columns << m_table.column(v.column).name;
        marks << QStringLiteral("?");
        params << v.text;
    }
    // No values gives INSERT ... DEFAULT VALUES rather than an empty column list.
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table.name)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_table.name, columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    qint64 key = 0;
    m_db.transaction([&] {
        key = m_db.insert(sql, params, m_table.key);
        changelog::Values after;
        for (const ColumnValue& v : values)
            after.insert(m_table.column(v.column).name.toLower(), v.text);
        // The employee number comes from the inserted values and is empty when none was given.
        changelog::append(m_db, changelog::diff(m_table, changelog::Added, QString::number(key),
                                                after.value(m_table.employeeColumn.toLower()), {},
                                                after));
    });
    return key;
}

bool HistoryStore::update(qint64 key, const QList<ColumnValue>& values, qint64 readVersion) const {
    const bool checked = readVersion != versioned::Unchecked;
    // With nothing to write and no counter to compare, only existence is reported, without a
    // transaction.
    if (values.isEmpty() && !checked)
        return exists(key);
    bool found = false;
    m_db.transaction([&] {
        const changelog::Values before = changelog::readRow(m_db, m_table, m_table.key, key);
        const QString employee = before.value(m_table.employeeColumn.toLower());
        if (checked)
            versioned::check(m_db, m_table, before, key, employee, readVersion);
        else if (before.isEmpty())
            return;
        found = true;
        // Only the columns whose stored value changes are written (an unchanged
        // employee number keeps its index entry as it is).
        QStringList assignments;
        QVariantList params;
        changelog::Values after = before;
        // after takes every given value, changed or not, so the diff sees the full edited row.
        for (const ColumnValue& v : values) {
            const QString column = m_table.column(v.column).name;
            if (changelog::storesDifferently(before, column, v.text)) {
                assignments << column + QStringLiteral(" = ?");
                params << v.text;
            }
            after.insert(column.toLower(), v.text);
        }
        // When no column changes, there is no UPDATE, no counter bump and no log, but found stays
        // true.
        if (assignments.isEmpty())
            return;
        versioned::update(m_db, m_table, assignments, params, key, employee, readVersion);
        changelog::append(m_db, changelog::diff(m_table, changelog::Changed, QString::number(key),
                                                after.value(m_table.employeeColumn.toLower()),
                                                before, after));
    });
    return found;
}

bool HistoryStore::remove(qint64 key) const {
    bool found = false;
    m_db.transaction([&] {
        // Read before the delete so the log can record what was removed and whose record it was.
        const changelog::Values before = changelog::readRow(m_db, m_table, m_table.key, key);
        found =
            m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table.name, m_table.key),
                      {key})
                .numRowsAffected() > 0;
        if (found)
            changelog::append(
                m_db, changelog::diff(m_table, changelog::Removed, QString::number(key),
                                      before.value(m_table.employeeColumn.toLower()), before, {}));
    });
    return found;
}

bool HistoryStore::exists(qint64 key) const {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                           .arg(m_table.name, m_table.key),
                       {key})
               .toInt() > 0;
}

void HistoryStore::removeAll() const {
    m_db.transaction([&] {
        // One summary row with the count replaces per-row log entries, even when the count is 0.
        const int n = m_db.exec(QStringLiteral("DELETE FROM ") + m_table.name).numRowsAffected();
        changelog::appendSummary(m_db, changelog::AllRemoved, m_table.name,
                                 QStringLiteral("删除全部记录 %1 条").arg(n));
    });
}

std::optional<HistoryRecord> HistoryStore::record(qint64 key) const {
    QStringList columns;
    for (const Column& c : m_table.columns)
        columns << c.name;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                .arg(columns.join(QStringLiteral(", ")), m_table.name, m_table.key),
                            {key});
    // A failed query throws; only an empty result without an error gives nullopt.
    if (!q.next()) {
        if (q.lastError().isValid())
            throw DbError(Database::errorText(q.lastError()));
        return std::nullopt;
    }
    HistoryRecord r;
    for (int i = 0; i < columns.size(); ++i)
        r.values.insert(columns[i].toLower(), q.value(i));
    // Falls back to -1 when the values hold no version column.
    r.version = r.values.value(m_table.version.toLower(), -1).toLongLong();
    return r;
}

} // namespace store
