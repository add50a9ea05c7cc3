#include "maintenance/SkinFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skins {

namespace {

// Pictures of a skin are small: arrows, check marks, button faces.
constexpr qint64 kMaxPicture = 4 << 20;
constexpr int kMaxPictures = 200;

// url( ... ), the argument quoted or not. Matched regardless of case, as anything
// the style sheet parser might take for a reference must be seen here.
const QRegularExpression kUrlStart(QStringLiteral("url\\s*\\("),
                                   QRegularExpression::CaseInsensitiveOption);
const QRegularExpression
    kUrl(QStringLiteral("url\\s*\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^()\"'\\s]*))"
                        "\\s*\\)"),
         QRegularExpression::CaseInsensitiveOption);

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The picture at reference, copied into pictureFolder under name; the copy's path, or
// empty when the reference is refused.
QString copyPicture(const QString& reference, const QString& skinFolder,
                    const QString& pictureFolder, const QString& name) {
    const QString folder = QFileInfo(skinFolder).canonicalFilePath();
    // Links are followed before the check: one inside the folder that leads out is
    // refused like a path that leads out.
    const QString picture =
        QFileInfo(QDir(skinFolder).absoluteFilePath(reference)).canonicalFilePath();
    if (folder.isEmpty() || picture.isEmpty() || !picture.startsWith(folder + QLatin1Char('/')))
        return {};
    const std::optional<QByteArray> bytes = readRegularFile(picture, kMaxPicture);
    if (!bytes)
        return {};
    const QImage image = QImage::fromData(*bytes);
    const QString copy = QDir(pictureFolder).filePath(name);
    if (image.isNull() || !image.save(copy, "PNG"))
        return {};
    return copy;
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (file.fd() < 0 || ::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > maxBytes)
        return std::nullopt;
    // Read up to one byte past the limit: a file that grew meanwhile is refused too.
    QByteArray bytes(qsizetype(maxBytes + 1), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return std::nullopt;
    bytes.truncate(qsizetype(got));
    return bytes;
}

QString resolvePictures(const QString& sheet, const QString& skinFolder,
                        const QString& pictureFolder, bool* ok) {
    *ok = false;
    QString out;
    qsizetype at = 0;
    int pictures = 0;
    qsizetype references = 0;
    QRegularExpressionMatchIterator it = kUrl.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++references;
        QString reference;
        for (int group = 1; group <= 3; ++group)
            if (m.capturedStart(group) >= 0)
                reference = m.captured(group).trimmed();
        QString target;
        if (reference.startsWith(QLatin1String(":/"))) {
            // The program's own resources never reach the file system.
            if (QFileInfo(reference).isFile())
                target = reference;
        } else if (!reference.isEmpty() && ++pictures <= kMaxPictures) {
            target = copyPicture(reference, skinFolder, pictureFolder,
                                 QStringLiteral("%1.png").arg(pictures));
        }
        if (target.isEmpty())
            return {};
        out += sheet.mid(at, m.capturedStart() - at) + QStringLiteral("url(\"") + target +
               QStringLiteral("\")");
        at = m.capturedEnd();
    }
    out += sheet.mid(at);
    // Every url( must have been one of the above: one left over is malformed.
    if (references != sheet.count(kUrlStart))
        return {};
    *ok = true;
    return out;
}

} // namespace skins
