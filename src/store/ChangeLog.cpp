#include "store/ChangeLog.h"

#include "common/Clock.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/ServerCursor.h"
#include "store/Tables.h"
#include "store/UserStore.h"

#include <QSqlError>
#include <charconv>
#include <cstring>
#include <memory>
#include <sodium.h>
#include <sqlite3.h>

namespace store::changelog {

namespace {

QString& currentUser() {
    static QString name;
    return name;
}

constexpr int kHashBytes = crypto_hash_sha256_BYTES;
// Rows verified between two progress reports.
constexpr qint64 kVerifyBlock = 4096;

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

// The hash of one row, fed field by field (see rowHash()).
class RowHasher {
public:
    RowHasher(const void* previous, qsizetype previousSize, qint64 id) {
        crypto_hash_sha256_init(&m_state);
        add(previous, previousSize);
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
        add(digits, end - digits);
    }
    void add(const void* bytes, qsizetype size) {
        const quint32 n = quint32(size);
        const unsigned char length[4] = {
            static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
        crypto_hash_sha256_update(&m_state, length, sizeof length);
        if (size > 0)
            crypto_hash_sha256_update(&m_state, static_cast<const unsigned char*>(bytes),
                                      size_t(size));
    }
    void finish(unsigned char (&out)[kHashBytes]) { crypto_hash_sha256_final(&m_state, out); }
    QByteArray result() {
        unsigned char out[kHashBytes];
        finish(out);
        return QByteArray(reinterpret_cast<const char*>(out), kHashBytes);
    }

private:
    crypto_hash_sha256_state m_state;
};

QString nowText() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
    QStringList columns{table.key};
    QStringList names;
    for (const Column& c : table.columns)
        if (!isBinary(c) && c.name.compare(table.key, Qt::CaseInsensitive) != 0) {
            columns << c.name;
            names << c.name.toLower();
        }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                              .arg(columns.join(QStringLiteral(", ")), table.name,
                                   column.compare(table.key, Qt::CaseInsensitive) == 0
                                       ? table.key
                                       : table.column(column).name,
                                   table.key),
                          {value});
    Values result;
    if (!nextRow(q))
        return result;
    if (rowKey)
        *rowKey = q.value(0).toLongLong();
    for (int i = 0; i < names.size(); ++i)
        result.insert(names[i], q.value(i + 1).toString());
    return result;
}

QList<Entry> diff(const Table& table, const QString& action, const QString& key,
                  const QString& employee, const Values& before, const Values& after) {
    QList<Entry> entries;
    for (const Column& c : table.columns) {
        if (isBinary(c) || c.name.compare(table.key, Qt::CaseInsensitive) == 0)
            continue;
        const QString name = c.name.toLower();
        const QString oldValue = before.value(name);
        const QString newValue = after.value(name);
        if (oldValue != newValue)
            entries << Entry{action, table.name, key, employee, c.name, oldValue, newValue, {}};
    }
    if (entries.isEmpty() && (before.isEmpty() || after.isEmpty()))
        entries << Entry{action, table.name, key, employee, {}, {}, {}, {}};
    return entries;
}

QByteArray rowHash(const QByteArray& previous, qint64 id, const QStringList& fields) {
    RowHasher hasher(previous.constData(), previous.size(), id);
    for (const QString& f : fields) {
        const QByteArray bytes = f.toUtf8();
        hasher.add(bytes.constData(), bytes.size());
    }
    return hasher.result();
}

void append(Database& db, const QList<Entry>& entries) {
    if (entries.isEmpty())
        return;
    const Table& log = tables::changeLog();
    db.transaction([&] {
        qint64 id = 0;
        QByteArray previous(kHashBytes, '\0');
        {
            QSqlQuery last =
                db.exec(QStringLiteral("SELECT %1, log_hash FROM %2 ORDER BY %1 DESC LIMIT 1")
                            .arg(log.key, log.name));
            if (nextRow(last)) {
                id = last.value(0).toLongLong();
                previous = QByteArray::fromHex(last.value(1).toString().toLatin1());
            }
        }
        QStringList marks;
        for (int i = 0; i < hashedColumns().size() + 1; ++i)
            marks << QStringLiteral("coalesce(?, '')");
        // NULL never reaches the table: a value absent is an empty text, hashed as such.
        QSqlQuery insert =
            db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, log_hash) VALUES (?, %4)")
                           .arg(log.name, log.key, hashedColumns().join(QStringLiteral(", ")),
                                marks.mid(1).join(QStringLiteral(", ")) + QStringLiteral(", ?")));
        const QString time = nowText();
        const QString who = user();
        for (const Entry& e : entries) {
            ++id;
            QStringList fields{time,       who,     e.action,   e.table,    e.key,
                               e.employee, e.field, e.oldValue, e.newValue, e.detail};
            // Stored text is UTF-8: a stray surrogate becomes U+FFFD here, so that the
            // bytes verify() reads back are the bytes hashed.
            for (QString& f : fields)
                if (!f.isValidUtf16())
                    f = QString::fromUtf8(f.toUtf8());
            previous = rowHash(previous, id, fields);
            insert.addBindValue(id);
            for (const QString& f : fields)
                insert.addBindValue(f);
            insert.addBindValue(QString::fromLatin1(previous.toHex()));
            if (!insert.exec())
                throw DbError(Database::errorText(insert.lastError()));
        }
    });
}

