#include "store/DatabaseFile.h"

#include "store/ChangeLog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/Tables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

constexpr qint64 kBlockSize = 8 << 20;

// What mkstemp puts in place of "XXXXXX" in the new file's name.
const QRegularExpression kTempSuffix(QStringLiteral("^[A-Za-z0-9]{6}$"));

FileStepObserver& observer() {
    static FileStepObserver instance;
    return instance;
}

// The steps that put a file in place, each seen by the observer as it is taken.
int syncFile(int fd, FileStep step) {
    if (observer())
        observer()(step);
    return ::fsync(fd);
}

int renameFile(const QByteArray& from, const QByteArray& to) {
    if (observer())
        observer()(FileStep::Rename);
    return ::rename(from.constData(), to.constData());
}

DbError systemError(const QString& what, const QString& path) {
    return DbError(QStringLiteral("%1：%2（%3）")
                       .arg(what, QDir::toNativeSeparators(path),
                            QString::fromLocal8Bit(std::strerror(errno))));
}

// The source file for reading. Closing any descriptor of a file drops every lock
// this process holds on it, the connection's shared lock included: so it is opened
// before the read transaction begins and closed only after it has ended.
class SourceFile {
public:
    explicit SourceFile(const QString& path) : m_path(path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw systemError(QStringLiteral("无法读取文件"), path);
    }
    ~SourceFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    int fd() const { return m_fd; }
    QString path() const { return m_path; }
    qint64 size() const {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            throw systemError(QStringLiteral("无法读取文件"), m_path);
        return st.st_size;
    }

private:
    QString m_path;
    int m_fd = -1;
};

// A new file beside the target, owner-only, removed again unless committed. It is
// locked while it is written, so that removeLeftoverCopies() in another copy of the
// program leaves it alone; the lock goes with the process, so a killed copy's file
// is free to remove.
class TargetFile {
public:
    explicit TargetFile(const QString& target)
        : m_target(QFileInfo(target).absoluteFilePath()),
          m_temp(QFile::encodeName(m_target + QStringLiteral(".XXXXXX"))) {
        // mkstemp creates the file with mode 0600.
        m_fd = ::mkstemp(m_temp.data());
        if (m_fd < 0)
            throw systemError(QStringLiteral("无法创建文件"), m_target);
        ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    ~TargetFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_temp.constData());
    }
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Copies size bytes of in into the new file, in blocks, reporting after each;
    // false when progress asked to stop. The kernel copies between the files where
    // it can; plain reads and writes serve where it cannot.
    bool copyFrom(const SourceFile& in, qint64 size, const CopyProgress& progress) {
        qint64 done = 0;
        if (progress && !progress(0, size))
            return false;
        bool inKernel = true;
        QByteArray buffer;
        while (done < size) {
            const qint64 want = qMin(size - done, kBlockSize);
            qint64 n = 0;
            if (inKernel) {
                loff_t from = done;
                n = ::copy_file_range(in.fd(), &from, m_fd, nullptr, size_t(want), 0);
                if (n < 0 && done == 0 &&
                    (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                    inKernel = false;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw systemError(QStringLiteral("写入文件失败"), m_target);
            } else {
                if (buffer.isEmpty())
                    buffer.resize(int(qMin(size, kBlockSize)));
                n = ::pread(in.fd(), buffer.data(), size_t(want), done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    throw systemError(QStringLiteral("读取文件失败"), in.path());
                write(buffer.constData(), n);
            }
            if (n == 0)
                throw DbError(QStringLiteral("文件读取不完整：%1").arg(in.path()));
            // Start writing the block to disk now, so that the sync at the end has
            // little left to wait for.
            ::sync_file_range(m_fd, done, n, SYNC_FILE_RANGE_WRITE);
            done += n;
            if (progress && !progress(done, size))
                return false;
        }
        return true;
    }

    void write(const char* data, qint64 size) {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw systemError(QStringLiteral("写入文件失败"), m_target);
            data += n;
            size -= n;
        }
    }

    // The new file's name until commit() renames it.
    QString tempPath() const { return QFile::decodeName(m_temp); }

    // Syncs the new file, puts it in the target's place and syncs the folder, so
    // that after a crash either the old or the new file is there, whole. The file is
    // closed (and its lock let go) only once it has its final name.
    void commit() {
        if (syncFile(m_fd, FileStep::SyncFile) != 0)
            throw systemError(QStringLiteral("写入文件失败"), m_target);
        if (renameFile(m_temp, QFile::encodeName(m_target)) != 0)
            throw systemError(QStringLiteral("无法替换文件"), m_target);
        m_committed = true;
        // The data is on disk already: nothing closing could report changes that.
        ::close(m_fd);
        m_fd = -1;
        const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                               O_RDONLY | O_CLOEXEC);
        if (dir >= 0) {
            syncFile(dir, FileStep::SyncFolder);
            ::close(dir);
        }
    }

private:
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_committed = false;
};

