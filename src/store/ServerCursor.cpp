#include "store/ServerCursor.h"

#include "store/Database.h"
#include "store/DbError.h"

#include <libpq-fe.h>

namespace store {

namespace {

// A value of the connection string, quoted as libpq wants it.
QByteArray quoted(const QString& value) {
    QByteArray v = value.toUtf8();
    v.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + v + '\'';
}

} // namespace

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

ServerCursor::ServerCursor(const ConnectionSettings& where, const QString& sql,
                           const QVariantList& params, int batchRows)
    : m_batchRows(batchRows) {
    m_sql = numberedPlaceholders(sql).toUtf8();
    for (const QVariant& p : params) {
        m_nulls << p.isNull();
        m_values << (p.isNull() ? QByteArray() : p.toString().toUtf8());
    }
    m_conn = PQconnectdb(connectionString(where).constData());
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
        declare();
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

ServerCursor::~ServerCursor() {
    if (m_batch)
        PQclear(m_batch);
    if (m_conn)
        PQfinish(m_conn); // ends the transaction and the cursor with it
}

void ServerCursor::fail(const QString& what) const {
    throw DbError(Database::serverErrorText(
        QString(),
        what + QStringLiteral("：") + QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
}

void ServerCursor::declare() {
    PGresult* r = PQexec(m_conn, "BEGIN TRANSACTION READ ONLY");
    const bool begun = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!begun)
        fail(QStringLiteral("BEGIN"));
    std::vector<const char*> values;
    for (int i = 0; i < m_values.size(); ++i)
        values.push_back(m_nulls[i] ? nullptr : m_values[i].constData());
    r = PQexecParams(m_conn, ("DECLARE qinghe_rows NO SCROLL CURSOR FOR " + m_sql).constData(),
                     int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const bool declared = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!declared)
        fail(QStringLiteral("DECLARE"));
    m_row = -1;
    m_ended = false;
}

void ServerCursor::restart() {
    if (m_batch) {
        PQclear(m_batch);
        m_batch = nullptr;
    }
    PGresult* r = PQexec(m_conn, "ROLLBACK");
    PQclear(r);
    declare();
}

bool ServerCursor::next() {
    if (m_ended)
        return false;
    if (m_batch && m_row + 1 < PQntuples(m_batch)) {
        ++m_row;
        return true;
    }
    if (m_batch) {
        const bool last = PQntuples(m_batch) < m_batchRows;
        PQclear(m_batch);
        m_batch = nullptr;
        if (last) {
            m_ended = true;
            return false;
        }
    }
    m_batch = PQexec(
        m_conn, QByteArray("FETCH FORWARD " + QByteArray::number(m_batchRows) + " FROM qinghe_rows")
                    .constData());
    if (PQresultStatus(m_batch) != PGRES_TUPLES_OK) {
        PQclear(m_batch);
        m_batch = nullptr;
        fail(QStringLiteral("FETCH"));
    }
    if (PQntuples(m_batch) == 0) {
        m_ended = true;
        return false;
    }
    m_row = 0;
    return true;
}

bool ServerCursor::isNull(int column) const {
    return !m_batch || m_row < 0 || PQgetisnull(m_batch, m_row, column);
}

QByteArrayView ServerCursor::utf8(int column) const {
    if (isNull(column))
        return {};
    return QByteArrayView(PQgetvalue(m_batch, m_row, column), PQgetlength(m_batch, m_row, column));
}

QString ServerCursor::text(int column) const {
    const QByteArrayView v = utf8(column);
    return v.data() ? QString::fromUtf8(v) : QString();
}

} // namespace store
