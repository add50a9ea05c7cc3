#include "employees/EmployeePhoto.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace EmployeePhoto {

namespace {

// A photo file is a few hundred kilobytes; anything far larger is refused
// before it is read into memory.
constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

// Decodes in exactly this format, so that a file whose content does not match
// its name is refused rather than stored under the wrong type.
QImage decode(const QByteArray& bytes, const char* format) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return {};
    return reader.read();
}

QString normalType(const QString& type) {
    const QString t = type.trimmed().toLower();
    return t == QLatin1String("jpeg") ? QStringLiteral("jpg") : t;
}

} // namespace

QString loadFailedMessage() {
    return QStringLiteral("载入图片不成功，请检查是否是JPE/BMP/JPEG类型图片");
}

QString typeForFile(const QString& path) {
    const QString name = path.trimmed().toLower();
    if (name.endsWith(QLatin1String(".jpeg")))
        return QStringLiteral("jpg");
    return name.right(3);
}

Photo fromFile(const QString& path) {
    const QString type = typeForFile(path);
    if (type != QLatin1String("jpg") && type != QLatin1String("bmp"))
        return {};
    QFile file(path);
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Photo photo;
    photo.type = type;
    if (type == QLatin1String("jpg")) {
        // Stored as the file's own bytes: no second compression.
        photo.image = decode(bytes, "JPG");
        photo.bytes = bytes;
    } else {
        // Stored as a BMP file written afresh, with both headers, whatever
        // variant of the format the chosen file used.
        photo.image = decode(bytes, "BMP");
        if (!photo.image.isNull()) {
            QBuffer out(&photo.bytes);
            out.open(QIODevice::WriteOnly);
            if (!photo.image.save(&out, "BMP"))
                photo.image = QImage();
        }
    }
    if (photo.image.isNull())
        return {};
    return photo;
}

Stored decodeStored(const QByteArray& bytes, const QString& type, QImage* image) {
    const QString t = normalType(type);
    const char* format = t == QLatin1String("jpg")   ? "JPG"
                         : t == QLatin1String("bmp") ? "BMP"
                                                     : nullptr;
    if (!format)
        return Stored::None;
    QImage decoded = decode(bytes, format);
    if (decoded.isNull())
        return Stored::Undecodable;
    *image = decoded;
    return Stored::Shown;
}

} // namespace EmployeePhoto