// Copies the file of source to target while holding a read transaction on source, so
// that no writer can change the file meanwhile. False when stopped: the new file is
// removed again. beforeRename (when given) works on the finished copy before it replaces
// target; the copy stays open and locked meanwhile (its flock is not the database's lock).
bool copyDatabaseFile(Database& source, const QString& target, const CopyProgress& progress,
                      const std::function<void(const QString& copy)>& beforeRename = {}) {
    // What an earlier copy in either direction left behind goes first.
    removeLeftoverCopies(source.path());
    removeLeftoverCopies(target);
    SourceFile in(source.path());
    TargetFile out(target);
    bool complete = false;
    source.transaction([&] {
        // The first read takes the shared lock; it is held until the transaction ends.
        source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        complete = out.copyFrom(in, in.size(), progress);
    });
    if (complete) {
        if (beforeRename)
            beforeRename(out.tempPath());
        out.commit();
    }
    return complete;
}

// What one of libpq's programs did: stopped by the progress, or its exit code, the
// lines it wrote to standard error that were not progress, and its standard output.
struct ToolRun {
    bool stopped = false;
    int exitCode = 0;
    QStringList errors;
    QByteArray output;
};

// Runs pg_dump or pg_restore with an argument list (no shell), the connection in its
// environment and its messages in English, so that its progress lines can be read.
// Every line it writes to standard error goes to onLine; false from onLine ends the
// program at once.
ToolRun runTool(const QString& program, const QStringList& arguments,
                const ConnectionSettings& where,
                const std::function<bool(const QString& line)>& onLine = {}) {
    QProcessEnvironment env = libpqEnvironment(where);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw DbError(
            QStringLiteral("无法运行 %1（%2）。请安装 PostgreSQL 客户端（postgresql-client）。")
                .arg(program, process.errorString()));
    ToolRun run;
    QByteArray pending;
    const auto readLines = [&] {
        pending += process.readAllStandardError();
        for (qsizetype end; !run.stopped && (end = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line.contains(QLatin1String("error:")) ||
                line.contains(QLatin1String("warning:")) ||
                line.contains(QLatin1String("FATAL:")) || line.contains(QLatin1String("ERROR:")))
                run.errors << line;
            if (onLine && !onLine(line))
                run.stopped = true;
        }
    };
    while (process.state() != QProcess::NotRunning && !run.stopped) {
        process.waitForReadyRead(100);
        readLines();
    }
    if (run.stopped) {
        process.kill();
        process.waitForFinished(-1);
        return run;
    }
    pending += '\n';
    readLines();
    if (!pending.trimmed().isEmpty() && run.errors.isEmpty())
        run.errors << QString::fromUtf8(pending).trimmed();
    run.output = process.readAllStandardOutput();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString toolFailure(const QString& what, const ToolRun& run) {
    return QStringLiteral("%1\n（%2）").arg(what, run.errors.join(QLatin1Char('\n')));
}

void checkUsable(const ConnectionSettings& where) {
    const QString problem = connectionProblem(where);
    if (!problem.isEmpty())
        throw DbError(problem);
}

} // namespace

int removeLeftoverCopies(const QString& target) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    int removed = 0;
    const QStringList names =
        folder.entryList({prefix + QLatin1Char('*')},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !kTempSuffix.match(name.mid(prefix.size())).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat seen {};
        if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode) ||
            seen.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Still the file looked at, and no running copy is writing it.
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
            opened.st_ino == seen.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void setFileStepObserver(FileStepObserver o) {
    observer() = std::move(o);
}

bool backupDatabase(Database& db, const QString& target, const CopyProgress& progress) {
    return copyDatabaseFile(db, target, progress);
}

namespace {

// The restore's own row after the chain the backup brought.
void logRestore(Database& restored, const QString& backup) {
    const qint64 employees =
        restored.scalar(QStringLiteral("SELECT count(*) FROM employee")).toLongLong();
    changelog::appendSummary(restored, changelog::Restored, QString(),
                             QStringLiteral("从备份 %1 还原，职工 %2 人")
                                 .arg(QFileInfo(backup).fileName())
                                 .arg(employees));
}

} // namespace

