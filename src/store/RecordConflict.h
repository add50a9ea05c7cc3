#pragma once

#include "store/DbError.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace store {

class Database;
struct Table;

// A save refused because another user changed or deleted the record since it was
// read: nothing was stored. Its text is the message the operator sees, naming who
// made the change and when where the change log knows it.
class RecordConflict : public DbError {
public:
    enum class Kind { Changed, Removed };
    RecordConflict(Kind kind, const QString& user, const QString& time);

    Kind kind() const { return m_kind; }
    QString user() const { return m_user; } // empty when unknown
    QString time() const { return m_time; } // yyyy-mm-dd hh:mm:ss; empty when unknown

    static QString changedText();
    static QString removedText();

private:
    Kind m_kind;
    QString m_user;
    QString m_time;
};

// Checked saves of the tables that carry a change counter (Table::version).
namespace versioned {

// "No check": a save given this as the counter it read writes whatever is stored.
constexpr qint64 Unchecked = -1;

// Throws RecordConflict when the row read in this transaction (before, as
// changelog::readRow gives it; empty: the row is gone) no longer carries the
// counter the caller read with the record. employee: the employee number the
// record belongs to (for finding who changed it in the log).
void check(const Database& db, const Table& table, const QHash<QString, QString>& before,
           qint64 rowKey, const QString& employee, qint64 expected);

// Runs "UPDATE table SET assignments, counter + 1 WHERE key = rowKey AND counter =
// expected" (values bound for the assignments). When no row matched, another
// transaction got there first: throws RecordConflict, and the caller's transaction
// is rolled back with nothing stored.
void update(const Database& db, const Table& table, const QStringList& assignments,
            QVariantList values, qint64 rowKey, const QString& employee, qint64 expected);

// Throws the conflict for a row found changed or gone, with who and when from the log.
[[noreturn]] void refuse(const Database& db, const Table& table, qint64 rowKey,
                         const QString& employee, RecordConflict::Kind kind);

} // namespace versioned
} // namespace store
