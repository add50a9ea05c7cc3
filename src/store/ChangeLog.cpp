#include "store/ChangeLog.h"

#include "common/Clock.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/ServerCursor.h"
#include "store/Tables.h"
#include "store/UserStore.h"

#include <QSqlError>
#include <QSqlResult>
#include <QStringEncoder>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace store::changelog {

namespace {

QString& currentUser() {
    static QString name;
    return name;
}

constexpr int kHashBytes = 32; // SHA-256
// Rows verified between two progress reports.
constexpr qint64 kVerifyBlock = 16384;

// The columns a row's hash covers after its id, in table order.
const QStringList& hashedColumns() {
    static const QStringList columns{
        "log_time",     "log_user",  "log_action", "log_table", "log_key",
        "log_employee", "log_field", "log_old",    "log_new",   "log_detail",
    };
    return columns;
}

bool isBinary(const Column& c) {
    return c.decl.startsWith(QLatin1String("BLOB"), Qt::CaseInsensitive);
}

// The bytes a row's hash is taken over (see rowHash()), gathered into one buffer
// that is reused from row to row, so that the hash runs once over it.
class RowMessage {
public:
    void start(const void* previous, qsizetype previousSize, qint64 id) {
        m_bytes.clear();
        m_parts.clear();
        add(previous, previousSize);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
        add(digits, end - digits);
    }
    void add(const void* bytes, qsizetype size) {
        char length[4];
        putLength(length, size);
        m_bytes.append(length, sizeof length);
        m_parts.push_back({m_bytes.size(), size_t(size)});
        if (size > 0)
            m_bytes.append(static_cast<const char*>(bytes), size_t(size));
    }
    // The same for a text, encoded as UTF-8 straight into the buffer.
    void add(QStringView text) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 4 + size_t(m_encoder.requiredSpace(text.size())));
        char* const start = m_bytes.data() + at + 4;
        const qsizetype size = m_encoder.appendToBuffer(start, text) - start;
        putLength(m_bytes.data() + at, size);
        m_bytes.resize(at + 4 + size_t(size));
        m_parts.push_back({at + 4, size_t(size)});
    }
    const std::string& bytes() const { return m_bytes; }
    // The bytes of the i-th part added since start() (0: the previous hash, 1: the
    // id, then the fields), valid until the next change of the message.
    const char* partData(int i) const { return m_bytes.data() + m_parts[size_t(i)].first; }
    int partSize(int i) const { return int(m_parts[size_t(i)].second); }

private:
    static void putLength(char* out, qsizetype size) {
        const quint32 n = quint32(size);
        out[0] = char(n >> 24);
        out[1] = char(n >> 16);
        out[2] = char(n >> 8);
        out[3] = char(n);
    }
    std::string m_bytes;
    std::vector<std::pair<size_t, size_t>> m_parts; // offset and size of each part
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where it has
// them: several times quicker than a portable implementation, which matters when a
// million rows are verified.
class Sha256 {
public:
    Sha256() : m_context(EVP_MD_CTX_new()) {}
    ~Sha256() { EVP_MD_CTX_free(m_context); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void digest(const std::string& message, unsigned char (&out)[kHashBytes]) {
        unsigned int length = 0;
        if (!m_context || !algorithm() || !EVP_DigestInit_ex2(m_context, algorithm(), nullptr) ||
            !EVP_DigestUpdate(m_context, message.data(), message.size()) ||
            !EVP_DigestFinal_ex(m_context, out, &length) || length != kHashBytes)
            throw DbError(QStringLiteral("无法计算操作日志的校验值"));
    }

private:
    // Looked up once: looking the algorithm up for every row would cost as much as
    // hashing the row.
    static const EVP_MD* algorithm() {
        static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return md;
    }
    EVP_MD_CTX* m_context;
};

// Lower-case hexadecimal digits of a hash, as the table stores it.
void toHex(const unsigned char (&hash)[kHashBytes], char (&out)[kHashBytes * 2]) {
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < kHashBytes; ++i) {
        out[2 * i] = digits[hash[i] >> 4];
        out[2 * i + 1] = digits[hash[i] & 0xf];
    }
}

