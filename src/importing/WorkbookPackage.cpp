#include "importing/WorkbookPackage.h"

#include "importing/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>
#include <unzip.h>
#include <zip.h>

namespace importing {

namespace {

const QString kNotSpreadsheet = QStringLiteral("文件“%1”不是Excel工作簿（.xlsx），无法读取。");
const QString kSharedStringsType = QStringLiteral(
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
const QString kSheetNs =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

bool isSheetPart(const QString& name) {
    return name.contains(QLatin1String("worksheets/")) && name.endsWith(QLatin1String(".xml"));
}

bool isRels(const QString& name) {
    return name.endsWith(QLatin1String(".rels"));
}

} // namespace

ZipReader::ZipReader(const QString& path) : m_path(path) {
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip)
        throw ReadError(kNotSpreadsheet.arg(QFileInfo(path).fileName()));
}

ZipReader::~ZipReader() {
    if (m_zip)
        unzClose(m_zip);
}

QStringList ZipReader::names() {
    QStringList names;
    for (int r = unzGoToFirstFile(m_zip); r == UNZ_OK; r = unzGoToNextFile(m_zip)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            throw ReadError(kNotSpreadsheet.arg(QFileInfo(m_path).fileName()));
        names << QString::fromUtf8(name);
    }
    return names;
}

bool ZipReader::has(const QString& name) {
    return unzLocateFile(m_zip, name.toUtf8().constData(), 1) == UNZ_OK;
}

QByteArray ZipReader::read(const QString& name) {
    const auto fail = [&] { return ReadError(kNotSpreadsheet.arg(QFileInfo(m_path).fileName())); };
    if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
        throw fail();
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw fail();
    QByteArray bytes;
    bytes.reserve(qsizetype(qMin<quint64>(info.uncompressed_size, 1u << 30)));
    char block[1 << 16];
    int n;
    while ((n = unzReadCurrentFile(m_zip, block, sizeof block)) > 0)
        bytes.append(block, n);
    // Closing checks the part's checksum.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK || n < 0)
        throw fail();
    return bytes;
}

namespace {

using Package = ZipReader;

// The folder a relationship part's targets are relative to: "xl/_rels/workbook.xml.rels"
// speaks for "xl/workbook.xml", so its targets are relative to "xl".
QString sourceFolder(const QString& relsName) {
    QString folder = relsName.section(QLatin1Char('/'), 0, -2); // drop the file name
    if (folder.endsWith(QLatin1String("_rels")))
        folder.chop(5);
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The prefix of the element the reader is on, with its colon ("x:"), or "".
QString prefixOf(const QXmlStreamReader& in) {
    return in.prefix().isEmpty() ? QString() : in.prefix().toString() + QLatin1Char(':');
}

// The element the reader is on, with its namespace declarations and the given
// attributes, names exactly as in the file (the writer's own namespace
// handling would invent prefixes and declare them twice).
void startElement(const QXmlStreamReader& in, QXmlStreamWriter& out,
                  const QXmlStreamAttributes& attrs) {
    out.writeStartElement(in.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration& d : in.namespaceDeclarations())
        out.writeAttribute(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                : QStringLiteral("xmlns:") + d.prefix().toString(),
                           d.namespaceUri().toString());
    for (const QXmlStreamAttribute& a : attrs)
        out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
}

// Copies the token the reader is on; comments and processing instructions,
// which no reader of the package needs, are left out.
void copyToken(QXmlStreamReader& in, QXmlStreamWriter& out) {
    switch (in.tokenType()) {
    case QXmlStreamReader::StartDocument:
        out.writeStartDocument();
        break;
    case QXmlStreamReader::StartElement:
        startElement(in, out, in.attributes());
        break;
    case QXmlStreamReader::EndElement:
        out.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        out.writeCharacters(in.text().toString());
        break;
    case QXmlStreamReader::EndDocument:
        out.writeEndDocument();
        break;
    default:
        break;
    }
}

void failOn(const QXmlStreamReader& in, const QString& path) {
    if (in.hasError())
        throw ReadError(kNotSpreadsheet.arg(QFileInfo(path).fileName()) + QStringLiteral("\n（") +
                        in.errorString() + QStringLiteral("）"));
}

// Relationship targets made relative to the folder of the part they speak for.
QByteArray relativeTargets(const QByteArray& rels, const QString& relsName, const QString& path,
                           QString* workbookRelsSharedStrings) {
    const QString folder = QLatin1Char('/') + sourceFolder(relsName);
    const QDir base(folder);
    QByteArray result;
    QXmlStreamReader in(rels);
    QXmlStreamWriter out(&result);
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("Relationship")) {
            QXmlStreamAttributes attrs = in.attributes();
            const bool external =
                attrs.value(QLatin1String("TargetMode")) == QLatin1String("External");
            QXmlStreamAttributes fixed;
            for (const QXmlStreamAttribute& a : attrs) {
                QString value = a.value().toString();
                if (a.name() == QLatin1String("Target") && !external &&
                    value.startsWith(QLatin1Char('/')))
                    value = base.relativeFilePath(value);
                if (a.name() == QLatin1String("Type") && value == kSharedStringsType &&
                    workbookRelsSharedStrings)
                    *workbookRelsSharedStrings = attrs.value(QLatin1String("Target")).toString();
                fixed.append(a.qualifiedName().toString(), value);
            }
            startElement(in, out, fixed);
            continue;
        }
        copyToken(in, out);
    }
    failOn(in, path);
    return result;
}

// The strings moved out of the cells, as the <si> elements they become, kept as
// bytes: a hundred thousand rows hold millions of them. Short texts (a sex, a
// department) repeat and are kept once.
struct NewStrings {
    qsizetype first = 0; // the index the first of them gets
    qsizetype count = 0;
    QString prefix; // of the table's elements
    QByteArray xml;
    QXmlStreamWriter writer{&xml};
    QHash<QString, qsizetype> shortOnes;

