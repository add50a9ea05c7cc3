#include "store/Database.h"

#include "common/PasswordHash.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "store/ChangeLog.h"
#include "store/Dialect.h"
#include "store/PlannerStatistics.h"
#include "store/Presence.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <optional>
#include <sqlite3.h>

namespace store {

namespace {

// How long a statement waits for another program's lock before it gives up.
constexpr int BusyTimeoutMs = 5000;

// A server's serialization failure or deadlock: the transaction it ended is run
// once more (Database::tryTransaction) before the failure is reported.
class RetryableFailure : public DbError {
public:
    using DbError::DbError;
};

bool isRetryable(const QSqlError& error) {
    return error.nativeErrorCode() == QLatin1String("40001") ||
           error.nativeErrorCode() == QLatin1String("40P01");
}

// A failed statement as a DbError. When another program held the file locked for
// longer than the busy timeout, the operator is told so first, whatever message
// the window then shows for its own failure.
[[noreturn]] void fail(const QSqlError& error) {
    const QString text = Database::errorText(error);
    if (isRetryable(error))
        throw RetryableFailure(text); // told when the second run fails as well
    if (Database::isLocked(error) && Prompts::installed())
        Prompts::current().message(QStringLiteral("数据库正被另一个程序使用，操作没有完成。"
                                                  "请关闭同时打开它的程序，稍后再试。"));
    throw DbError(text);
}

QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("qinghe-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

bool nextRow(QSqlQuery& q) {
    if (q.next())
        return true;
    if (q.lastError().isValid())
        fail(q.lastError());
    return false;
}

Database::Database(const QString& path, const QString& connectionName)
    : m_path(path), m_connectionName(connectionName) {
    // A connection this copy opens while it holds the whole database (the restore's
    // own) is part of that work: its writes do not wait for the hold.
    m_heldWhole = presence::heldByThisCopy();
}

Database::~Database() {
    m_cached.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen() && !m_readOnly)
            statistics::optimizeBeforeClose(*this);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::connect(const QString& path, bool readOnly) {
    const QString name = nextConnectionName();
    std::unique_ptr<Database> result(new Database(path, name));
    result->m_readOnly = readOnly;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: never create the file, even if it vanished a moment ago.
    db.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    result->connectChecked();
    return result;
}

void Database::connectChecked() {
    QSqlDatabase db = connection();
    if (m_engine == Engine::PostgreSQL) {
        openServer();
    } else {
        if (!QFileInfo(m_path).isFile())
            throw DbError(QStringLiteral("数据库文件不存在：%1").arg(m_path));
        if (!db.open())
            throw DbError(errorText(db.lastError()));
    }
    try {
        // Reading the table list is the first real read: a file that is not a
        // database fails here.
        const QStringList missing = schema::missingTables(*this);
        if (!missing.isEmpty())
            throw DbError(QStringLiteral("数据库缺少数据表：%1").arg(missing.join(", ")));
        for (const QString& sql : dialect::connectionSettings(m_engine))
            exec(sql);
        if (!m_readOnly) {
            // The rollback journal keeps the whole database in the one file between
            // statements.
            if (m_engine == Engine::SQLite)
                exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            upgradeOnOpening();
        }
    } catch (...) {
        db.close();
        throw;
    }
}

namespace {

// Thrown by a step of the upgrade when the operator stopped it.
struct UpgradeStopped {};

// While it lives, SQLite calls back every so many steps of its virtual machine
// (about a millisecond), so that the progress dialog stays painted and answers
// 取消 during one long statement of the upgrade (building an index of a million
// rows takes seconds). Asked to stop, the callback interrupts the statement.
class StatementTicks {
public:
    StatementTicks(sqlite3* handle, std::function<bool()> tick)
        : m_handle(handle), m_tick(std::move(tick)) {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 100000, &StatementTicks::call, this);
    }
    ~StatementTicks() {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    StatementTicks(const StatementTicks&) = delete;
    StatementTicks& operator=(const StatementTicks&) = delete;

private:
    static int call(void* self) { return static_cast<StatementTicks*>(self)->m_tick() ? 0 : 1; }
    sqlite3* m_handle;
    std::function<bool()> m_tick;
};

} // namespace

void Database::upgradeOnOpening() {
    // On a file made by an earlier version this can take a while (at 1,000,000
    // employees some ten seconds for the name index and the statistics), so the
    // progress dialog shows it step by step. The upgrade proper is one
    // transaction: stopping it undoes it, the file stays as it was and the opening
    // fails (the program cannot work on the file without it); the next opening
    // starts it again.
    const int total = schema::pendingSteps(*this) + statistics::pendingSteps(*this);
    std::optional<ProgressRun> run;
    if (total > 0)
        run.emplace(QStringLiteral("正在升级数据库文件"), QStringLiteral("步"), total);
    int done = 0;
    bool stopped = false;
    const auto stepDone = [&] {
        if (run && !run->advance(++done))
            throw UpgradeStopped{};
    };
    const StatementTicks ticks(run ? rawHandle() : nullptr, [&] {
        stopped = stopped || !run->stillAt(done);
        return !stopped;
    });
    const QString stoppedText = QStringLiteral("数据库文件的升级已停止，文件没有改动。");
    try {
        transaction([&] {
            schema::upgrade(*this, stepDone);
            changelog::upgrade(*this);
            presence::upgrade(*this);
        });
    } catch (const UpgradeStopped&) {
        throw DbError(stoppedText);
    } catch (const DbError&) {
        if (stopped)
            throw DbError(stoppedText);
        throw;
    }
    // The statistics only steer the planner: gathered once the upgrade is
    // committed, their failures passed over (a damaged index must not keep the
    // file from opening: the reads that meet the damage report it), and a stop
    // while they are gathered (the last steps) only leaves the rest of them out.
    try {
        statistics::gatherIfMissing(*this, stepDone);
    } catch (const UpgradeStopped&) {
    }
}

namespace {

// "host:port" as the operator knows the server.
QString serverName(const ConnectionSettings& where) {
    return QStringLiteral("%1:%2")
        .arg(where.host.isEmpty() ? QStringLiteral("localhost") : where.host)
        .arg(where.port);
}

// A value of a libpq connection option, quoted as the connection string wants it.
QString optionValue(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

std::unique_ptr<Database> Database::connectServer(const ConnectionSettings& where) {
    const QString name = nextConnectionName();
    std::unique_ptr<Database> result(
        new Database(QStringLiteral("%1@%2").arg(where.database, serverName(where)), name));
    result->m_engine = Engine::PostgreSQL;
    result->m_settings = where;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1：缺少 PostgreSQL 驱动"
                                     "（libqt6sql6-psql）。")
                          .arg(serverName(where)));
    db.setHostName(where.host);
    db.setPort(where.port);
    db.setDatabaseName(where.database);
    db.setUserName(where.user);
    // No password here: libpq reads it from the password file or the service file.
    QStringList options{QStringLiteral("connect_timeout=10"),
                        QStringLiteral("application_name=qinghe")};
    for (const auto& [option, value] : {std::pair{QStringLiteral("service"), where.service},
                                        std::pair{QStringLiteral("passfile"), where.passFile}}) {
        if (value.isEmpty())
            continue;
        // The driver splits its options at semicolons.
        if (value.contains(QLatin1Char(';')))
            throw DbError(QStringLiteral("无法连接数据库服务器 %1：%2 中不能有分号。")
                              .arg(serverName(where), option));
        options << option + QLatin1Char('=') + optionValue(value);
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return result;
}

void Database::openServer() {
    QSqlDatabase db = connection();
    if (!db.open()) {
        const QSqlError error = db.lastError();
        QString text = error.databaseText().trimmed();
        if (text.isEmpty())
            text = error.text().trimmed();
        throw DbError(QStringLiteral("无法连接数据库服务器 %1（数据库 %2，用户 %3）。"
                                     "请检查连接设置、网络和服务器是否运行。\n（%4）")
                          .arg(serverName(m_settings), m_settings.database, m_settings.user, text));
    }
    try {
        // Notices ("… does not exist, skipping") are not for the operator.
        exec(QStringLiteral("SET client_min_messages = warning"));
        // Statements are prepared once and run many times with other values (the
        // lists' LIMIT and OFFSET, a department, a name part); a plan made for no
        // values in particular can walk a whole table where these values need a
        // few index entries, so each run is planned for its values.
        exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    } catch (...) {
        db.close();
        throw;
    }
}

std::unique_ptr<Database> Database::open(const QString& path) {
    return connect(path, false);
}

std::unique_ptr<Database> Database::open(const ConnectionSettings& where) {
    if (!where.isServer())
        return open(where.file);
    std::unique_ptr<Database> result = connectServer(where);
    result->connectChecked();
    return result;
}

void Database::create(const ConnectionSettings& where, const QString& adminPassword) {
    if (!where.isServer()) {
        create(where.file, adminPassword);
        return;
    }
    fillNew(*openEmpty(where), adminPassword);
}

std::unique_ptr<Database> Database::openEmpty(const ConnectionSettings& where) {
    if (!where.isServer())
        throw DbError(QStringLiteral("只能在数据库服务器上新建空数据库的数据表"));
    std::unique_ptr<Database> created = connectServer(where);
    created->openServer();
    const QVariant present =
        created->scalar(QStringLiteral("SELECT count(*) FROM (%1) AS t")
                            .arg(dialect::tableNamesQuery(Engine::PostgreSQL)));
    if (present.toLongLong() > 0)
        throw DbError(QStringLiteral("数据库 %1 中已有数据表，没有改动。"
                                     "新的数据库只能建在空的数据库中。")
                          .arg(created->path()));
    return created;
}

void Database::fillNew(Database& created, const QString& adminPassword) {
    created.transaction([&] {
        for (const QString& sql : schema::createStatements(created.engine()))
            created.exec(sql);
        schema::ensureIndexes(created);
        created.exec(QStringLiteral("INSERT INTO systemSet (systemname, CorpName, "
                                    "Employee_number, EndEmployee_id, show_outemployee, "
                                    "show_login, autoset) VALUES (?, ?, 6, 0, 0, 0, 0)"),
                     {QStringLiteral("青禾人事档案系统"), QStringLiteral("某某单位")});
        const QString hash = adminPassword.isEmpty() ? QString() : password::hash(adminPassword);
        created.exec(QStringLiteral("INSERT INTO TabUser (User_Name, User_PassWord, "
                                    "user_leave, User_FieldList, User_Fieldsql) "
                                    "VALUES ('admin', ?, '1', '', '')"),
                     {hash});
    });
}

std::unique_ptr<Database> Database::openReadOnly(const QString& path) {
    return connect(path, true);
}

void Database::close() {
    m_cached.clear();
    QSqlDatabase db = connection();
    if (db.isOpen() && !m_readOnly)
        statistics::optimizeBeforeClose(*this);
    if (db.isOpen())
        db.close();
}

void Database::reopen() {
    close();
    connectChecked();
}

void Database::create(const QString& path, const QString& adminPassword) {
    fillNew(*createEmpty(path), adminPassword);
}

std::unique_ptr<Database> Database::createEmpty(const QString& path) {
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件已存在：%1").arg(path));
    {
        // Readable by its owner only: the file holds ID-card numbers, bank accounts
        // and password hashes. SQLite gives its journal the mode of the database.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFile::ReadOwner | QFile::WriteOwner))
            throw DbError(QStringLiteral("无法创建文件：%1（%2）").arg(path, file.errorString()));
    }
    const QString name = nextConnectionName();
    std::unique_ptr<Database> created(new Database(path, name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An absolute path never reads as an SQLite URI: "file:x?mode=memory" is
        // a file of that name, not an in-memory database.
        db.setDatabaseName(QFileInfo(path).absoluteFilePath());
        if (!db.open())
            throw DbError(errorText(db.lastError()));
    }
    created->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    for (const QString& sql : dialect::connectionSettings(Engine::SQLite))
        created->exec(sql);
    return created;
}

QString Database::errorText(const QSqlError& e) {
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    // A server's codes are five-character SQLSTATEs; SQLite's have at most four digits.
    // A lost server connection comes without a code.
    if (e.nativeErrorCode().size() == 5 ||
        text.contains(QLatin1String("server closed the connection")) ||
        text.contains(QLatin1String("no connection to the server")))
        return serverErrorText(e.nativeErrorCode(), text.trimmed());
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric);
    return explained(numeric ? code : 0, text.trimmed());
}

QString Database::serverErrorText(const QString& sqlState, const QString& text) {
    QString why;
    const QString lower = text.toLower();
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")) ||
        lower.contains(QLatin1String("server closed the connection")) ||
        lower.contains(QLatin1String("no connection to the server")))
        why = QStringLiteral("与数据库服务器的连接中断，操作没有完成。请检查网络和服务器后再试。");
    else if (sqlState.startsWith(QLatin1String("53")))
        why = QStringLiteral("数据库服务器磁盘已满或资源不足，修改没有保存。请通知服务器管理员。");
    else if (sqlState == QLatin1String("42501"))
        why = QStringLiteral("数据库用户没有这项操作的权限，修改没有保存。请通知服务器管理员。");
    else if (sqlState == QLatin1String("25006"))
        why = QStringLiteral("数据库服务器只允许读取，修改没有保存。");
    else if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01") ||
             sqlState == QLatin1String("40001"))
        why = QStringLiteral("数据正被另一位用户修改（已锁定），操作没有完成。请稍后再试。");
    else if (sqlState.startsWith(QLatin1String("XX")))
        why = QStringLiteral("数据库服务器上的数据已损坏。请通知服务器管理员从备份恢复。");
    else
        return text;
    return why + QStringLiteral("\n（") + text + QStringLiteral("）");
}

bool Database::isLocked(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    if (state.size() == 5)
        return state == QLatin1String("55P03") || state == QLatin1String("40P01");
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const int primary = knownCode(numeric ? code : 0, error.databaseText() + error.text());
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

int Database::knownCode(int sqliteCode, const QString& text) {
    // Some failures reach us without their code (a failed COMMIT): SQLite's fixed
    // texts for the same causes identify them.
    int code = sqliteCode & 0xff;
    if (code == 0 || code == SQLITE_ERROR) {
        static const std::pair<const char*, int> texts[] = {
            {"attempt to write a readonly database", SQLITE_READONLY},
            {"database or disk is full", SQLITE_FULL},
            {"database is locked", SQLITE_BUSY},
            {"database table is locked", SQLITE_LOCKED},
            {"database disk image is malformed", SQLITE_CORRUPT},
            {"file is not a database", SQLITE_NOTADB},
            {"unable to open database file", SQLITE_CANTOPEN},
            {"disk I/O error", SQLITE_IOERR},
        };
        for (const auto& [known, codeOfText] : texts)
            if (text.contains(QLatin1String(known), Qt::CaseInsensitive))
                code = codeOfText;
    }
    return code;
}

QString Database::explained(int sqliteCode, const QString& text) {
    // Another program put a new file in the database's place (a restore): this
    // connection still has the old one open, which can no longer be written.
    if (sqliteCode == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("数据库文件已被替换（可能有人还原了备份），本程序打开的仍是原来的"
                              "文件，修改没有保存。请关闭程序后重新启动。\n（") +
               text + QStringLiteral("）");
    QString why;
    switch (knownCode(sqliteCode, text)) {
    case SQLITE_READONLY:
        why = QStringLiteral("数据库文件是只读的，或它所在的文件夹不允许写入，修改没有保存。"
                             "请检查文件和文件夹的写入权限。");
        break;
    case SQLITE_FULL:
        why = QStringLiteral("磁盘已满，修改没有保存。请腾出磁盘空间后再试。");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        why = QStringLiteral("数据库文件正被另一个程序使用（已锁定）。"
                             "请关闭同时打开它的程序，稍后再试。");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        why = QStringLiteral("数据库文件已损坏，读出的数据不完整。请从备份恢复数据库。");
        break;
    case SQLITE_CANTOPEN:
        why = QStringLiteral("无法打开数据库文件或它的临时文件。"
                             "请检查文件是否存在，所在文件夹是否允许写入。");
        break;
    case SQLITE_IOERR:
        why = QStringLiteral("读写数据库文件时磁盘出错。");
        break;
    default:
        return text;
    }
    return why + QStringLiteral("\n（") + text + QStringLiteral("）");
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
    if (m_engine == Engine::PostgreSQL && params.isEmpty()) {
        // Sent as it is: the server prepares only queries and data changes, not
        // definitions, SET or transaction control.
        QSqlQuery q(connection());
        if (!q.exec(sql))
            fail(q.lastError());
        return q;
    }
    QSqlQuery q = prepare(sql);
    for (const QVariant& p : params) {
        // The server's text cannot hold the character U+0000 (and the driver would
        // cut the statement there): say so rather than report a garbled statement.
        if (m_engine == Engine::PostgreSQL && p.typeId() == QMetaType::QString &&
            p.toString().contains(QChar(0)))
            throw DbError(
                QStringLiteral("文本中有空字符（U+0000），数据库服务器不能保存这样的文本。"));
        q.addBindValue(p);
    }
    if (!q.exec())
        fail(q.lastError());
    return q;
}

QSqlQuery Database::prepare(const QString& sql) const {
    QSqlQuery q(connection());
    // On a server the driver reads a forward-only result row by row, and drops the
    // rest of it when the next statement runs: the loops that run statements while
    // they read rows need the whole result (streamed reads use a cursor instead).
    q.setForwardOnly(m_engine == Engine::SQLite);
    if (!q.prepare(sql))
        fail(q.lastError());
    return q;
}

QSqlQuery& Database::cached(const QString& sql) const {
    const auto found = m_cached.find(sql);
    if (found != m_cached.end())
        return found->second;
    return m_cached.emplace(sql, prepare(sql)).first->second;
}

qint64 Database::insert(const QString& sql, const QVariantList& params, const QString& key) const {
    if (m_engine == Engine::SQLite)
        return exec(sql, params).lastInsertId().toLongLong();
    QSqlQuery q = exec(sql + dialect::returningKey(m_engine, key), params);
    if (!nextRow(q))
        throw DbError(QStringLiteral("新记录没有返回编号"));
    return q.value(0).toLongLong();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
    QSqlQuery q = exec(sql, params);
    if (nextRow(q))
        return q.value(0);
    return {};
}

void Database::transaction(const std::function<void()>& work) {
    tryTransaction([&] {
        work();
        return true;
    });
}

bool Database::tryTransaction(const std::function<bool()>& work) {
    if (m_transactionDepth > 0 || m_engine == Engine::SQLite)
        return runTransaction(work);
    // On a server, a transaction ended by a serialization failure or a deadlock with
    // another clerk's (SQLSTATE 40001, 40P01) is undone and runs once more; the
    // second failure is reported.
    try {
        return runTransaction(work);
    } catch (const RetryableFailure&) {
    }
    try {
        return runTransaction(work);
    } catch (const RetryableFailure& e) {
        if (Prompts::installed())
            Prompts::current().message(
                QStringLiteral("其他用户正在同时修改同样的数据，"
                               "重试一次仍未完成，修改没有保存。请稍后再试。"));
        throw DbError(e.text());
    }
}

bool Database::runTransaction(const std::function<bool()>& work) {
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
    // Waits while another copy's whole-database work holds the database. On a file
    // before the write lock is taken: waiting with SQLite's write lock held would
    // keep the holder from writing. On a server the gate is a lock of the
    // transaction itself, taken once it has begun.
    const bool gated = !m_readOnly && !m_heldWhole;
    std::optional<presence::WriteGate> gate;
    if (m_engine == Engine::SQLite && !m_readOnly) {
        if (gated)
            gate.emplace(*this);
        // The write lock is taken at the start: a transaction that read first and
        // then met another copy's write would fail at once (SQLite cannot wait
        // there without a deadlock), whereas BEGIN IMMEDIATE waits for the busy
        // timeout and then fails before anything is written.
        // Prepared once for the connection, as COMMIT below: every save runs both.
        QSqlQuery& begin = cached(QStringLiteral("BEGIN IMMEDIATE"));
        if (!begin.exec())
            fail(begin.lastError());
        begin.finish();
    } else if (!db.transaction()) {
        fail(db.lastError());
    }
    m_transactionDepth = 1;
    bool whole = false;
    try {
        if (gated && !gate)
            gate.emplace(*this);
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
    if (m_engine == Engine::SQLite && !m_readOnly) {
        QSqlQuery& commit = cached(QStringLiteral("COMMIT"));
        const bool committed = commit.exec();
        const QSqlError error = commit.lastError();
        commit.finish();
        if (!committed) {
            db.rollback();
            fail(error);
        }
    } else if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(error);
    }
    return true;
}

} // namespace store