// SQLite's own statement behind a prepared query, for the log's insert, which
// every save runs: bound and stepped directly it costs a fraction of Qt's binding
// of a dozen values. nullptr on a server.
sqlite3_stmt* sqliteStatement(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0)
        return *static_cast<sqlite3_stmt* const*>(handle.constData());
    return nullptr;
}

// An SQLite failure of a statement stepped directly, as the operator reads it.
[[noreturn]] void failed(sqlite3_stmt* statement) {
    sqlite3* const handle = sqlite3_db_handle(statement);
    const int code = sqlite3_extended_errcode(handle);
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_reset(statement);
    throw DbError(Database::explained(code, text));
}

// A column of the current row as Qt's driver gives it as text: NULL as a null text.
QString columnText(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(statement, column), 'g',
                               QLocale::FloatingPointShortest);
    default: {
        const auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

// Inserts one row through the log's prepared insert (id, the hashed fields, the
// hash). The fields are bound as the UTF-8 bytes the row's hash was taken over
// (message, just hashed): what the table stores is what was hashed, and SQLite
// converts nothing (an absent text is an empty one, as the statement's coalesce()
// makes it on a server).
void insertRow(sqlite3_stmt* insert, qint64 id, const RowMessage& message, int fieldCount,
               const char (&hex)[kHashBytes * 2]) {
    int position = 1;
    bool bound = sqlite3_bind_int64(insert, position++, id) == SQLITE_OK;
    for (int i = 0; i < fieldCount; ++i)
        bound = bound && sqlite3_bind_text(insert, position++, message.partData(2 + i),
                                           message.partSize(2 + i), SQLITE_STATIC) == SQLITE_OK;
    bound =
        bound && sqlite3_bind_text(insert, position, hex, sizeof hex, SQLITE_STATIC) == SQLITE_OK;
    const int rc = bound ? sqlite3_step(insert) : SQLITE_ERROR;
    if (rc != SQLITE_DONE)
        failed(insert);
    sqlite3_reset(insert);
}

// The time of a row, "yyyy-MM-dd HH:mm:ss" in local time. Every save takes it, so
// the system clock is read through the C library, which converts to local time
// without looking at the time zone file again each time (as QDateTime does), and
// the text is formatted by hand.
QString nowText() {
    int year, month, day, hour, minute, second;
    if (Clock::isFixed()) {
        const QDateTime now = Clock::now();
        now.date().getDate(&year, &month, &day);
        hour = now.time().hour();
        minute = now.time().minute();
        second = now.time().second();
    } else {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        if (!localtime_r(&seconds, &local))
            return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                                day, hour, minute, second);
    return QString::fromLatin1(text, n);
}

} // namespace

QStringList actions() {
    return {Added,       Changed,  Removed,    Moved,  PasswordChanged, Renumbered,
            Initialised, Restored, AllRemoved, Purged, Upgraded,        Imported};
}

void setUser(const QString& name) {
    currentUser() = name;
}

QString user() {
    return currentUser();
}