    qsizetype add(const QString& text) {
        const bool isShort = text.size() <= 6;
        if (isShort) {
            const auto it = shortOnes.constFind(text);
            if (it != shortOnes.cend())
                return it.value();
        }
        const qsizetype at = first + count++;
        if (isShort)
            shortOnes.insert(text, at);
        writer.writeStartElement(prefix + QStringLiteral("si"));
        writer.writeStartElement(prefix + QStringLiteral("t"));
        writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        writer.writeCharacters(text);
        writer.writeEndElement();
        writer.writeEndElement();
        return at;
    }
};

// A sheet part with each inline string moved to the shared strings: the cell
// becomes a shared string cell holding the string's index.
QByteArray sharedInsteadOfInline(const QByteArray& sheet, NewStrings& strings,
                                 const QString& path) {
    QByteArray result;
    result.reserve(sheet.size());
    QXmlStreamReader in(sheet);
    QXmlStreamWriter out(&result);
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && in.name() == QLatin1String("c") &&
            in.attributes().value(QLatin1String("t")) == QLatin1String("inlineStr")) {
            const QString prefix = prefixOf(in);
            const QString cell = in.qualifiedName().toString();
            const QXmlStreamNamespaceDeclarations decls = in.namespaceDeclarations();
            QXmlStreamAttributes attrs;
            for (const QXmlStreamAttribute& a : in.attributes())
                attrs.append(a.qualifiedName().toString(), a.name() == QLatin1String("t")
                                                               ? QStringLiteral("s")
                                                               : a.value().toString());
            // The text of every <t> inside <is>, rich text runs joined.
            QString text;
            int depth = 1;
            while (depth > 0 && !in.atEnd()) {
                in.readNext();
                if (in.isStartElement() && in.name() == QLatin1String("t")) {
                    // Reads up to and including the element's end.
                    text += in.readElementText(QXmlStreamReader::IncludeChildElements);
                } else if (in.isStartElement()) {
                    ++depth;
                } else if (in.isEndElement()) {
                    --depth;
                }
            }
            const qsizetype at = strings.add(text);
            out.writeStartElement(cell);
            for (const QXmlStreamNamespaceDeclaration& d : decls)
                out.writeAttribute(d.prefix().isEmpty()
                                       ? QStringLiteral("xmlns")
                                       : QStringLiteral("xmlns:") + d.prefix().toString(),
                                   d.namespaceUri().toString());
            out.writeAttributes(attrs);
            out.writeTextElement(prefix + QStringLiteral("v"), QString::number(at));
            out.writeEndElement();
            continue;
        }
        copyToken(in, out);
    }
    failOn(in, path);
    return result;
}

