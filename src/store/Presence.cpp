#include "store/Presence.h"

#include "common/Clock.h"
#include "common/Progress.h"
#include "store/ChangeWatch.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace store::presence {

namespace {

// The advisory lock of whole-database work on a server ("QINGHE" and 1); advisory
// locks belong to one database, so other databases of the server are not held.
constexpr qint64 HoldKey = 0x51494E4748450001;

// How many holds this copy has (see heldByThisCopy).
std::atomic<int> g_holds{0};
// How long whole-database work waits for writes of other copies under way to end.
constexpr int HoldWaitMs = 3000;
// How often a waiting write looks whether the hold was given back.
constexpr int PollMs = 100;

const QString BusyText =
    QStringLiteral("另一位用户正在维护整个数据库（重新编号、初始化或还原），请稍后再试。");

bool onServer(const Database& db) {
    return db.engine() == Engine::PostgreSQL;
}

// A backend's start in microseconds since 1970: the same text whatever the time zone
// of the session that reads it.
const QString BackendStart =
    QStringLiteral("(extract(epoch FROM a.backend_start) * 1000000)::bigint::text");

// A lock of the whole file (l_len 0) on an open file description: locks of two
// descriptions conflict even within one process, so two connections of a test
// behave as two programs.
bool lockFile(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether some open file description holds a write lock on the file: its copy lives.
bool lockHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QString holdPath(const Database& db) {
    return lockFolder(db.path()) + QStringLiteral("/hold.lock");
}

// The lock file of an entry; empty for a token that is no name we gave.
QString copyLockPath(const Database& db, const QString& token) {
    static const QRegularExpression plain(QStringLiteral("^[0-9a-f-]{36}$"));
    if (!plain.match(token).hasMatch())
        return {};
    return lockFolder(db.path()) + QLatin1Char('/') + token + QStringLiteral(".lock");
}

struct Entry {
    Copy copy;
    QString token;
    bool live = false;
};

// Every entry with whether its copy lives.
QList<Entry> entries(const Database& db) {
    const Table& t = tables::runningCopy();
    QList<Entry> result;
    if (onServer(db)) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT c.copy_id, c.copy_user, c.copy_computer, c.copy_since, "
                                   "c.copy_token, EXISTS (SELECT 1 FROM pg_stat_activity a "
                                   "WHERE a.pid = c.copy_process AND %1 = c.copy_token) "
                                   "FROM %2 c ORDER BY c.copy_id")
                        .arg(BackendStart, t.name));
        while (nextRow(q))
            result << Entry{{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString()},
                            q.value(4).toString(),
                            q.value(5).toBool()};
        return result;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT copy_id, copy_user, copy_computer, copy_since, "
                                         "copy_token FROM %1 ORDER BY copy_id")
                              .arg(t.name));
    while (nextRow(q)) {
        Entry e{{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                 q.value(3).toString()},
                q.value(4).toString(),
                false};
        const QString lock = copyLockPath(db, e.token);
        e.live = !lock.isEmpty() && lockHeld(lock);
        result << e;
    }
    return result;
}

QList<Copy> othersThan(const Database& db, const Registration* own) {
    QList<Copy> others;
    for (const Copy& c : liveCopies(db))
        if (!own || c.id != own->id())
            others << c;
    return others;
}

} // namespace

QString lockFolder(const QString& databaseFile) {
    const QFileInfo file(databaseFile);
    const QString canonical = file.canonicalFilePath();
    return (canonical.isEmpty() ? file.absoluteFilePath() : canonical) + QStringLiteral("-running");
}