bool restoreDatabase(const QString& backup, const QString& target, const CopyProgress& progress) {
    // Opening reads the table descriptions; the database compares its recorded size
    // with the file's then, so a file cut short fails here too.
    std::unique_ptr<Database> source = Database::openReadOnly(backup);
    // The restored file gets its own log row after the chain it brings, before it
    // replaces the database: without the row there is no restore either.
    return copyDatabaseFile(*source, target, progress, [&](const QString& copy) {
        std::unique_ptr<Database> restored = Database::open(copy);
        logRestore(*restored, backup);
    });
}

int serverBackupTables(const QString& backup) {
    const QString path = QFileInfo(backup).absoluteFilePath();
    const QString wrong =
        QStringLiteral("%1 不是本程序数据库服务器的备份文件").arg(QDir::toNativeSeparators(backup));
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("备份文件不存在：%1").arg(QDir::toNativeSeparators(backup)));
    // Reading the archive's table of contents changes nothing anywhere.
    const ToolRun run = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path},
                                ConnectionSettings{});
    if (run.exitCode != 0)
        throw DbError(toolFailure(wrong, run));
    static const QRegularExpression data(
        QStringLiteral("^\\d+; \\d+ \\d+ TABLE DATA \\S+ (\\S+) "));
    QSet<QString> present;
    int count = 0;
    for (const QByteArray& line : run.output.split('\n')) {
        const QRegularExpressionMatch m = data.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            present.insert(m.captured(1).toLower());
            ++count;
        }
    }
    QStringList missing;
    for (const Table* t : tables::all())
        if (!t->addedLater && !present.contains(t->name.toLower()))
            missing << t->name;
    if (!missing.isEmpty())
        throw DbError(QStringLiteral("%1（缺少数据表：%2）").arg(wrong, missing.join(", ")));
    return count;
}

bool backupServerDatabase(const ConnectionSettings& where, const QString& target,
                          const CopyProgress& progress) {
    checkUsable(where);
    removeLeftoverCopies(target);
    TargetFile out(target);
    // pg_dump says which table it dumps, not how many there are: the tables described
    // are the estimate, raised should the server hold more.
    qint64 total = tables::all().size();
    qint64 done = 0;
    if (progress && !progress(0, total))
        return false;
    // pg_dump writes the file we created (owner-only, locked) by its name.
    const ToolRun run =
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                 QStringLiteral("--verbose"), QStringLiteral("--file"), out.tempPath()},
                where, [&](const QString& line) {
                    if (!line.contains(QLatin1String("dumping contents of table")))
                        return true;
                    total = qMax(total, ++done);
                    return !progress || progress(done, total);
                });
    if (run.stopped)
        return false;
    if (run.exitCode != 0)
        throw DbError(toolFailure(QStringLiteral("备份数据库服务器失败"), run));
    // Only a backup that reads back whole replaces the last one.
    serverBackupTables(out.tempPath());
    out.commit();
    // Done: a stop asked for now comes too late to matter.
    if (progress)
        progress(done, done);
    return true;
}

bool restoreServerDatabase(const QString& backup, const ConnectionSettings& where,
                           const CopyProgress& progress, QString* logFailure) {
    checkUsable(where);
    const qint64 total = serverBackupTables(backup);
    qint64 done = 0;
    if (progress && !progress(0, total))
        return false;
    // --dbname gets the connection as a quoted connection string: a database name is
    // then always a name, whatever it holds.
    const ToolRun run = runTool(
        QStringLiteral("pg_restore"),
        {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
         QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
         QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
         QStringLiteral("--no-password"), QStringLiteral("--verbose"), QStringLiteral("--dbname"),
         libpqConnectionString(where), QFileInfo(backup).absoluteFilePath()},
        where, [&](const QString& line) {
            if (!line.contains(QLatin1String("processing data for table")))
                return true;
            done = qMin(done + 1, total);
            return !progress || progress(done, total);
        });
    if (run.stopped)
        return false;
    if (run.exitCode != 0)
        throw DbError(toolFailure(QStringLiteral("还原数据库服务器失败"), run));
    // pg_restore commits on its own connection: the log row follows in a transaction of
    // its own, and its failure does not undo a restore that has happened.
    try {
        std::unique_ptr<Database> restored = Database::open(where);
        logRestore(*restored, backup);
    } catch (const DbError& e) {
        if (logFailure)
            *logFailure = e.text();
    }
    if (progress)
        progress(total, total);
    return true;
}

} // namespace store
