/*
 * Reads a query's rows over its own libpq connection, inside one read-only REPEATABLE READ
 * transaction, so every statement run through it sees a single snapshot. A statement without
 * parameters is wrapped in COPY … TO STDOUT and its text lines are split and unescaped here. A
 * statement with parameters is sent with numbered placeholders in single-row mode. next() steps
 * through the rows, and utf8(), isNull() and text() read the current one until the next call to
 * next() or query(). query() abandons any running statement before sending the next one, and
 * restart() takes a fresh snapshot and resends the same statement.
 */
#include "store/ServerCursor.h"

#include "store/Database.h"
#include "store/DbError.h"

#include <cstring>
#include <libpq-fe.h>

namespace store {

namespace {

// A value of the connection string, quoted as libpq wants it.
QByteArray quoted(const QString& value) {
    // Backslashes are doubled first and then each single quote gets a backslash, so a value a'b
    // becomes 'a\'b' and spaces inside it survive.
    QByteArray v = value.toUtf8();
    v.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + v + '\'';
}

} // namespace

// Empty settings are left out of the string, and the port is written only when it is positive.
QByteArray ServerCursor::connectionString(const ConnectionSettings& where) {
    QByteArray s = "connect_timeout=10 application_name=qinghe";
    const std::pair<const char*, QString> parts[] = {
        {"host", where.host},       {"dbname", where.database},   {"user", where.user},
        {"service", where.service}, {"passfile", where.passFile},
    };
    for (const auto& [key, value] : parts)
        if (!value.isEmpty())
            s += ' ' + QByteArray(key) + '=' + quoted(value);
    if (where.port > 0)
        s += " port=" + QByteArray::number(where.port);
    return s;
}

// Each ? outside single or double quotes becomes $1, $2, … in order. For example, "b = ? AND c =
// '?'" becomes "b = $1 AND c = '?'". A doubled quote closes and reopens the quoted span, so it
// stays quoted.
QString ServerCursor::numberedPlaceholders(const QString& sql) {
    QString result;
    result.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            result += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        result += c;
    }
    return result;
}