Values readRow(const Database& db, const Table& table, const QString& column, const QVariant& value,
               qint64* rowKey) {
    // Every save of a record reads it first: its statement and names are made once.
    struct Read {
        QString sql;
        QStringList names; // lower-case, after the key
    };
    static QHash<QString, Read> reads; // by table and column
    const QString readKey = table.name + QLatin1Char('.') + column.toLower();
    auto read = reads.constFind(readKey);
    if (read == reads.cend()) {
        QStringList columns{table.key};
        QStringList names;
        for (const Column& c : table.columns)
            if (!isBinary(c) && c.name.compare(table.key, Qt::CaseInsensitive) != 0) {
                columns << c.name;
                names << c.name.toLower();
            }
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                .arg(columns.join(QStringLiteral(", ")), table.name,
                                     column.compare(table.key, Qt::CaseInsensitive) == 0
                                         ? table.key
                                         : table.column(column).name,
                                     table.key);
        read = reads.insert(readKey, Read{sql, names});
    }
    const QStringList& names = read->names;
    QSqlQuery& q = db.cached(read->sql);
    if (sqlite3_stmt* const statement = sqliteStatement(q)) {
        // Every save runs this: stepped directly, without Qt's conversions of each
        // column to a variant (the values come as Qt's driver would give them).
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, 1, value.toLongLong());
            break;
        default: {
            const QString text = value.toString();
            rc = value.isNull()
                     ? sqlite3_bind_null(statement, 1)
                     : sqlite3_bind_text16(statement, 1, text.utf16(),
                                           int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            failed(statement);
        Values result;
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (rowKey)
                *rowKey = sqlite3_column_int64(statement, 0);
            result.reserve(names.size());
            for (int i = 0; i < names.size(); ++i)
                result.insert(names[i], columnText(statement, i + 1));
        } else if (rc != SQLITE_DONE) {
            failed(statement);
        }
        sqlite3_reset(statement);
        return result;
    }
    q.bindValue(0, value);
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError()));
    Values result;
    if (nextRow(q)) {
        if (rowKey)
            *rowKey = q.value(0).toLongLong();
        result.reserve(names.size());
        for (int i = 0; i < names.size(); ++i)
            result.insert(names[i], q.value(i + 1).toString());
    }
    q.finish();
    return result;
}

bool storesDifferently(const Values& before, const QString& column, const QString& value) {
    const auto stored = before.constFind(column.toLower());
    return stored == before.cend() || stored->isNull() != value.isNull() || *stored != value;
}

namespace {

// The columns diff() compares, with their lower-case names; found once per table.
struct LoggedColumn {
    QString name;
    QString lower;
};
const QList<LoggedColumn>& loggedColumns(const Table& table) {
    static QHash<const Table*, QList<LoggedColumn>> byTable;
    auto found = byTable.constFind(&table);
    if (found == byTable.cend()) {
        QList<LoggedColumn> columns;
        for (const Column& c : table.columns)
            // The change counter only counts the changes the other rows log.
            if (!isBinary(c) && c.name.compare(table.key, Qt::CaseInsensitive) != 0 &&
                c.name.compare(table.version, Qt::CaseInsensitive) != 0)
                columns << LoggedColumn{c.name, c.name.toLower()};
        found = byTable.insert(&table, columns);
    }
    return *found;
}

} // namespace

QList<Entry> diff(const Table& table, const QString& action, const QString& key,
                  const QString& employee, const Values& before, const Values& after) {
    QList<Entry> entries;
    for (const LoggedColumn& c : loggedColumns(table)) {
        const QString oldValue = before.value(c.lower);
        const QString newValue = after.value(c.lower);
        if (oldValue != newValue)
            entries << Entry{action, table.name, key, employee, c.name, oldValue, newValue, {}};
    }
    if (entries.isEmpty() && (before.isEmpty() || after.isEmpty()))
        entries << Entry{action, table.name, key, employee, {}, {}, {}, {}};
    return entries;
}

namespace {

void hashRow(RowMessage& message, Sha256& sha, const QByteArray& previous, qint64 id,
             const QStringList& fields, unsigned char (&hash)[kHashBytes]) {
    message.start(previous.constData(), previous.size(), id);
    for (const QString& f : fields)
        message.add(QStringView(f));
    sha.digest(message.bytes(), hash);
}

} // namespace

QByteArray rowHash(const QByteArray& previous, qint64 id, const QStringList& fields) {
    RowMessage message;
    Sha256 sha;
    unsigned char hash[kHashBytes];
    hashRow(message, sha, previous, id, fields, hash);
    return QByteArray(reinterpret_cast<const char*>(hash), kHashBytes);
}

namespace {

// Takes the pending rows numbered above `above` into the filter indexes. The rows
// lie at the end of the table: a range of row numbers, no index searched.
void indexRowsAbove(const Database& db, qint64 above) {
    static const QString sql =
        QStringLiteral("UPDATE %1 SET log_pending = NULL WHERE %2 > ? AND log_pending IS NOT NULL")
            .arg(tables::changeLog().name, tables::changeLog().key);
    QSqlQuery& q = db.cached(sql);
    q.bindValue(0, above);
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError()));
    q.finish();
}

} // namespace

