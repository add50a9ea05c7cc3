#include "store/DatabaseFile.h"

#include "store/Database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

constexpr qint64 kBlockSize = 4 << 20;

DbError systemError(const QString& what, const QString& path) {
    return DbError(QStringLiteral("%1：%2（%3）")
                       .arg(what, QDir::toNativeSeparators(path),
                            QString::fromLocal8Bit(std::strerror(errno))));
}

// The database file as the connection has it open. Reading through it keeps the
// connection's locks intact (a second descriptor of the file, once closed, would
// drop them).
sqlite3_file* databaseFile(const Database& db) {
    sqlite3_file* file = nullptr;
    sqlite3* handle = db.rawHandle();
    if (!handle ||
        sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        throw DbError(QStringLiteral("无法读取数据库文件：%1").arg(db.path()));
    return file;
}

qint64 fileSize(const Database& db, sqlite3_file* file) {
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw DbError(QStringLiteral("无法读取数据库文件：%1").arg(db.path()));
    return size;
}

// A new file beside the target, owner-only, removed again unless committed.
class TargetFile {
public:
    explicit TargetFile(const QString& target)
        : m_target(QFileInfo(target).absoluteFilePath()),
          m_temp(QFile::encodeName(m_target + QStringLiteral(".XXXXXX"))) {
        // mkstemp creates the file with mode 0600.
        m_fd = ::mkstemp(m_temp.data());
        if (m_fd < 0)
            throw systemError(QStringLiteral("无法创建文件"), m_target);
    }
    ~TargetFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlink(m_temp.constData());
    }
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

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

    // Syncs the new file, puts it in the target's place and syncs the folder, so
    // that after a crash either the old or the new file is there, whole.
    void commit() {
        if (::fsync(m_fd) != 0)
            throw systemError(QStringLiteral("写入文件失败"), m_target);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            throw systemError(QStringLiteral("写入文件失败"), m_target);
        if (::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0)
            throw systemError(QStringLiteral("无法替换文件"), m_target);
        m_committed = true;
        const int dir =
            ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    QString m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_committed = false;
};

// Copies the file of source to target while holding a read transaction on source.
void copyDatabaseFile(Database& source, const QString& target, const CopyProgress& progress) {
    source.transaction([&] {
        // The first read takes the shared lock; it is held until the transaction ends.
        source.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        sqlite3_file* file = databaseFile(source);
        const qint64 size = fileSize(source, file);

        TargetFile out(target);
        QByteArray buffer(int(qMin(size, kBlockSize)), Qt::Uninitialized);
        qint64 done = 0;
        if (progress)
            progress(0, size);
        while (done < size) {
            const int n = int(qMin(size - done, kBlockSize));
            if (file->pMethods->xRead(file, buffer.data(), n, done) != SQLITE_OK)
                throw DbError(QStringLiteral("读取数据库文件失败：%1").arg(source.path()));
            out.write(buffer.constData(), n);
            done += n;
            if (progress)
                progress(done, size);
        }
        out.commit();
    });
}

} // namespace

void backupDatabase(Database& db, const QString& target, const CopyProgress& progress) {
    copyDatabaseFile(db, target, progress);
}

void restoreDatabase(const QString& backup, const QString& target, const CopyProgress& progress) {
    // Opening reads the table descriptions; the database compares its recorded size
    // with the file's then, so a file cut short fails here too.
    std::unique_ptr<Database> source = Database::openReadOnly(backup);
    copyDatabaseFile(*source, target, progress);
}

} // namespace store