// A throwing constructor runs no destructor, so each failure path here finishes the connection
// itself before rethrowing.
ServerCursor::ServerCursor(const ConnectionSettings& where, const QString& sql,
                           const QVariantList& params) {
    // The rows' text is read as UTF-8 whatever the environment asks for.
    m_conn = PQconnectdb(connectionString(where) + " client_encoding=UTF8");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2。\n（%3）")
                          .arg(where.host)
                          .arg(where.port)
                          .arg(text));
    }
    try {
        begin();
        query(sql, params);
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

ServerCursor::~ServerCursor() {
    clearRow();
    if (m_conn)
        PQfinish(m_conn); // ends the statement and the transaction with it
}

void ServerCursor::fail(const QString& what) const {
    throw DbError(Database::serverErrorText(
        QString(),
        what + QStringLiteral("：") + QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
}

void ServerCursor::begin() {
    // REPEATABLE READ keeps one snapshot for the whole transaction, so successive query() calls
    // read the same data.
    PGresult* r = PQexec(m_conn, "BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const bool begun = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!begun)
        fail(QStringLiteral("BEGIN"));
}

// The statement and its parameters are kept so that send() can run them again after restart().
void ServerCursor::query(const QString& sql, const QVariantList& params) {
    clearRow();
    abandon();
    m_copy = params.isEmpty();
    m_sql = m_copy ? "COPY (" + sql.toUtf8() + ") TO STDOUT" : numberedPlaceholders(sql).toUtf8();
    m_values.clear();
    m_nulls.clear();
    for (const QVariant& p : params) {
        m_nulls << p.isNull();
        // Parameters travel as text. A null one is flagged separately because send() passes a null
        // pointer for it.
        m_values << (p.isNull() ? QByteArray() : p.toString().toUtf8());
    }
    send();
}

// In COPY mode, PQexec must return COPY_OUT; any other result is drained and reported. In
// parameter mode, single-row mode has to be set right after the send and before any result is
// read.
void ServerCursor::send() {
    m_ended = false;
    if (m_copy) {
        PGresult* r = PQexec(m_conn, m_sql.constData());
        const bool copying = PQresultStatus(r) == PGRES_COPY_OUT;
        PQclear(r);
        if (!copying) {
            while (PGresult* rest = PQgetResult(m_conn))
                PQclear(rest);
            fail(QStringLiteral("SELECT"));
        }
        m_running = true;
        return;
    }
    // The pointers refer into m_values, which stays alive for the whole call.
    std::vector<const char*> values;
    for (int i = 0; i < m_values.size(); ++i)
        values.push_back(m_nulls[i] ? nullptr : m_values[i].constData());
    if (!PQsendQueryParams(m_conn, m_sql.constData(), int(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0))
        fail(QStringLiteral("SELECT"));
    m_running = true;
    if (!PQsetSingleRowMode(m_conn)) {
        abandon();
        fail(QStringLiteral("SELECT"));
    }
}

// The field views point into m_line or m_unescaped, so they are dropped together with the row.
void ServerCursor::clearRow() {
    if (m_row) {
        PQclear(m_row);
        m_row = nullptr;
    }
    if (m_line) {
        PQfreemem(m_line);
        m_line = nullptr;
    }
    m_fields.clear();
}

void ServerCursor::abandon() {
    if (!m_running)
        return;
    // Without the cancel the server would send every remaining row first.
    if (PGcancel* cancel = PQgetCancel(m_conn)) {
        char why[256];
        PQcancel(cancel, why, int(sizeof why));
        PQfreeCancel(cancel);
    }
    // During COPY, the remaining lines must be read off before PQgetResult can report the end,
    // which leaves the connection idle for the next command.
    if (m_copy) {
        char* line = nullptr;
        while (PQgetCopyData(m_conn, &line, 0) > 0)
            PQfreemem(line);
    }
    while (PGresult* rest = PQgetResult(m_conn))
        PQclear(rest);
    m_running = false;
}

// ROLLBACK ends the old snapshot, and BEGIN starts a new one. The same statement is then read
// again from its first row.
void ServerCursor::restart() {
    clearRow();
    abandon();
    PGresult* r = PQexec(m_conn, "ROLLBACK");
    PQclear(r);
    begin();
    send();
}

bool ServerCursor::splitLine() {
    if (m_lineSize < 1 || m_line[m_lineSize - 1] != '\n')
        return false;
    m_fields.clear();
    const char* p = m_line;
    const char* const end = m_line + m_lineSize - 1;
    char* out = nullptr; // where the next field holding escapes is decoded

    for (;;) {
        // A tab in a text comes escaped ("\\t"): every tab of the line ends a field.
        const char* start = p;
        const auto* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(end - p)));
        p = tab ? tab : end;
        const qsizetype size = p - start;
        const bool escaped = size > 0 && std::memchr(start, '\\', size_t(size));
        // Only a field that is exactly \N is NULL, and its view has no data pointer.
        if (size == 2 && start[0] == '\\' && start[1] == 'N') {
            m_fields.push_back(QByteArrayView());
        } else if (!escaped) {
            // An empty field must not read as NULL: its view points into the line.
            m_fields.push_back(QByteArrayView(start, size));
        } else {
            if (!out) {
                // Room for the whole line, so that the views already taken stay valid.
                m_unescaped.resize(m_lineSize);
                out = m_unescaped.data();
            }
            char* const first = out;
            for (const char* q = start; q < p; ++q) {
                if (*q != '\\') {
                    *out++ = *q;
                    continue;
                }
                if (q + 1 == p)
                    return false; // a backslash ending the field
                switch (*++q) {
                case 'b':
                    *out++ = '\b';
                    break;
                case 'f':
                    *out++ = '\f';
                    break;
                case 'n':
                    *out++ = '\n';
                    break;
                case 'r':
                    *out++ = '\r';
                    break;
                case 't':
                    *out++ = '\t';
                    break;
                case 'v':
                    *out++ = '\v';
                    break;
                default:
                    *out++ = *q; // "\\" and any other character as itself
                }
            }
            m_fields.push_back(QByteArrayView(first, out - first));
        }
        // The last field ends at the newline rather than at a tab.
        if (p == end)
            return true;
        ++p; // the tab
    }
}

// Each call frees the previous row, so views taken from it become invalid. PQgetCopyData waits for
// a line here because async is 0.
bool ServerCursor::next() {
    clearRow();
    if (m_ended)
        return false;
    if (m_copy) {
        const int size = PQgetCopyData(m_conn, &m_line, 0);
        if (size > 0) {
            m_lineSize = size;
            if (!splitLine()) {
                clearRow();
                abandon();
                m_ended = true;
                // After a line that cannot be split, the statement is abandoned and the cursor
                // ends, so later calls return false.
                throw DbError(Database::serverErrorText(
                    QString(), QStringLiteral("SELECT：服务器发来的数据行无法读取")));
            }
            return true;
        }
        // -1: the end, after which the statement's own result says whether it was
        // whole; -2: the connection failed.
    }
    PGresult* r = PQgetResult(m_conn);
    // The result is kept as the current row and freed by the next clearRow().
    if (!m_copy && r && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        m_row = r;
        return true;
    }
    // The end of the rows: the statement's last result, then none.
    const bool whole = r && (PQresultStatus(r) == PGRES_TUPLES_OK ||
                             (m_copy && PQresultStatus(r) == PGRES_COMMAND_OK));
    QString failure;
    if (!whole)
        failure = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
    PQclear(r);
    // Draining to the null result leaves the connection ready for the next statement.
    while (PGresult* rest = PQgetResult(m_conn))
        PQclear(rest);
    m_running = false;
    m_ended = true;
    if (!whole)
        throw DbError(
            Database::serverErrorText(QString(), QStringLiteral("SELECT：") + failure.trimmed()));
    return false;
}

bool ServerCursor::isNull(int column) const {
    // In COPY mode, a column beyond the line's fields reads as NULL. In row mode, the absence of a
    // current row does too.
    if (m_line)
        return size_t(column) >= m_fields.size() || !m_fields[size_t(column)].data();
    return !m_row || PQgetisnull(m_row, 0, column);
}

// A NULL comes back as a view without data, while an empty value has data and size 0.
QByteArrayView ServerCursor::utf8(int column) const {
    if (m_line)
        return size_t(column) < m_fields.size() ? m_fields[size_t(column)] : QByteArrayView();
    if (!m_row || PQgetisnull(m_row, 0, column))
        return {};
    return QByteArrayView(PQgetvalue(m_row, 0, column), PQgetlength(m_row, 0, column));
}

QString ServerCursor::text(int column) const {
    const QByteArrayView v = utf8(column);
    // A NULL value gives a null QString.
    return v.data() ? QString::fromUtf8(v) : QString();
}

} // namespace store