// The shared string table with strings added at its end (a new table when there
// was none).
QByteArray withStrings(const QByteArray& table, NewStrings& strings, const QString& path) {
    QByteArray result;
    QXmlStreamWriter out(&result);
    const auto appendAll = [&] {
        // The elements are complete already: the writer's open start tag is
        // closed by an empty character write, then the bytes go through its device.
        out.writeCharacters(QString());
        out.device()->write(strings.xml);
        strings.xml = QByteArray();
    };
    if (table.isEmpty()) {
        out.writeStartDocument();
        out.writeStartElement(QStringLiteral("sst"));
        out.writeAttribute(QStringLiteral("xmlns"), kSheetNs);
        appendAll();
        out.writeEndElement();
        out.writeEndDocument();
        return result;
    }
    QXmlStreamReader in(table);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            if (depth == 1) { // the table's own counts no longer hold
                QXmlStreamAttributes attrs;
                for (const QXmlStreamAttribute& a : in.attributes())
                    if (a.name() != QLatin1String("count") &&
                        a.name() != QLatin1String("uniqueCount"))
                        attrs.append(a);
                startElement(in, out, attrs);
                continue;
            }
        } else if (in.isEndElement()) {
            if (depth == 1)
                appendAll();
            --depth;
        }
        copyToken(in, out);
    }
    failOn(in, path);
    return result;
}

// The prefix of a table's root element ("x:"), or "".
QString rootPrefix(const QByteArray& table) {
    QXmlStreamReader in(table);
    while (!in.atEnd())
        if (in.readNext() == QXmlStreamReader::StartElement)
            return prefixOf(in);
    return {};
}

// How many strings a shared string table holds.
qsizetype stringCount(const QByteArray& table, const QString& path) {
    qsizetype n = 0;
    QXmlStreamReader in(table);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement() && ++depth == 2 && in.name() == QLatin1String("si"))
            ++n;
        else if (in.isEndElement())
            --depth;
    }
    failOn(in, path);
    return n;
}

// The part with one more element at the end of its root element, written by add
// (given the root's namespace and the ids already used).
QByteArray appendToRoot(
    const QByteArray& part, const QString& path,
    const std::function<void(QXmlStreamWriter&, const QString&, const QStringList&)>& add) {
    QByteArray result;
    QXmlStreamReader in(part);
    QXmlStreamWriter out(&result);
    int depth = 0;
    QStringList ids;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            ++depth;
            ids << in.attributes().value(QLatin1String("Id")).toString();
        } else if (in.isEndElement() && --depth == 0) {
            add(out, prefixOf(in), ids);
        }
        copyToken(in, out);
    }
    failOn(in, path);
    return result;
}

QByteArray addSharedStringsRelation(const QByteArray& rels, const QString& path) {
    return appendToRoot(
        rels, path, [](QXmlStreamWriter& out, const QString& ns, const QStringList& ids) {
            QString id = QStringLiteral("rIdShared");
            while (ids.contains(id))
                id += QLatin1Char('x');
            out.writeStartElement(ns + QStringLiteral("Relationship"));
            out.writeAttribute(QStringLiteral("Id"), id);
            out.writeAttribute(QStringLiteral("Type"), kSharedStringsType);
            out.writeAttribute(QStringLiteral("Target"), QStringLiteral("sharedStrings.xml"));
            out.writeEndElement();
        });
}

QByteArray addSharedStringsType(const QByteArray& types, const QString& part, const QString& path) {
    return appendToRoot(
        types, path, [&](QXmlStreamWriter& out, const QString& ns, const QStringList&) {
            out.writeStartElement(ns + QStringLiteral("Override"));
            out.writeAttribute(QStringLiteral("PartName"), QLatin1Char('/') + part);
            out.writeAttribute(QStringLiteral("ContentType"),
                               QStringLiteral("application/vnd.openxmlformats-officedocument."
                                              "spreadsheetml.sharedStrings+xml"));
            out.writeEndElement();
        });
}

} // namespace

PackageCheck checkPackage(const QString& path) {
    Package package(path);
    PackageCheck check;
    const QStringList names = package.names();
    if (!names.contains(QStringLiteral("[Content_Types].xml")))
        throw ReadError(kNotSpreadsheet.arg(QFileInfo(path).fileName()));
    for (const QString& name : names) {
        if (isRels(name)) {
            QXmlStreamReader in(package.read(name));
            while (!in.atEnd()) {
                in.readNext();
                if (in.isStartElement() && in.name() == QLatin1String("Relationship") &&
                    in.attributes().value(QLatin1String("TargetMode")) !=
                        QLatin1String("External") &&
                    in.attributes().value(QLatin1String("Target")).startsWith(QLatin1Char('/')))
                    check.absoluteTargets = true;
            }
        } else if (isSheetPart(name)) {
            // A quick look at the markup: '<' is always escaped inside texts.
            const QByteArray sheet = package.read(name);
            if (sheet.contains("\"inlineStr\""))
                check.inlineStrings = true;
            check.rows = qMax(check.rows, qint64(sheet.count("<row ") + sheet.count("<row>")));
        }
    }
    return check;
}

