#pragma once

#include "store/Connection.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <vector>

struct pg_conn;
struct pg_result;

namespace store {

// The rows of one query on a PostgreSQL server as the server sends them, so that
// memory holds one row however long the result is (the driver of the program's
// connection would load the whole result), and the server writes ahead while the
// rows are used. A statement without values is read with COPY (the rows as one
// stream of text, as psql's \copy reads them); one with values, which COPY cannot
// take, in libpq's single-row mode. A cursor fetched in batches waited for each
// batch and cost the client twice the time building them. It reads on a connection
// of its own, in a read-only transaction that sees one snapshot: what was committed
// when it started, for every statement it reads.
class ServerCursor {
public:
    // sql uses "?" for the values of params, in order. Throws DbError.
    ServerCursor(const ConnectionSettings& where, const QString& sql, const QVariantList& params);
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    // Reads the rows of another statement from now on, in the same snapshot.
    void query(const QString& sql, const QVariantList& params);
    // Positions before the first row again (in a new snapshot).
    void restart();
    // Moves to the next row; false after the last. Throws DbError on a failure.
    bool next();
    bool isNull(int column) const;
    // A column of the current row as the server sends it (UTF-8 text; bytea in its
    // hex form "\x…"), valid until the next move.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;

    // The connection string libpq reads for the settings (no password: libpq
    // finds it in its password or service file).
    static QByteArray connectionString(const ConnectionSettings& where);
    // sql with "?" placeholders as the server's "$1", "$2", … (quoted texts kept).
    static QString numberedPlaceholders(const QString& sql);

private:
    void begin();
    void send();
    // Splits the COPY line in m_line into m_fields; false when it is not one.
    bool splitLine();
    // Stops the running statement and reads what is left of it.
    void abandon();
    void clearRow();
    [[noreturn]] void fail(const QString& what) const;
    pg_conn* m_conn = nullptr;
    bool m_copy = false;        // reading COPY's text lines
    pg_result* m_row = nullptr; // single-row mode: the current row, a result of its own
    char* m_line = nullptr;     // COPY: the current line, libpq's buffer
    int m_lineSize = 0;
    std::vector<QByteArrayView> m_fields; // COPY: the current line's fields (data() null: NULL)
    QByteArray m_unescaped;               // COPY: the fields that held escapes, decoded
    bool m_running = false;               // the statement still sends rows
    bool m_ended = false;
    QByteArray m_sql;
    QList<QByteArray> m_values;
    QList<bool> m_nulls;
};

} // namespace store