void indexPendingRows(Database& db) {
    const Table& log = tables::changeLog();
    // Read first: with nothing pending the write lock is not taken (another copy
    // saving meanwhile is not waited for).
    const QString last =
        QStringLiteral("(SELECT coalesce(max(%1), 0) FROM %2)").arg(log.key, log.name);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 > %3 - ? AND log_pending IS NOT NULL "
                                  "LIMIT 1")
                       .arg(log.name, log.key, last),
                   {PendingRows})
             .isValid())
        return;
    db.transaction([&] {
        // As append(): the log's writers take turns on a server.
        if (db.engine() != Engine::SQLite)
            db.exec(dialect::lockForWrites(db.engine(), log.name));
        const QVariant last =
            db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(log.key, log.name));
        if (!last.isNull())
            indexRowsAbove(db, last.toLongLong() - PendingRows);
    });
}

void append(Database& db, const QList<Entry>& entries) {
    if (entries.isEmpty())
        return;
    const Table& log = tables::changeLog();
    // Both statements run with every change: prepared once for the connection.
    static const QString lastSql =
        QStringLiteral("SELECT %1, log_hash FROM %2 ORDER BY %1 DESC LIMIT 1")
            .arg(log.key, log.name);
    static const QString insertSql = [&] {
        QStringList marks;
        // NULL never reaches the table: a value absent is an empty text, hashed as such.
        for (qsizetype i = 0; i < hashedColumns().size(); ++i)
            marks << QStringLiteral("coalesce(?, '')");
        // A new row waits outside the filter indexes (see PendingRows).
        return QStringLiteral("INSERT INTO %1 (%2, %3, log_hash, log_pending) VALUES (?, %4, ?, 1)")
            .arg(log.name, log.key, hashedColumns().join(QStringLiteral(", ")),
                 marks.join(QStringLiteral(", ")));
    }();
    db.transaction([&] {
        // The last row is read inside the transaction of the change, never kept from
        // an earlier one: whoever writes next continues from what the file holds. On
        // a server the other clerks' log writes wait until this transaction ends, so
        // that two saves at once never continue the chain from the same row.
        if (db.engine() != Engine::SQLite)
            db.exec(dialect::lockForWrites(db.engine(), log.name));
        qint64 id = 0;
        QByteArray previous(kHashBytes, '\0');
        QSqlQuery& last = db.cached(lastSql);
        if (sqlite3_stmt* const statement = sqliteStatement(last)) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                id = sqlite3_column_int64(statement, 0);
                previous = QByteArray::fromHex(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 1)),
                               sqlite3_column_bytes(statement, 1)));
            } else if (rc != SQLITE_DONE) {
                failed(statement);
            }
            sqlite3_reset(statement);
        } else {
            if (!last.exec())
                throw DbError(Database::errorText(last.lastError()));
            if (nextRow(last)) {
                id = last.value(0).toLongLong();
                previous = QByteArray::fromHex(last.value(1).toString().toLatin1());
            }
            last.finish();
        }
        const qint64 lastBefore = id;
        QSqlQuery& insert = db.cached(insertSql);
        sqlite3_stmt* const sqliteInsert = sqliteStatement(insert);
        const QString time = nowText();
        const QString who = user();
        // One message buffer and one hash context for every row of the change.
        RowMessage message;
        Sha256 sha;
        unsigned char hash[kHashBytes];
        char hex[kHashBytes * 2];
        for (const Entry& e : entries) {
            ++id;
            QStringList fields{time,       who,     e.action,   e.table,    e.key,
                               e.employee, e.field, e.oldValue, e.newValue, e.detail};
            // Stored text is UTF-8: a stray surrogate becomes U+FFFD here, so that the
            // bytes verify() reads back are the bytes hashed.
            for (QString& f : fields)
                if (!f.isValidUtf16())
                    f = QString::fromUtf8(f.toUtf8());
            hashRow(message, sha, previous, id, fields, hash);
            previous = QByteArray(reinterpret_cast<const char*>(hash), kHashBytes);
            toHex(hash, hex);
            if (sqliteInsert) {
                insertRow(sqliteInsert, id, message, int(fields.size()), hex);
                continue;
            }
            int position = 0;
            insert.bindValue(position++, id);
            for (const QString& f : fields)
                insert.bindValue(position++, f);
            insert.bindValue(position, QString::fromLatin1(hex, sizeof hex));
            if (!insert.exec())
                throw DbError(Database::errorText(insert.lastError()));
        }
        // The rows pending lie above the last row whose number is a multiple of
        // PendingRows (they are taken in whenever the numbers reach one), so all of
        // them lie above lastBefore - PendingRows.
        if (lastBefore / PendingRows != id / PendingRows)
            indexRowsAbove(db, lastBefore - PendingRows);
    });
}

