#include "store/Database.h"

#include "common/PasswordHash.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace store {

namespace {

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("qinghe-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

Database::Database(const QString& path, const QString& connectionName)
    : m_path(path), m_connectionName(connectionName) {}

Database::~Database() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::open(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));

    const QString name = nextConnectionName();
    std::unique_ptr<Database> result(new Database(path, name));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: never create the file, even if it vanished a moment ago.
    db.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        throw DbError(errorText(db.lastError()));

    // Reading the table list is the first real read: a file that is not a
    // database fails here.
    const QStringList missing = schema::missingTables(*result);
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("数据库缺少数据表：%1").arg(missing.join(", ")));
    // The rollback journal keeps the whole database in the one file between statements.
    result->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    schema::ensureIndexes(*result);
    return result;
}

void Database::create(const QString& path, const QString& adminPassword) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在：%1").arg(path));
    const QString name = nextConnectionName();
    {
        Database created(path, name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An absolute path never reads as an SQLite URI: "file:x?mode=memory" is
        // a file of that name, not an in-memory database.
        db.setDatabaseName(QFileInfo(path).absoluteFilePath());
        if (!db.open())
            throw DbError(errorText(db.lastError()));
        created.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        created.transaction([&] {
            for (const QString& sql : schema::createStatements())
                created.exec(sql);
            schema::ensureIndexes(created);
            created.exec(QStringLiteral("INSERT INTO systemSet (systemname, CorpName, "
                                        "Employee_number, EndEmployee_id, show_outemployee, "
                                        "show_login, autoset) VALUES (?, ?, 6, 0, 0, 0, 0)"),
                         {QStringLiteral("青禾人事档案系统"), QStringLiteral("某某单位")});
            const QString hash =
                adminPassword.isEmpty() ? QString() : password::hash(adminPassword);
            created.exec(QStringLiteral("INSERT INTO TabUser (User_Name, User_PassWord, "
                                        "user_leave, User_FieldList, User_Fieldsql) "
                                        "VALUES ('admin', ?, '1', '', '')"),
                         {hash});
        });
    }
}

QString Database::errorText(const QSqlError& e) {
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return text.trimmed();
}

QSqlDatabase Database::connection() const {
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3* Database::rawHandle() const {
    const QVariant v = connection().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& params) const {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        throw DbError(errorText(q.lastError()));
    return q;
}

QSqlQuery Database::prepare(const QString& sql) const {
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()));
    return q;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        throw DbError(errorText(q.lastError()));
    return {};
}

void Database::transaction(const std::function<void()>& work) {
    tryTransaction([&] {
        work();
        return true;
    });
}

bool Database::tryTransaction(const std::function<bool()>& work) {
    // Nested calls join the outer transaction.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        bool whole = false;
        try {
            whole = work();
        } catch (...) {
            --m_transactionDepth;
            throw;
        }
        --m_transactionDepth;
        return whole;
    }
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw DbError(errorText(db.lastError()));
    m_transactionDepth = 1;
    bool whole = false;
    try {
        whole = work();
    } catch (...) {
        m_transactionDepth = 0;
        db.rollback();
        throw;
    }
    m_transactionDepth = 0;
    if (!whole) {
        if (!db.rollback())
            throw DbError(errorText(db.lastError()));
        return false;
    }
    if (!db.commit()) {
        const QString text = errorText(db.lastError());
        db.rollback();
        throw DbError(text);
    }
    return true;
}

} // namespace store
