#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "store/RecordQuery.h"

namespace store {

class Database;
struct Table;

// The change log (table ChangeLog): every write of the store adds its rows here in
// the transaction of the change itself, so that a change and its log rows are
// stored together or not at all. Each row carries a SHA-256 hash over its own
// content and the previous row's hash; verify() walks that chain.
namespace changelog {

// The actions a row names.
inline const QString Added = QStringLiteral("新增");
inline const QString Changed = QStringLiteral("修改");
inline const QString Removed = QStringLiteral("删除");
inline const QString Moved = QStringLiteral("调动");
inline const QString PasswordChanged = QStringLiteral("修改密码");
inline const QString Renumbered = QStringLiteral("重新编号");
inline const QString Initialised = QStringLiteral("初始化");
inline const QString Restored = QStringLiteral("还原");
inline const QString AllRemoved = QStringLiteral("全部删除");
inline const QString Purged = QStringLiteral("清除日志");
inline const QString Upgraded = QStringLiteral("升级");
inline const QString Imported = QStringLiteral("导入");

// Every action, in the order the log window offers them.
QStringList actions();

// The user whose changes are logged: set once after the login (empty before it, e.g.
// while a database file is upgraded on opening).
void setUser(const QString& name);
QString user();

// One log row as the caller gives it; the time, the user and the hash are added.
struct Entry {
    QString action;
    QString table;
    QString key;      // the record's key, as text; empty for bulk work
    QString employee; // the employee number the record belongs to, where there is one
    QString field;    // the changed column; empty for a row about the whole record
    QString oldValue;
    QString newValue;
    QString detail; // a summary (counts of bulk work)
};

// Column texts of one row by lower-case column name.
using Values = QHash<QString, QString>;

// Reads the first row (table order) of a described table whose column equals value:
// every column but the binary ones, NULL as a null text. Empty when no row matches;
// *rowKey (when given) receives the row's key.
Values readRow(const Database& db, const Table& table, const QString& column, const QVariant& value,
               qint64* rowKey = nullptr);

// Whether writing value into column (any letter case) changes what before holds:
// another text, or NULL against an empty text (the log shows both as empty, the
// table keeps them apart). A column before lacks is always written.
bool storesDifferently(const Values& before, const QString& column, const QString& value);

// One entry per column of the table (key and binary columns left out) whose text
// differs between before and after, in column order; a column absent from a map
// counts as empty. An empty before is an addition, an empty after a removal: then
// only the columns with a value give an entry, and a record without any value gets
// one entry naming no field, so that the record itself is always logged.
QList<Entry> diff(const Table& table, const QString& action, const QString& key,
                  const QString& employee, const Values& before, const Values& after);

// Appends the entries, stamped with Clock::now() and user(), chained by hash. Runs
// in the caller's transaction (or its own): when a row cannot be written, DbError
// is thrown and the change of that transaction is undone with it.
void append(Database& db, const QList<Entry>& entries);

// One summary row for bulk work (an import, a clean-up): action, the table it
// worked on and a text with its counts. In the caller's transaction, as append().
void appendSummary(Database& db, const QString& action, const QString& table,
                   const QString& detail);

// Creates the log table and its indexes in a database file made before the log
// existed, with one row saying so; otherwise adds what later versions added (a
// column, indexes) and drops the indexes earlier versions made that are no longer
// used. Called when a file is opened for writing.
void upgrade(Database& db);
// The statements creating the log's indexes (a new database file runs them too).
QStringList indexStatements();

// The user's and the action's indexes hold the rows with log_pending NULL. A save's
// rows come with log_pending 1 and stay out of them, so that a save writes no page
// of theirs; append() takes the pending rows in once they reach PendingRows, so at
// most that many of the newest rows are ever pending.
constexpr qint64 PendingRows = 256;
// Takes every pending row into those indexes, so that a search through them (a
// condition "log_pending IS NULL" beside the searched value) finds every row.
// Runs in the caller's transaction or alone; writes to the log table.
void indexPendingRows(Database& db);

// The hash of a row: SHA-256 over the previous row's hash (32 bytes; zeros before
// the first row) and the row's fields in table order (id as decimal digits, then
// time, user, action, table, key, employee, field, old value, new value, detail),
// each as its UTF-8 bytes preceded by their count as four big-endian bytes. The
// counts keep field boundaries apart: no text can pass for two others.
QByteArray rowHash(const QByteArray& previous, qint64 id, const QStringList& fields);

// The number of log rows.
qint64 rowCount(const Database& db);

// Which log rows the log window lists: each filter left empty (or invalid) selects
// every row; newest first.
struct Filter {
    QDate from; // first day, included
    QDate to;   // last day, included
    QString user;
    QString employee;
    QString action;
};
// Every filter is an index search (for the dates, the user and the action the
// pending rows are taken in first).
RecordQuery query(Database& db, const Filter& filter);

struct Verification {
    enum class Outcome {
        Whole,   // every row matches its hash
        Broken,  // firstBad* name the first row that does not
        Stopped, // progress asked to stop
    };
    Outcome outcome = Outcome::Whole;
    qint64 rows = 0;  // rows checked
    qint64 badId = 0; // the log row's number
    QString badTime;  // its time
    QString badKey;   // the record key it names
    QString badTable;
};

// Walks the chain in row order. The first row continues from the zero hash, or,
// after old rows were removed, from the hash recorded by the removal's own row.
// progress(done, total) is asked first with done 0, before a row is read, then after
// each block of rows; false stops the walk.
Verification verify(const Database& db,
                    const std::function<bool(qint64 done, qint64 total)>& progress = {});

// The message verify()'s outcome is shown with (empty when stopped).
QString verificationText(const Verification& v);

// Removes every row older than date (its time before the date's first second) and
// logs the removal as a row that records where the chain continues, so that the
// remaining rows still verify. The administrator alone may do so: DbError for
// anyone else, and nothing is removed. Returns the rows removed (0: nothing older,
// and nothing is logged).
qint64 purgeBefore(Database& db, const QDate& date);

} // namespace changelog
} // namespace store
