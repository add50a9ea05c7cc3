#pragma once

#include "store/RecordQuery.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3_stmt;

namespace store {

class Database;
class ServerCursor;
struct Table;

// The rows of a list's query in the list's order, read with one statement from
// first to last straight from SQLite, or from a server through a cursor a batch at
// a time (store/ServerCursor.h). Writing a whole list to a file this way is
// several times faster than going through the page-wise list model.
class RecordRowStream {
public:
    // columns are columns of the table. Throws DbError when the query fails.
    RecordRowStream(Database& db, const Table& table, const RecordQuery& query,
                    const QStringList& columns);
    ~RecordRowStream();
    RecordRowStream(const RecordRowStream&) = delete;
    RecordRowStream& operator=(const RecordRowStream&) = delete;

    // Positions before the first row again.
    void restart();
    // Moves to the next row; false after the last. Throws DbError on a failure.
    bool next();
    // Moves to the row at index row (0-based, in the list's order), reading on
    // or starting again as needed; false when the list has no such row.
    bool moveTo(qsizetype row);
    // A column of the current row, by its position in columns.
    bool isNull(int column) const;
    QString text(int column) const;
    // The same as the database holds it, UTF-8, valid until the next move.
    QByteArrayView utf8(int column) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::unique_ptr<ServerCursor> m_cursor; // on a server instead of m_stmt
    qsizetype m_next = 0;                   // index of the row next() reads
    bool m_ended = false;
};

} // namespace store