void appendSummary(Database& db, const QString& action, const QString& table,
                   const QString& detail) {
    append(db, {Entry{action, table, {}, {}, {}, {}, {}, detail}});
}

QStringList indexStatements() {
    // The log window's filters search these. The employee's index holds every row:
    // the log of one employee (opened from the main list, and the refusal of a stale
    // save, which names the record's last change) and the count of the whole log
    // (the smallest index) read it. The time's, the user's and the action's hold
    // only the rows taken in (log_pending NULL): a save's rows join them in batches
    // (see PendingRows), so that a save writes one index page instead of four.
    // Times mostly rise with the row numbers, but each computer stamps its own
    // rows, and a computer whose clock is wrong must not hide a row from the date
    // filter: the time has an index of its own.
    const QString log = tables::changeLog().name;
    QStringList statements{
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_changelog_employee ON %1 (log_employee)")
            .arg(log)};
    // (log_pending is in them too, so that a count of a filter reads the index alone.)
    for (const char* column : {"log_time", "log_user", "log_action"})
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_log_%1 ON %2 (%3, log_pending) "
                                     "WHERE log_pending IS NULL")
                          .arg(QString::fromLatin1(column).mid(4), log,
                               QString::fromLatin1(column));
    return statements;
}

namespace {

// Indexes of the log that earlier versions made: each of these took a page of
// every save.
const char* const retiredIndexes[] = {"ix_changelog_time", "ix_changelog_user",
                                      "ix_changelog_action"};

bool hasColumn(const Database& db, const QString& table, const QString& column) {
    QSqlQuery q = db.exec(dialect::columnNamesQuery(db.engine()), {table});
    while (nextRow(q))
        if (q.value(0).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

void upgrade(Database& db) {
    const Table& log = tables::changeLog();
    bool present = false;
    QSqlQuery tablesPresent = db.exec(dialect::tableNamesQuery(db.engine()));
    while (nextRow(tablesPresent))
        present = present ||
                  tablesPresent.value(0).toString().compare(log.name, Qt::CaseInsensitive) == 0;
    db.transaction([&] {
        if (!present)
            db.exec(log.createStatement(db.engine()));
        // Rows written before the column existed are in the indexes made below.
        else if (!hasColumn(db, log.name, QStringLiteral("log_pending")))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN log_pending INTEGER").arg(log.name));
        for (const char* index : retiredIndexes)
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(index));
        for (const QString& sql : indexStatements())
            db.exec(sql);
        if (!present)
            appendSummary(db, Upgraded, log.name,
                          QStringLiteral("数据库升级：新建操作日志，此前的修改没有记录"));
    });
}

qint64 rowCount(const Database& db) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + tables::changeLog().name)
        .toLongLong();
}

