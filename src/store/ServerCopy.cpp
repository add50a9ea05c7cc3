#include "store/ServerCopy.h"

#include "common/Progress.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/PlannerStatistics.h"
#include "store/Schema.h"
#include "store/ServerCursor.h"
#include "store/Tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <QSet>
#include <QSqlDriver>
#include <libpq-fe.h>

namespace store {

ConnectionSettings connectionFromArgument(const QString& argument) {
    ConnectionSettings s;
    if (!argument.contains(QLatin1Char('='))) {
        s.file = argument;
        return s;
    }
    s.engine = Engine::PostgreSQL;
    for (const QString& word : argument.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const QString value = word.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("dbname") || key == QLatin1String("database"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("service"))
            s.service = value;
        else if (key == QLatin1String("passfile"))
            s.passFile = value;
        else
            throw DbError(QStringLiteral("连接说明中有不认识的项：%1").arg(key));
    }
    return s;
}

namespace {

struct Stopped {};

// The tables a copy carries, in creation order: the program's and the change log.
// (The name index is built on the server from the employees.)
QList<const Table*> copiedTables() {
    QList<const Table*> result = tables::all();
    result << &tables::changeLog();
    return result;
}

// The columns of a table as the copy reads and writes them: the row number first
// for a table keyed by it, so that the other side keeps the same keys.
// A file made by an earlier version may lack columns described since: the server
// gives those their defaults, as opening the file for writing would.
struct CopiedColumns {
    QStringList names;
    QList<bool> binary; // BLOB columns, by position
    QString list;       // the names joined for a statement
    QString select;     // every row of the table in key order
};

CopiedColumns copiedColumns(const Database& source, const Table& t) {
    QSet<QString> present;
    QSqlQuery q = source.exec(dialect::columnNamesQuery(source.engine()), {t.name});
    while (nextRow(q))
        present.insert(q.value(0).toString().toLower());
    CopiedColumns copied;
    if (t.primaryKey.isEmpty() && t.key == tables::implicitKey()) {
        copied.names << t.key;
        copied.binary << false;
    }
    for (const Column& c : t.columns) {
        if (!present.contains(c.name.toLower()))
            continue;
        copied.names << c.name;
        copied.binary << c.decl.startsWith(QLatin1String("BLOB"), Qt::CaseInsensitive);
    }
    copied.list = copied.names.join(QStringLiteral(", "));
    copied.select =
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(copied.list, t.name,
                 t.primaryKey.isEmpty() ? t.key : t.primaryKey.join(QStringLiteral(", ")));
    return copied;
}

// Throws, naming the first table whose rows in the target differ in number from
// those counted in the source (`from`, `to`: what the message calls each side).
void checkCopiedCounts(const Database& target, const QList<const Table*>& all,
                       const QList<qint64>& counts, const QString& from, const QString& to) {
    for (int i = 0; i < all.size(); ++i) {
        const qint64 there =
            target.scalar(QStringLiteral("SELECT count(*) FROM ") + all[i]->name).toLongLong();
        if (there != counts[i])
            throw DbError(QStringLiteral("复制后数据表 %1 的行数不符：%2 %3 行，%4 %5 行。"
                                         "没有复制任何数据。")
                              .arg(all[i]->name, from)
                              .arg(counts[i])
                              .arg(to)
                              .arg(there));
    }
}

// A value in PostgreSQL's COPY text form.
void appendCopyValue(QByteArray& out, const QVariant& value, bool binary) {
    if (value.isNull()) {
        out += "\\N";
        return;
    }
    if (binary) {
        // bytea's text form "\x<hex>", its backslash doubled for COPY.
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                     ? value.toByteArray()
                                     : value.toString().toUtf8();
        out += "\\\\x";
        out += bytes.toHex();
        return;
    }
    const QByteArray text =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

PGconn* serverHandle(const Database& db) {
    const QVariant v = db.connection().driver()->handle();
    if (v.isValid() &&
        (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(v.data());
    throw DbError(QStringLiteral("无法取得数据库服务器的连接"));
}

[[noreturn]] void copyFailed(PGconn* conn, const QString& table) {
    throw DbError(Database::serverErrorText(
        QString(), QStringLiteral("复制数据表 %1 失败：%2")
                       .arg(table, QString::fromUtf8(PQerrorMessage(conn)).trimmed())));
}

// Streams one table's rows from source into the server with COPY.
void copyTable(const Database& source, PGconn* conn, const Table& t, ProgressRun& run,
               qint64& done) {
    const CopiedColumns copied = copiedColumns(source, t);
    const QStringList& columns = copied.names;
    const QList<bool>& binary = copied.binary;
    const QString& list = copied.list;
    PGresult* r =
        PQexec(conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(t.name, list).toUtf8());
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!copying)
        copyFailed(conn, t.name);
    QSqlQuery rows = source.exec(copied.select);
    QByteArray buffer;
    bool stopped = false;
    try {
        while (nextRow(rows)) {
            for (int i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    buffer += '\t';
                appendCopyValue(buffer, rows.value(i), binary[i]);
            }
            buffer += '\n';
            if (buffer.size() > (1 << 16)) {
                if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
                    copyFailed(conn, t.name);
                buffer.clear();
            }
            if (!run.advance(++done)) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        PQputCopyEnd(conn, "failed");
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        throw;
    }
    if (!stopped && !buffer.isEmpty() &&
        PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
        copyFailed(conn, t.name);
    if (PQputCopyEnd(conn, stopped ? "stopped" : nullptr) != 1)
        copyFailed(conn, t.name);
    bool whole = true;
    while (PGresult* rest = PQgetResult(conn)) {
        whole = whole && PQresultStatus(rest) == PGRES_COMMAND_OK;
        PQclear(rest);
    }
    if (stopped)
        throw Stopped{};
    if (!whole)
        copyFailed(conn, t.name);
}

} // namespace

bool copyToServer(const Database& source, const ConnectionSettings& where, CopiedRows* copied) {
    if (source.engine() != Engine::SQLite || !where.isServer())
        throw DbError(QStringLiteral("只能把本机数据库文件复制到数据库服务器"));
    const QList<const Table*> all = copiedTables();
    // A table described as added later may be missing from an earlier file: the server
    // gets it empty, as opening the file for writing would create it.
    QSet<QString> present;
    {
        QSqlQuery q = source.exec(dialect::tableNamesQuery(source.engine()));
        while (nextRow(q))
            present.insert(q.value(0).toString().toLower());
    }
    QList<qint64> counts;
    qint64 total = 0;
    for (const Table* t : all) {
        counts
            << (present.contains(t->name.toLower())
                    ? source.scalar(QStringLiteral("SELECT count(*) FROM ") + t->name).toLongLong()
                    : 0);
        total += counts.last();
    }
    std::unique_ptr<Database> target = Database::openEmpty(where);
    PGconn* conn = serverHandle(*target);
    try {
        ProgressRun run(QStringLiteral("正在复制数据库"), QStringLiteral("行"), total);
        qint64 done = 0;
        target->transaction([&] {
            for (const QString& sql : schema::createStatements(Engine::PostgreSQL))
                target->exec(sql);
            for (const Table* t : all)
                if (present.contains(t->name.toLower()))
                    copyTable(source, conn, *t, run, done);
            // The name index is filled from the copied employees in one statement.
            schema::ensureIndexes(*target);
            // New rows continue after the copied keys.
            for (const Table* t : all)
                if (t->primaryKey.isEmpty())
                    target->exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                                "coalesce(max(%2), 0) + 1, false) FROM %1")
                                     .arg(t->name.toLower(), t->key.toLower()));
            checkCopiedCounts(*target, all, counts, QStringLiteral("本机文件"),
                              QStringLiteral("服务器"));
        });
    } catch (const Stopped&) {
        return false;
    }
    if (copied) {
        copied->clear();
        for (int i = 0; i < all.size(); ++i)
            copied->append({all[i]->name, counts[i]});
    }
    // The server measures the copied tables for its planner, and marks their pages
    // all-visible so that counts and key lists read the indexes alone.
    for (const Table* t : all)
        target->exec(QStringLiteral("VACUUM ANALYZE ") + t->name);
    target->exec(QStringLiteral("VACUUM ANALYZE ") + tables::employeeNameGram().name);
    return true;
}

namespace {

// One table's rows from the server (read in the cursor's snapshot) into the file,
// through one prepared INSERT on SQLite's own handle.
void copyTableToFile(const Database& source, ServerCursor& rows, Database& target, const Table& t,
                     ProgressRun& run, qint64& done) {
    const CopiedColumns copied = copiedColumns(source, t);
    const QStringList& columns = copied.names;
    const QList<bool>& binary = copied.binary;
    const QString& list = copied.list;
    rows.query(copied.select, {});
    sqlite3* handle = target.rawHandle();
    const QByteArray insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(t.name, list,
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
            .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    auto failed = [&] {
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
        const int code = sqlite3_extended_errcode(handle);
        sqlite3_finalize(stmt);
        throw DbError(
            QStringLiteral("复制数据表 %1 失败：%2").arg(t.name, Database::explained(code, text)));
    };
    if (!handle || sqlite3_prepare_v2(handle, insert.constData(), int(insert.size()), &stmt,
                                      nullptr) != SQLITE_OK)
        failed();
    QByteArray blob;
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            const QByteArrayView v = rows.utf8(i);
            int rc;
            if (!v.data()) {
                rc = sqlite3_bind_null(stmt, i + 1);
            } else if (binary[i]) {
                // bytea's text form: "\x" and two hex digits a byte.
                blob = QByteArray::fromHex(v.startsWith("\\x") ? v.sliced(2).toByteArray()
                                                               : v.toByteArray());
                rc = sqlite3_bind_blob(stmt, i + 1, blob.constData(), int(blob.size()),
                                       SQLITE_TRANSIENT);
            } else {
                // As text: the column's affinity stores a number in an INTEGER column
                // as the integer the file held.
                rc = sqlite3_bind_text(stmt, i + 1, v.data(), int(v.size()), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK)
                failed();
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            failed();
        sqlite3_reset(stmt);
        if (!run.advance(++done)) {
            sqlite3_finalize(stmt);
            throw Stopped{};
        }
    }
    sqlite3_finalize(stmt);
}

} // namespace

bool copyToFile(const Database& source, const QString& path, CopiedRows* copied) {
    if (source.engine() != Engine::PostgreSQL)
        throw DbError(QStringLiteral("只能把数据库服务器上的数据库复制到本机文件"));
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在：%1").arg(path));
    const QList<const Table*> all = copiedTables();
    // Every count and every row from one snapshot: a clerk saving meanwhile changes
    // neither what is copied nor what it is compared with.
    QStringList countTerms;
    for (const Table* t : all)
        countTerms << QStringLiteral("(SELECT count(*) FROM %1)").arg(t->name);
    ServerCursor rows(source.settings(),
                      QStringLiteral("SELECT ") + countTerms.join(QStringLiteral(", ")), {});
    if (!rows.next())
        throw DbError(QStringLiteral("无法读取数据库服务器上各数据表的行数"));
    QList<qint64> counts;
    qint64 total = 0;
    for (int i = 0; i < all.size(); ++i) {
        counts << rows.utf8(i).toLongLong();
        total += counts.last();
    }
    const QString building =
        QStringLiteral("%1.%2.tmp").arg(path).arg(QCoreApplication::applicationPid());
    auto removeBuilding = [&] {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    };
    try {
        std::unique_ptr<Database> target = Database::createEmpty(building);
        ProgressRun run(QStringLiteral("正在复制数据库"), QStringLiteral("行"), total);
        qint64 done = 0;
        target->transaction([&] {
            for (const QString& sql : schema::createStatements(Engine::SQLite))
                target->exec(sql);
            for (const Table* t : all)
                copyTableToFile(source, rows, *target, *t, run, done);
            // The indexes and the name index are built from the copied rows.
            schema::ensureIndexes(*target);
            checkCopiedCounts(*target, all, counts, QStringLiteral("服务器"),
                              QStringLiteral("本机文件"));
        });
        // The planner's statistics, as a file opened for writing would gather them.
        statistics::gatherIfMissing(*target);
        target.reset();
        // rename() never replaces a file that appeared at path meanwhile.
        if (!QFile::rename(building, path))
            throw DbError(QStringLiteral("无法创建文件：%1").arg(path));
    } catch (const Stopped&) {
        removeBuilding();
        return false;
    } catch (...) {
        removeBuilding();
        throw;
    }
    if (copied) {
        copied->clear();
        for (int i = 0; i < all.size(); ++i)
            copied->append({all[i]->name, counts[i]});
    }
    return true;
}

} // namespace store
