#pragma once

#include "importing/XlsxReader.h"

#include <QHash>
#include <QString>
#include <string_view>

// The XML parts of a workbook package read as streams: each part unpacked as it
// is read and parsed by expat block by block, within the bounds of XlsxLimits,
// and the package's relationships (which part is which).
namespace importing {

class ZipReader;

// How many, in the messages: 12,000,000.
QString countText(qint64 n);

// What reading one workbook has taken so far, against its bounds; the messages
// of a file past one, or of a damaged one.
struct Budget {
    const XlsxLimits& limits;
    QString path;
    qint64 cells = 0;
    qint64 characters = 0;

    [[noreturn]] void tooLarge(const QString& what) const;
    void addCells(qint64 n);
    void addCharacters(qint64 n);
    [[noreturn]] void broken(const QString& why = {}) const;
};

// An element's or attribute's name without its namespace prefix.
std::string_view localName(const char* name);
// The value of an attribute without a prefix ("r"), or empty.
std::string_view attribute(const char** attrs, const char* name);
// The value of a prefixed attribute by its local name (r:id, whatever the prefix).
std::string_view prefixedAttribute(const char** attrs, std::string_view name);
QString fromUtf8(std::string_view s);
// The whole text as a number, or otherwise.
int toInt(std::string_view s, int otherwise = -1);

// What a part's elements mean to one reader. Names are local names; attrs are
// expat's list of name and value pairs.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attrs) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// Reads the part name of the package, unpacked to at most limit bytes, into
// handler. A document type declaration (the way to entity expansion) is
// refused, and so is nesting deeper than the bounds allow. Throws ReadError.
void readXml(ZipReader& zip, const QString& name, qint64 limit, const Budget& budget,
             XmlHandler& handler);

struct Relationship {
    QString type; // the last part of the type's name: "worksheet", "sharedStrings", ...
    QString part;
};

// The relationships of a part (of the package itself when source is empty), by id,
// with their targets as part names.
QHash<QString, Relationship> relationships(ZipReader& zip, const QString& source,
                                           const Budget& budget);

} // namespace importing
