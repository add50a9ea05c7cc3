#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;

// The spreadsheet reader reads no cell of a workbook whose package points at
// its parts by absolute names (Target="/xl/worksheets/sheet1.xml", as some
// writers do) nor any text kept in the cells themselves (inline strings, as
// streaming writers, our own export included, do); it reports such sheets as
// empty. Before reading, the package is looked at and, where needed, a
// corrected copy is made: targets made relative, inline strings moved to the
// shared string table. The cells and their values stay as they were.
namespace importing {

// The parts of a zip package, read through minizip (the zip library the
// workbook writer uses too). Throws ReadError when the file is no zip package
// or a part cannot be read whole.
class ZipReader {
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    QStringList names();
    bool has(const QString& name);
    QByteArray read(const QString& name);

private:
    void* m_zip = nullptr;
    QString m_path;
};

struct PackageCheck {
    bool absoluteTargets = false;
    bool inlineStrings = false;
    qint64 rows = 0; // the most rows of one sheet part
    bool needsCopy() const { return absoluteTargets || inlineStrings; }
};

// Looks at an .xlsx package. Throws ReadError when it is no zip package.
PackageCheck checkPackage(const QString& path);

// Writes the corrected copy into dir and returns its path. Throws ReadError.
QString correctedCopy(const QString& path, const PackageCheck& check, QTemporaryDir& dir);

} // namespace importing