void appendSummary(Database& db, const QString& action, const QString& table,
                   const QString& detail) {
    append(db, {Entry{action, table, {}, {}, {}, {}, {}, detail}});
}

QStringList indexStatements() {
    QStringList statements;
    for (const char* column : {"log_time", "log_user", "log_action", "log_employee"})
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS ix_changelog_%1 ON %2 (%3)")
                          .arg(QString::fromLatin1(column).mid(4), tables::changeLog().name,
                               QString::fromLatin1(column));
    return statements;
}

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

RecordQuery query(const Filter& filter) {
    const QString dateForm = QStringLiteral("yyyy-MM-dd");
    RecordQuery q;
    // Times are "yyyy-mm-dd hh:mm:ss": a day's rows lie from its date up to the next.
    if (filter.from.isValid())
        q.where(QStringLiteral("log_time"), Condition::GreaterOrEqual,
                filter.from.toString(dateForm));
    if (filter.to.isValid())
        q.where(QStringLiteral("log_time"), Condition::Less,
                filter.to.addDays(1).toString(dateForm));
    if (!filter.user.isEmpty())
        q.where(QStringLiteral("log_user"), Condition::Equal, filter.user);
    if (!filter.employee.isEmpty())
        q.where(QStringLiteral("log_employee"), Condition::Equal, filter.employee);
    if (!filter.action.isEmpty())
        q.where(QStringLiteral("log_action"), Condition::Equal, filter.action);
    q.order << SortKey{tables::changeLog().key, true};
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
    char hex[kHashBytes * 2 + 1];
    // The previous row's hash, once the first row is hashed.
    unsigned char hash[kHashBytes];
    bool chained = false;
    while (rows.next()) {
        const QByteArrayView idText = rows.utf8(0);
        qint64 id = 0;
        std::from_chars(idText.data(), idText.data() + idText.size(), id);
        RowHasher hasher(chained ? static_cast<const void*>(hash) : previous.constData(),
                         chained ? kHashBytes : previous.size(), id);
        for (int i = 1; i <= fieldCount; ++i) {
            const QByteArrayView field = rows.utf8(i);
            hasher.add(field.data(), field.size());
        }
        hasher.finish(hash);
        chained = true;
        sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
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
    if (!firstId.isNull()) {
        // Rows before the first were removed by the administrator: the removal's own
        // row keeps the hash the chain continues from.
        const QVariant anchor =
            db.scalar(QStringLiteral("SELECT log_old FROM %1 WHERE log_action = ? AND log_key = ? "
                                     "ORDER BY %2 DESC LIMIT 1")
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
        const QVariant firstKept = db.scalar(
            QStringLiteral("SELECT min(%1) FROM %2 WHERE log_time >= ?").arg(log.key, log.name),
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
    });
    return removed;
}

} // namespace store::changelog