RecordQuery query(Database& db, const Filter& filter) {
    const Table& log = tables::changeLog();
    const QString dateForm = QStringLiteral("yyyy-MM-dd");
    RecordQuery q;
    // Times are "yyyy-mm-dd hh:mm:ss": a day's rows lie from its date up to the next.
    // A range open on one side is closed by a bound no time passes: given one bound
    // only, SQLite would read the table newest first rather than search the index.
    if (filter.from.isValid() || filter.to.isValid()) {
        q.where(QStringLiteral("log_time"), Condition::GreaterOrEqual,
                filter.from.isValid() ? filter.from.toString(dateForm)
                                      : QStringLiteral("0000-00-00"));
        q.where(QStringLiteral("log_time"), Condition::Less,
                filter.to.isValid() ? filter.to.addDays(1).toString(dateForm)
                                    : QStringLiteral("9999-99-99"));
    }
    if (!filter.user.isEmpty())
        q.where(QStringLiteral("log_user"), Condition::Equal, filter.user);
    if (!filter.employee.isEmpty())
        q.where(QStringLiteral("log_employee"), Condition::Equal, filter.employee);
    if (!filter.action.isEmpty())
        q.where(QStringLiteral("log_action"), Condition::Equal, filter.action);
    if (!filter.user.isEmpty() || !filter.action.isEmpty() || filter.from.isValid() ||
        filter.to.isValid()) {
        // With every row taken in, the partial indexes hold the whole log. When that
        // cannot be written now (another copy holds the file too long), the search
        // reads through the table instead: slower, but every row is found.
        bool indexed = true;
        try {
            indexPendingRows(db);
        } catch (const DbError&) {
            indexed = false;
        }
        if (indexed)
            q.where(QStringLiteral("log_pending"), Condition::IsNull);
    }
    q.order << SortKey{log.key, true};
    return q;
}

namespace {

// The log's rows read straight from SQLite, as ServerCursor reads them from a server.
class SqliteRows {
public:
    SqliteRows(sqlite3* handle, const QByteArray& sql) : m_handle(handle) {
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~SqliteRows() { sqlite3_finalize(m_stmt); }
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;
    bool next() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    // The text first, then its length (the order SQLite asks for).
    QByteArrayView utf8(int column) const {
        const auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
    }

private:
    [[noreturn]] void fail() const {
        throw DbError(Database::explained(sqlite3_extended_errcode(m_handle),
                                          QString::fromUtf8(sqlite3_errmsg(m_handle))));
    }
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

// Hashes the rows in order, each chained to the one before, and compares each
// with its stored hash.
template <typename Rows>
Verification walkChain(Rows& rows, const QByteArray& previous, Verification v, qint64 total,
                       const std::function<bool(qint64 done, qint64 total)>& progress) {
    const int fieldCount = int(hashedColumns().size());
    RowMessage message;
    Sha256 sha;
    char hex[kHashBytes * 2];
    // The previous row's hash, once the first row is hashed.
    unsigned char hash[kHashBytes];
    bool chained = false;
    while (rows.next()) {
        const QByteArrayView idText = rows.utf8(0);
        qint64 id = 0;
        std::from_chars(idText.data(), idText.data() + idText.size(), id);
        message.start(chained ? static_cast<const void*>(hash) : previous.constData(),
                      chained ? kHashBytes : previous.size(), id);
        for (int i = 1; i <= fieldCount; ++i) {
            const QByteArrayView field = rows.utf8(i);
            message.add(field.data(), field.size());
        }
        sha.digest(message.bytes(), hash);
        chained = true;
        toHex(hash, hex);
        const QByteArrayView stored = rows.utf8(fieldCount + 1);
        if (stored.size() != kHashBytes * 2 ||
            std::memcmp(stored.data(), hex, kHashBytes * 2) != 0) {
            v.outcome = Verification::Outcome::Broken;
            v.badId = id;
            v.badTime = QString::fromUtf8(rows.utf8(1));
            v.badTable = QString::fromUtf8(rows.utf8(4));
            v.badKey = QString::fromUtf8(rows.utf8(5));
            return v;
        }
        ++v.rows;
        if (progress && v.rows % kVerifyBlock == 0 && !progress(v.rows, total)) {
            v.outcome = Verification::Outcome::Stopped;
            return v;
        }
    }
    if (progress)
        progress(v.rows, total);
    return v;
}

} // namespace

Verification verify(const Database& db,
                    const std::function<bool(qint64 done, qint64 total)>& progress) {
    const Table& log = tables::changeLog();
    Verification v;
    const qint64 total =
        db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(log.name)).toLongLong();
    if (progress && !progress(0, total)) {
        v.outcome = Verification::Outcome::Stopped;
        return v;
    }
    QByteArray previous(kHashBytes, '\0');
    const QVariant firstId =
        db.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(log.key, log.name));
    // Numbering starts at 1, and a removal always removes the first row: a log that
    // still begins with row 1 continues from the zero hash, without looking for a
    // removal.
    if (!firstId.isNull() && firstId.toLongLong() != 1) {
        // Rows before the first were removed by the administrator: the removal's own
        // row keeps the hash the chain continues from.
        const QVariant anchor =
            db.scalar(QStringLiteral("SELECT log_old FROM %1 WHERE log_action = ? AND log_key = ? "
                                     "AND log_pending IS NULL ORDER BY %2 DESC LIMIT 1")
                          .arg(log.name, log.key),
                      {Purged, firstId.toString()});
        if (anchor.isValid())
            previous = QByteArray::fromHex(anchor.toString().toLatin1());
    }