void upgrade(const Database& db) {
    const Table& t = tables::runningCopy();
    bool present = false;
    QSqlQuery names = db.exec(dialect::tableNamesQuery(db.engine()));
    while (nextRow(names))
        present = present || names.value(0).toString().compare(t.name, Qt::CaseInsensitive) == 0;
    if (!present)
        db.exec(t.createStatement(db.engine()));
    if (!onServer(db))
        return;
    // Every write of the store logs its rows: one notice per committed transaction
    // that logged anything (the server sends a notice once per transaction and
    // channel), delivered to the other copies' ChangeWatch.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = "
                                 "'qinghe_changelog_notify'"))
            .toInt() > 0)
        return;
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION qinghe_notify_change() RETURNS trigger "
                           "LANGUAGE plpgsql AS $body$ BEGIN PERFORM pg_notify('%1', ''); "
                           "RETURN NULL; END $body$")
                .arg(ChangeWatch::Channel));
    db.exec(QStringLiteral("CREATE TRIGGER qinghe_changelog_notify AFTER INSERT ON %1 "
                           "FOR EACH STATEMENT EXECUTE FUNCTION qinghe_notify_change()")
                .arg(tables::changeLog().name));
}

QList<Copy> liveCopies(const Database& db) {
    QList<Copy> result;
    for (const Entry& e : entries(db))
        if (e.live)
            result << e.copy;
    return result;
}

QString othersText(const QList<Copy>& others) {
    QStringList names;
    for (const Copy& c : others)
        names << QStringLiteral("%1（%2）").arg(c.user, c.computer);
    return QStringLiteral("还有 %1 位用户在使用数据库：%2，请他们退出后再试。")
        .arg(others.size())
        .arg(names.join(QStringLiteral("、")));
}

// ---- the entry of this copy ----

Registration::Registration(Database& db, const QString& user) : m_db(db), m_user(user) {
    enter();
}

Registration::~Registration() {
    try {
        if (m_id > 0)
            m_db.exec(
                QStringLiteral("DELETE FROM %1 WHERE copy_id = ?").arg(tables::runningCopy().name),
                {m_id});
    } catch (...) {
        // The connection may be gone (a failed reconnection): the entry then reads as
        // a dead copy's, which the next copy to register removes.
    }
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

void Registration::renew() {
    const auto [process, token] = identity();
    try {
        // The same database and connection as before (a restore that changed
        // nothing): the entry stands, and the file is not written.
        if (m_id > 0 && m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE copy_id = ? AND "
                                                   "copy_process = ? AND copy_token = ?")
                                        .arg(tables::runningCopy().name),
                                    {m_id, process, token})
                                .toInt() == 1)
            return;
        if (m_id > 0)
            m_db.exec(
                QStringLiteral("DELETE FROM %1 WHERE copy_id = ?").arg(tables::runningCopy().name),
                {m_id});
    } catch (const DbError&) {
        // A restored database may lack our entry and anything like it.
    }
    m_id = 0;
    enter();
}

std::pair<QVariant, QString> Registration::identity() {
    if (onServer(m_db)) {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT a.pid, %1 FROM pg_stat_activity a "
                                               "WHERE a.pid = pg_backend_pid()")
                                    .arg(BackendStart));
        if (!nextRow(q))
            throw DbError(QStringLiteral("数据库服务器没有列出本程序的连接，无法登记。"));
        return {q.value(0), q.value(1).toString()};
    }
    if (m_lockFd < 0) {
        // The lock lives as long as this process: the system lets go of it when
        // the process ends in any way, which is how the others know it is gone.
        const QString folder = lockFolder(m_db.path());
        QDir().mkpath(folder);
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || !lockFile(fd, F_WRLCK)) {
            if (fd >= 0)
                ::close(fd);
            throw DbError(QStringLiteral("无法在 %1 中登记本程序（%2）。")
                              .arg(folder, QString::fromLocal8Bit(strerror(errno))));
        }
        m_lockFd = fd;
        m_lockPath = path;
    }
    return {qint64(QCoreApplication::applicationPid()), QFileInfo(m_lockPath).completeBaseName()};
}

