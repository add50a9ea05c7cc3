#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading a skin file and the pictures it refers to. A skin file comes from wherever
// the operator picked it: it may name any path, be a named pipe or be huge, so
// nothing here follows a reference out of the skin's own folder, waits on a file
// or reads more than a fixed amount.
namespace skins {

// The whole content of the regular file at path, or nothing when path is no regular
// file, cannot be read or holds more than maxBytes. Never waits: a named pipe or a
// device is refused without being read.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// sheet with every url() it holds made safe to apply. A picture of the program's
// resources (":/...") stays as it is; a picture in skinFolder or below is read,
// checked to be a picture and copied into pictureFolder, and the url() names the
// copy. Any other reference (outside the folder, missing, not a regular file, no
// picture, too large) refuses the whole sheet: empty with ok false.
QString resolvePictures(const QString& sheet, const QString& skinFolder,
                        const QString& pictureFolder, bool* ok);

} // namespace skins
