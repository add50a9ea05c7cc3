#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Employee photos: JPEG files stored as their own bytes, bitmaps stored as a
// complete BMP file, each with its photo type ("jpg", "bmp"; "NULL" for none).
namespace EmployeePhoto {

// The message for a picture that cannot be shown.
QString loadFailedMessage();

// The photo type a chosen file gets from its name: "jpg" for .jpg and .jpeg,
// otherwise the last three characters of the trimmed name in lower case.
QString typeForFile(const QString& path);

// A decoded photo together with the bytes to store for it.
struct Photo {
    QImage image;
    QByteArray bytes;
    QString type;
    bool isNull() const { return image.isNull(); }
};

// Reads a chosen file. A null Photo when the file cannot be read, is larger
// than any photo should be, is neither a JPEG nor a BMP by its type, or does not
// decode in the format its name promises.
Photo fromFile(const QString& path);

// Decodes stored bytes by their stored type ("jpg" or "jpeg", "bmp").
enum class Stored { None, Shown, Undecodable };
Stored decodeStored(const QByteArray& bytes, const QString& type, QImage* image);

} // namespace EmployeePhoto
