/*
 * Streams the rows of a list's query in the list's order. The constructor builds the same
 * statement the list runs. On PostgreSQL it hands that statement to a ServerCursor; otherwise it
 * prepares it on the SQLite handle and binds its values. restart, next and the column readers then
 * go to whichever of the two exists, since a set m_cursor means a server. moveTo counts the rows
 * read in m_next and starts again from the first row when asked to go back.
 */
#include "store/RecordRowStream.h"
#include "store/Tables.h"

#include "store/Database.h"
#include "store/ServerCursor.h"

#include <sqlite3.h>

namespace store {

namespace {

// Turns SQLite's last error on the handle into the text of a DbError; a null handle gives a fixed
// text instead.
QString sqliteError(sqlite3* handle) {
    if (!handle)
        return QStringLiteral("no database connection");
    return Database::explained(sqlite3_extended_errcode(handle),
                               QString::fromUtf8(sqlite3_errmsg(handle)));
}

} // namespace

RecordRowStream::RecordRowStream(Database& db, const Table& table, const RecordQuery& query,
                                 const QStringList& columns)
    : m_db(db) {
    // The same statement the list runs, so the file's order is the list's order.
    QStringList checked;
    // Each requested column is replaced by the name the table's description gives for it, so only
    // described names reach the statement.
    for (const QString& c : columns)
        checked << table.column(c).name;
    const BuiltQuery built = buildQuery(table, query, db.engine());
    const QString sql = built.select(table, checked);
    if (db.engine() == Engine::PostgreSQL) {
        m_cursor = std::make_unique<ServerCursor>(db.settings(), sql, built.params);
        return;
    }

    sqlite3* handle = db.rawHandle();
    const QByteArray utf8 = sql.toUtf8();
    if (!handle || sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &m_stmt,
                                      nullptr) != SQLITE_OK)
        throw DbError(sqliteError(handle));
    // Values are bound 1-based in the order buildQuery lists them: integers and bools as int64,
    // doubles as double, null as NULL, anything else as UTF-8 text that SQLite copies
    // (SQLITE_TRANSIENT), because text dies with this branch.
    for (int i = 0; i < built.params.size(); ++i) {
        const QVariant& p = built.params[i];
        int rc;
        switch (p.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, i + 1, p.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, i + 1, p.toDouble());
            break;
        default:
            if (p.isNull()) {
                rc = sqlite3_bind_null(m_stmt, i + 1);
            } else {
                const QByteArray text = p.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
            }
        }
        // A failed bind finalizes the statement here, since a throwing constructor never runs the
        // destructor.
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            throw DbError(sqliteError(handle));
        }
    }
}

RecordRowStream::~RecordRowStream() {
    // On a server m_stmt stays null, and finalizing null does nothing.
    sqlite3_finalize(m_stmt);
}

void RecordRowStream::restart() {
    if (m_cursor)
        m_cursor->restart();
    else
        sqlite3_reset(m_stmt);
    m_next = 0;
    m_ended = false;
}

// From a fresh stream, moveTo(2) reads three rows (m_next 0 to 3) and rests on row 2; a later
// moveTo(1) restarts and reads two. Once a step finds no row, m_ended stops further reads until
// restart.
bool RecordRowStream::moveTo(qsizetype row) {
    if (row < m_next)
        restart();
    while (!m_ended && m_next <= row) {
        m_ended = !next();
        ++m_next;
    }
    return !m_ended;
}

bool RecordRowStream::next() {
    if (m_cursor)
        return m_cursor->next();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any step result other than a row or the end is a failure.
    throw DbError(sqliteError(m_db.rawHandle()));
}

bool RecordRowStream::isNull(int column) const {
    if (m_cursor)
        return m_cursor->isNull(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString RecordRowStream::text(int column) const {
    if (m_cursor)
        return m_cursor->text(column);
    const auto data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

} // namespace store

namespace store {

QByteArrayView RecordRowStream::utf8(int column) const {
    if (m_cursor)
        return m_cursor->utf8(column);
    // The view points into SQLite's buffer for the current row; a NULL column gives an empty view.
    const auto data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

} // namespace store