    // The walk reads the stored UTF-8 bytes straight from SQLite (or from the server
    // through a cursor, a batch at a time): the same bytes append() hashed, without a
    // text conversion per field (a million rows in well under the time the
    // conversions alone would take).
    const QString sql = QStringLiteral("SELECT %1, %2, log_hash FROM %3 ORDER BY %1")
                            .arg(log.key, hashedColumns().join(QStringLiteral(", ")), log.name);
    if (db.engine() == Engine::PostgreSQL) {
        ServerCursor rows(db.settings(), sql, {});
        return walkChain(rows, previous, v, total, progress);
    }
    sqlite3* handle = db.rawHandle();
    if (!handle)
        throw DbError(QStringLiteral("无法读取操作日志"));
    SqliteRows rows(handle, sql.toUtf8());
    return walkChain(rows, previous, v, total, progress);
}

QString verificationText(const Verification& v) {
    switch (v.outcome) {
    case Verification::Outcome::Whole:
        return QStringLiteral("日志完整，共 %1 条记录。").arg(v.rows);
    case Verification::Outcome::Broken:
        return QStringLiteral("日志被改动过：第 %1 条（时间 %2，数据表 %3，记录 %4）"
                              "与校验值不符。")
            .arg(QString::number(v.badId), v.badTime, v.badTable, v.badKey);
    case Verification::Outcome::Stopped:
        break;
    }
    return {};
}

qint64 purgeBefore(Database& db, const QDate& date) {
    if (!UserStore::isAdministrator(user()))
        throw DbError(QStringLiteral("只有管理员才能清除日志"));
    const Table& log = tables::changeLog();
    qint64 removed = 0;
    db.transaction([&] {
        const QVariant lastId =
            db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(log.key, log.name));
        if (lastId.isNull())
            return;
        // Read from the start: the rows read are the ones removed.
        const QVariant firstKept =
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE log_time >= ? ORDER BY %1 LIMIT 1")
                          .arg(log.key, log.name),
                      {date.toString(QStringLiteral("yyyy-MM-dd"))});
        // With nothing kept the removal's own row (the next number) starts the chain.
        const qint64 cut = firstKept.isNull() ? lastId.toLongLong() + 1 : firstKept.toLongLong();
        removed =
            db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < ?").arg(log.name, log.key),
                      {cut})
                .toLongLong();
        if (removed == 0)
            return;
        const QString anchor =
            db.scalar(QStringLiteral("SELECT log_hash FROM %1 WHERE %2 < ? ORDER BY %2 DESC "
                                     "LIMIT 1")
                          .arg(log.name, log.key),
                      {cut})
                .toString();
        append(db, {Entry{Purged,
                          log.name,
                          QString::number(cut),
                          {},
                          {},
                          anchor,
                          {},
                          QStringLiteral("清除 %1 以前的日志 %2 条")
                              .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                              .arg(removed)}});
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 < ?").arg(log.name, log.key), {cut});
        // verify() finds the removal's row through the action index.
        indexPendingRows(db);
    });
    return removed;
}

} // namespace store::changelog
