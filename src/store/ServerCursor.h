#pragma once

#include "store/Connection.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>

struct pg_conn;
struct pg_result;

namespace store {

// The rows of one query on a PostgreSQL server, read through a cursor a batch at a
// time, so that memory holds one batch however long the result is (the driver of
// the program's connection would load the whole result). It reads on a connection
// of its own, in a read-only transaction: it sees what is committed when it starts.
class ServerCursor {
public:
    // sql uses "?" for the values of params, in order. Throws DbError.
    ServerCursor(const ConnectionSettings& where, const QString& sql, const QVariantList& params,
                 int batchRows = 2000);
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    // Positions before the first row again.
    void restart();
    // Moves to the next row; false after the last. Throws DbError on a failure.
    bool next();
    bool isNull(int column) const;
    // A column of the current row as the server sends it (UTF-8 text), valid until
    // the next move.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;

    // The connection string libpq reads for the settings (no password: libpq
    // finds it in its password or service file).
    static QByteArray connectionString(const ConnectionSettings& where);
    // sql with "?" placeholders as the server's "$1", "$2", … (quoted texts kept).
    static QString numberedPlaceholders(const QString& sql);

private:
    void declare();
    [[noreturn]] void fail(const QString& what) const;
    pg_conn* m_conn = nullptr;
    pg_result* m_batch = nullptr;
    int m_row = -1;
    int m_batchRows;
    bool m_ended = false;
    QByteArray m_sql;
    QList<QByteArray> m_values;
    QList<bool> m_nulls;
};

} // namespace store