void Registration::enter() {
    const auto [process, token] = identity();
    const Table& t = tables::runningCopy();
    m_db.transaction([&] {
        // The entries of copies that died go first, with their lock files.
        for (const Entry& e : entries(m_db)) {
            if (e.live)
                continue;
            m_db.exec(QStringLiteral("DELETE FROM %1 WHERE copy_id = ?").arg(t.name), {e.copy.id});
            const QString lock = onServer(m_db) ? QString() : copyLockPath(m_db, e.token);
            if (!lock.isEmpty())
                ::unlink(QFile::encodeName(lock).constData());
        }
        m_id = m_db.insert(QStringLiteral("INSERT INTO %1 (copy_user, copy_computer, copy_since, "
                                          "copy_process, copy_token) VALUES (?, ?, ?, ?, ?)")
                               .arg(t.name),
                           {m_user, QSysInfo::machineHostName(),
                            Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), process,
                            token},
                           t.key);
    });
}

// ---- whole-database work ----

WholeHold::WholeHold(Database& db, const Registration* own) : m_db(db) {
    QList<Copy> others = othersThan(db, own);
    if (!others.isEmpty())
        throw Refused(othersText(others));
    // Writes of other copies under way end within moments; whole-database work of
    // another copy does not, and the database stays theirs.
    QElapsedTimer waited;
    waited.start();
    bool taken = false;
    if (onServer(db)) {
        m_serverHold = Database::open(db.settings());
        while (!(taken = m_serverHold
                             ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {HoldKey})
                             .toBool()) &&
               waited.elapsed() < HoldWaitMs)
            QThread::msleep(50);
    } else {
        QDir().mkpath(lockFolder(db.path()));
        m_fd =
            ::open(QFile::encodeName(holdPath(db)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw DbError(QStringLiteral("无法建立文件 %1（%2）。")
                              .arg(holdPath(db), QString::fromLocal8Bit(strerror(errno))));
        while (!(taken = lockFile(m_fd, F_WRLCK)) && waited.elapsed() < HoldWaitMs)
            QThread::msleep(50);
    }
    // A copy may have registered meanwhile: it counts as well.
    if (taken)
        others = othersThan(db, own);
    if (!taken || !others.isEmpty()) {
        m_serverHold.reset();
        if (m_fd >= 0)
            ::close(m_fd);
        throw Refused(others.isEmpty() ? BusyText : othersText(others));
    }
    db.setHeldWhole(true);
    ++g_holds;
}

WholeHold::~WholeHold() {
    m_db.setHeldWhole(false);
    --g_holds;
    // Closing the connection or the file gives the lock back.
    m_serverHold.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

WriteGate::WriteGate(const Database& db) {
    std::optional<ProgressRun> waiting;
    QElapsedTimer waited;
    for (;;) {
        if (onServer(db)) {
            // Taken for the transaction: the server lets go of it at its end.
            // The key is the program's constant: sent as plain text, the statement is one
            // round trip, where a prepared one would take three.
            static const QString take =
                QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(%1)").arg(HoldKey);
            if (db.scalar(take).toBool())
                return;
        } else {
            if (m_fd < 0) {
                m_fd = ::open(QFile::encodeName(holdPath(db)).constData(), O_RDONLY | O_CLOEXEC);
                // No hold was ever taken on this database.
                if (m_fd < 0)
                    return;
            }
            // A file system without such locks cannot hold the database either.
            if (lockFile(m_fd, F_RDLCK) || (errno != EAGAIN && errno != EACCES))
                return;
        }
        if (!waiting) {
            waiting.emplace(QStringLiteral("另一位用户正在维护整个数据库（重新编号、初始化或"
                                           "还原），请稍候，完成后修改会继续保存……"),
                            QStringLiteral("秒"), 0);
            waited.start();
        }
        if (!waiting->stillAt(waited.elapsed() / 1000)) {
            if (m_fd >= 0)
                ::close(m_fd);
            throw DbError(QStringLiteral("另一位用户正在维护整个数据库，等待已取消，"
                                         "修改没有保存。"));
        }
        QThread::msleep(PollMs);
    }
}

WriteGate::~WriteGate() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool heldByThisCopy() {
    return g_holds.load() > 0;
}

} // namespace store::presence
