#pragma once

#include "store/RecordQuery.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace store {

class Database;
struct Table;

// One column to write and its text.
struct ColumnValue {
    QString column;
    QString text;
};

// A stored history record: every column of its table, NULL as an invalid QVariant.
struct HistoryRecord {
    QHash<QString, QVariant> values; // by lower-case column name
    // The change counter the record had when it was read (for a checked update()).
    qint64 version = -1;

    bool isNull(const QString& column) const { return values.value(column.toLower()).isNull(); }
    // The column's text; empty for NULL.
    QString text(const QString& column) const { return values.value(column.toLower()).toString(); }
};

// The records of one history kind (family, leave, awards, training, moves,
// previous employers), found by the table's description: its key and its
// employee-number column. Every column name is checked against the description
// and every value is bound. Failures throw DbError.
class HistoryStore {
public:
    HistoryStore(Database& db, const Table& table) : m_db(db), m_table(table) {}

    // The records of one employee (number taken exactly as given), in table order.
    static RecordQuery ofEmployee(const Table& table, const QString& number);

    // Adds a record with the given columns; the others stay NULL. Returns its key.
    qint64 insert(const QList<ColumnValue>& values) const;
    // Rewrites the given columns of the record with this key; the others keep
    // their values. False when no record has the key. Given the change counter the
    // record was read with (HistoryRecord::version, RecordListModel::rowVersion),
    // stores only when the record still carries it: otherwise RecordConflict
    // (changed or deleted by another user) and nothing is stored.
    bool update(qint64 key, const QList<ColumnValue>& values, qint64 readVersion = -1) const;
    // False when no record has the key.
    bool remove(qint64 key) const;
    bool exists(qint64 key) const;
    // Removes every record of the table, of every employee, in one transaction.
    void removeAll() const;
    std::optional<HistoryRecord> record(qint64 key) const;

private:
    Database& m_db;
    const Table& m_table;
};

} // namespace store