QString correctedCopy(const QString& path, const PackageCheck& check, QTemporaryDir& dir) {
    Package package(path);
    const QStringList names = package.names();
    // The workbook part and its relationships, as the root relationships name it.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        const QByteArray root = package.read(QStringLiteral("_rels/.rels"));
        QXmlStreamReader in(root);
        while (!in.atEnd()) {
            in.readNext();
            if (in.isStartElement() && in.name() == QLatin1String("Relationship") &&
                in.attributes()
                    .value(QLatin1String("Type"))
                    .endsWith(QLatin1String("/officeDocument"))) {
                workbookPart = in.attributes().value(QLatin1String("Target")).toString();
                if (workbookPart.startsWith(QLatin1Char('/')))
                    workbookPart.remove(0, 1);
            }
        }
    }
    const QString workbookFolder = workbookPart.section(QLatin1Char('/'), 0, -2);
    const QString workbookRels =
        (workbookFolder.isEmpty() ? QString() : workbookFolder + QLatin1Char('/')) +
        QStringLiteral("_rels/") + workbookPart.section(QLatin1Char('/'), -1) +
        QStringLiteral(".rels");

    const QString folderPrefix =
        workbookFolder.isEmpty() ? QString() : workbookFolder + QLatin1Char('/');
    QString sharedTarget;
    if (names.contains(workbookRels))
        relativeTargets(package.read(workbookRels), workbookRels, path, &sharedTarget);
    QString sharedPart;
    if (!sharedTarget.isEmpty())
        sharedPart = sharedTarget.startsWith(QLatin1Char('/'))
                         ? sharedTarget.mid(1)
                         : QDir::cleanPath(folderPrefix + sharedTarget);
    const bool newTable = check.inlineStrings && sharedPart.isEmpty();
    if (newTable)
        sharedPart = folderPrefix + QStringLiteral("sharedStrings.xml");
    const QByteArray table = names.contains(sharedPart) ? package.read(sharedPart) : QByteArray();
    const qsizetype first = table.isEmpty() ? 0 : stringCount(table, path);
    NewStrings strings;
    strings.first = first;
    strings.prefix = rootPrefix(table);

    // Part by part, so that only one sheet is held at a time; the string table
    // goes last, once every sheet has added its strings.
    const QString copy = dir.filePath(QStringLiteral("corrected.xlsx"));
    const QString cannotWrite = QStringLiteral("无法在临时文件夹中写文件");
    zipFile out = zipOpen64(QFile::encodeName(copy).constData(), APPEND_STATUS_CREATE);
    if (!out)
        throw ReadError(cannotWrite);
    struct Closer {
        zipFile zip;
        ~Closer() {
            if (zip)
                zipClose(zip, nullptr);
        }
    } closer{out};
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(out, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                  nullptr, Z_DEFLATED, 1, 1) != ZIP_OK ||
            zipWriteInFileInZip(out, bytes.constData(), unsigned(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(out) != ZIP_OK)
            throw ReadError(cannotWrite);
    };
    for (const QString& name : names) {
        if (check.inlineStrings && name == sharedPart)
            continue;
        QByteArray bytes = package.read(name);
        if (isRels(name))
            bytes = relativeTargets(bytes, name, path, nullptr);
        if (newTable && name == workbookRels)
            bytes = addSharedStringsRelation(bytes, path);
        if (newTable && name == QLatin1String("[Content_Types].xml"))
            bytes = addSharedStringsType(bytes, sharedPart, path);
        if (check.inlineStrings && isSheetPart(name))
            bytes = sharedInsteadOfInline(bytes, strings, path);
        write(name, bytes);
    }
    if (check.inlineStrings)
        write(sharedPart, withStrings(table, strings, path));
    closer.zip = nullptr;
    if (zipClose(out, nullptr) != ZIP_OK)
        throw ReadError(cannotWrite);
    return copy;
}

} // namespace importing
