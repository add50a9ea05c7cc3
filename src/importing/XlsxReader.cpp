#include "importing/XlsxReader.h"

#include "importing/ReaderCommon.h"
#include "importing/WorkbookPackage.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

namespace importing {

namespace {

const QString kKind = QStringLiteral("Excel工作簿（.xlsx）");

// Format limits of a worksheet.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

QString count(qint64 n) {
    return QLocale(QLocale::Chinese, QLocale::China).toString(n);
}

// What reading one workbook has taken so far, against its bounds.
struct Budget {
    const XlsxLimits& limits;
    QString path;
    qint64 cells = 0;
    qint64 characters = 0;

    [[noreturn]] void tooLarge(const QString& what) const {
        throw ReadError(QStringLiteral("文件“%1”超出了一次导入能读取的范围（%2），无法读取。"
                                       "请把它分成几个文件，分批导入。")
                            .arg(shownName(path), what));
    }
    void addCells(qint64 n) {
        cells += n;
        if (cells > limits.cells)
            tooLarge(QStringLiteral("单元格超过%1个").arg(count(limits.cells)));
    }
    void addCharacters(qint64 n) {
        characters += n;
        if (characters > limits.characters)
            tooLarge(QStringLiteral("文字超过%1个字符").arg(count(limits.characters)));
    }
    [[noreturn]] void broken(const QString& why = {}) const {
        throw ReadError(notSpreadsheet(path, kKind, why));
    }
};

// One XML part of the package, read token by token as it is unpacked. A
// document type declaration (the way to entity expansion) is refused, and so
// is nesting deeper than any workbook needs.
class XmlPart {
public:
    XmlPart(ZipReader& zip, const QString& name, qint64 limit, const Budget& budget)
        : m_device(zip, name, limit), m_in(&m_device), m_budget(budget), m_limit(limit) {}

    QXmlStreamReader& in() { return m_in; }

    // The next token; false at the end of the part.
    bool next() {
        switch (m_in.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++m_depth > m_budget.limits.depth)
                m_budget.broken(QStringLiteral("XML嵌套超过%1层").arg(m_budget.limits.depth));
            return true;
        case QXmlStreamReader::EndElement:
            --m_depth;
            return true;
        case QXmlStreamReader::DTD:
            m_budget.broken(QStringLiteral("文件含有文档类型声明（DTD），为安全起见不予读取"));
        case QXmlStreamReader::EndDocument:
            finish();
            return false;
        case QXmlStreamReader::Invalid:
            finish();
            return false;
        default:
            return true;
        }
    }

private:
    void finish() {
        const bool whole = !m_in.hasError() && m_device.finish();
        if (m_device.tooLarge())
            m_budget.tooLarge(
                QStringLiteral("其中一部分解压后超过%1 MB").arg(count(m_limit >> 20)));
        if (m_device.damaged())
            m_budget.broken(QStringLiteral("文件已损坏"));
        if (m_in.hasError())
            m_budget.broken(m_in.errorString());
        if (!whole)
            m_budget.broken();
    }

    ZipPartDevice m_device;
    QXmlStreamReader m_in;
    const Budget& m_budget;
    qint64 m_limit;
    int m_depth = 0;
};

// The value of a namespaced attribute by its local name (r:id, whatever the prefix).
QStringView qualifiedValue(const QXmlStreamAttributes& attrs, QStringView name) {
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == name && !a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

QString folderOf(const QString& part) {
    return part.section(QLatin1Char('/'), 0, -2);
}

// A relationship's target as a part name, from the part it speaks for.
QString resolve(const QString& source, QStringView target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1).toString());
    const QString folder = folderOf(source);
    return QDir::cleanPath(folder.isEmpty() ? target.toString()
                                            : folder + QLatin1Char('/') + target.toString());
}

QString relsOf(const QString& part) {
    const QString folder = folderOf(part);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
           part.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type; // the last part of the type's name: "worksheet", "sharedStrings", ...
    QString part;
};

QHash<QString, Relationship> relationships(ZipReader& zip, const QString& source,
                                           const Budget& budget) {
    QHash<QString, Relationship> rels;
    const QString name = relsOf(source);
    if (!zip.has(name))
        return rels;
    XmlPart x(zip, name, budget.limits.smallPartBytes, budget);
    while (x.next()) {
        const QXmlStreamReader& in = x.in();
        if (!in.isStartElement() || in.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = in.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    {a.value(QLatin1String("Type")).toString().section(QLatin1Char('/'), -1),
                     resolve(source, a.value(QLatin1String("Target")))});
    }
    return rels;
}

// "AB12" as a column and row (from 0); either is -1 when the reference leaves
// it out. False when it is no cell reference within a sheet's bounds.
bool cellRef(QStringView ref, int* column, int* row) {
    qsizetype i = 0;
    int c = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch >= u'A' && ch <= u'Z')
            c = c * 26 + (ch - u'A' + 1);
        else if (ch >= u'a' && ch <= u'z')
            c = c * 26 + (ch - u'a' + 1);
        else
            break;
        if (c > kMaxColumns)
            return false;
    }
    const qsizetype letters = i;
    int r = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        r = r * 10 + (ch - u'0');
        if (r > kMaxRows)
            return false;
    }
    if (letters == ref.size() && letters == 0)
        return false;
    *column = letters ? c - 1 : -1;
    *row = letters < ref.size() ? r - 1 : -1;
    return letters == 0 || c >= 1;
}

// What the workbook says about all its sheets.
struct Shared {
    std::vector<QString> strings;
    std::vector<bool> dateStyles; // by cell format index
    bool date1904 = false;
};

// The shared string table: each entry's text, runs of rich text joined,
// phonetic guides left out.
void readStrings(ZipReader& zip, const QString& part, Shared& shared, Budget& budget) {
    XmlPart x(zip, part, budget.limits.sheetBytes, budget);
    QXmlStreamReader& in = x.in();
    QString text;
    bool inEntry = false;
    bool inText = false;
    int phonetic = 0;
    while (x.next()) {
        switch (in.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView n = in.name();
            if (n == u"si") {
                inEntry = true;
                text.resize(0);
            } else if (n == u"rPh") {
                ++phonetic;
            } else if (n == u"t" && inEntry && !phonetic) {
                inText = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                text += in.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView n = in.name();
            if (n == u"t") {
                inText = false;
            } else if (n == u"rPh") {
                --phonetic;
            } else if (n == u"si") {
                inEntry = false;
                if (qint64(shared.strings.size()) >= budget.limits.strings)
                    budget.tooLarge(
                        QStringLiteral("共享文字超过%1条").arg(count(budget.limits.strings)));
                budget.addCharacters(text.size());
                shared.strings.emplace_back(text.constData(), text.size());
            }
            break;
        }
        default:
            break;
        }
    }
}

// Which cell formats show dates: a built-in date format or a format code with
// a year or day part.
void readStyles(ZipReader& zip, const QString& part, Shared& shared, const Budget& budget) {
    XmlPart x(zip, part, budget.limits.smallPartBytes, budget);
    QXmlStreamReader& in = x.in();
    QHash<int, bool> codes;   // custom number format id -> shows a date
    std::vector<int> formats; // number format id of each cell format
    bool inCellFormats = false;
    while (x.next()) {
        if (in.isStartElement()) {
            const QStringView n = in.name();
            if (n == u"numFmt") {
                const QXmlStreamAttributes a = in.attributes();
                codes.insert(
                    a.value(QLatin1String("numFmtId")).toInt(),
                    dateCode(a.value(QLatin1String("formatCode")).toString().toStdString()));
            } else if (n == u"cellXfs") {
                inCellFormats = true;
            } else if (n == u"xf" && inCellFormats) {
                formats.push_back(in.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        } else if (in.isEndElement() && in.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    shared.dateStyles.resize(formats.size());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const int id = formats[i];
        const auto code = codes.constFind(id);
        shared.dateStyles[i] = code != codes.cend() ? code.value() : builtInDate(std::size_t(id));
    }
}

// The rows of one sheet as they arrive, kept from the first row holding a
// value; past MaxImportRows only counted, for the message.
class SheetRows {
public:
    explicit SheetRows(Budget& budget) : m_budget(budget) {}

    void startRow(int row) {
        m_row = row;
        m_current.clear();
        m_valued = false;
    }
    int row() const { return m_row; }

    void set(int column, QString value) {
        m_valued = true;
        m_firstColumn = qMin(m_firstColumn, column);
        m_lastColumn = qMax(m_lastColumn, column);
        if (m_counting)
            return;
        if (column >= m_current.size()) {
            m_budget.addCells(column + 1 - m_current.size());
            m_current.resize(column + 1);
        }
        m_current[column] = std::move(value);
    }

    void endRow() {
        if (!m_valued)
            return;
        if (m_first < 0)
            m_first = m_row;
        if (m_row <= m_last)
            m_budget.broken(
                QStringLiteral("第%1行出现在第%2行之后").arg(m_row + 1).arg(m_last + 1));
        m_last = m_row;
        if (m_row - m_first > MaxImportRows) {
            m_counting = true;
            m_rows.clear();
        }
        if (m_counting)
            return;
        while (m_first + m_rows.size() < m_row)
            m_rows.append(QStringList());
        m_rows.append(std::move(m_current));
        m_current = QStringList();
        m_current.reserve(m_lastColumn + 1);
    }

    // Every row from the first column holding a value, as wide as the widest.
    QList<QStringList> take() {
        if (m_counting)
            throw ReadError(tooManyRows(m_last - m_first));
        if (m_rows.isEmpty())
            return {};
        const qsizetype width = m_lastColumn - m_firstColumn + 1;
        m_budget.addCells(qint64(m_rows.size()) * width - m_budget.cells + m_cellsBefore);
        for (QStringList& r : m_rows) {
            if (m_firstColumn > 0)
                r.remove(0, qMin<qsizetype>(m_firstColumn, r.size()));
            r.resize(width);
        }
        return std::move(m_rows);
    }
    int firstRow() const { return m_first; }
    int firstColumn() const { return m_firstColumn; }

private:
    Budget& m_budget;
    qint64 m_cellsBefore = m_budget.cells; // what the sheets before this one keep
    QList<QStringList> m_rows;
    QStringList m_current;
    int m_row = -1;
    bool m_valued = false;
    int m_first = -1;
    int m_last = -1;
    int m_firstColumn = kMaxColumns;
    int m_lastColumn = -1;
    bool m_counting = false;
};

// Turns the values of cells into the texts a person sees, sharing the copies
// of texts that repeat.
class CellValues {
public:
    CellValues(const Shared& shared, Budget& budget) : m_shared(shared), m_budget(budget) {
        // Day numbers count from 1900-01-01 as day 1, with a 29 February 1900
        // that never was; or from 1904-01-01 as day 0.
        m_base = shared.date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    }

    QString text(QStringView type, int style, const QString& raw) {
        if (type.isEmpty() || type == u"n")
            return number(raw, style);
        if (type == u"s") {
            bool ok = false;
            const qint64 i = QStringView(raw).trimmed().toLongLong(&ok);
            return ok && i >= 0 && i < qint64(m_shared.strings.size())
                       ? m_shared.strings[std::size_t(i)]
                       : QString();
        }
        if (type == u"inlineStr" || type == u"str")
            return kept(raw);
        if (type == u"b")
            return raw.isEmpty()                        ? QString()
                   : QStringView(raw).trimmed() == u"0" ? QStringLiteral("FALSE")
                                                        : QStringLiteral("TRUE");
        if (type == u"d") { // an ISO 8601 date and time
            const QDate d = QDate::fromString(raw.left(10), Qt::ISODate);
            return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : kept(raw);
        }
        return {}; // an error value ("e")
    }

private:
    QString number(const QString& raw, int style) {
        if (raw.isEmpty())
            return {};
        bool ok = false;
        const double v = QStringView(raw).trimmed().toDouble(&ok);
        if (!ok)
            return kept(raw);
        const bool date = style >= 0 && std::size_t(style) < m_shared.dateStyles.size() &&
                          m_shared.dateStyles[std::size_t(style)];
        if (!date)
            return kept(numberText(v));
        const qint64 day = qint64(std::floor(v));
        if (auto it = m_days.constFind(day); it != m_days.cend())
            return it.value();
        QString text;
        if (!m_shared.date1904 && day == 60)
            text = QStringLiteral("1900-02-29"); // as the spreadsheet shows it
        else if (!m_shared.date1904 && day >= 1 && day < 60)
            text = dayText(m_base.addDays(1), v);
        else
            text = dayText(m_base, v);
        if (m_days.size() < kMaxShared)
            m_days.insert(day, text);
        m_budget.addCharacters(text.size());
        return text;
    }

    // A copy of the text to keep; short texts (a sex, a department) repeat and
    // are kept once.
    QString kept(const QString& raw) {
        if (raw.size() <= 6) {
            if (auto it = m_short.constFind(raw); it != m_short.cend())
                return it.value();
        }
        QString copy(raw.constData(), raw.size());
        m_budget.addCharacters(copy.size());
        if (copy.size() <= 6 && m_short.size() < kMaxShared)
            m_short.insert(copy, copy);
        return copy;
    }

    static constexpr qsizetype kMaxShared = 100000;
    const Shared& m_shared;
    Budget& m_budget;
    QDate m_base;
    QHash<QString, QString> m_short;
    QHash<qint64, QString> m_days;
};

struct Area {
    int firstRow, firstColumn, lastRow, lastColumn;
};

// Reads one worksheet part into sheet.
void readSheet(ZipReader& zip, const QString& part, const Shared& shared, Sheet& sheet,
               Budget& budget) {
    XmlPart x(zip, part, budget.limits.sheetBytes, budget);
    QXmlStreamReader& in = x.in();
    SheetRows rows(budget);
    CellValues values(shared, budget);
    QList<Area> merged;
    QString raw;     // the text of the cell's value
    QString type;    // the cell's t attribute
    int style = -1;  // its s attribute
    int column = -1; // its column
    bool inCell = false, inInline = false, collect = false;
    int phonetic = 0;
    int lastRow = -1;
    while (x.next()) {
        switch (in.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView n = in.name();
            if (n == u"c") {
                const QXmlStreamAttributes a = in.attributes();
                const QStringView ref = a.value(QLatin1String("r"));
                int c = -1, r = -1;
                if (ref.isEmpty())
                    c = column + 1;
                else if (!cellRef(ref, &c, &r) || c < 0)
                    budget.broken(QStringLiteral("单元格位置“%1”无效").arg(ref));
                column = c;
                if (column >= kMaxColumns)
                    budget.broken(QStringLiteral("单元格位置无效"));
                type = a.value(QLatin1String("t")).toString();
                const QStringView s = a.value(QLatin1String("s"));
                style = s.isEmpty() ? -1 : s.toInt();
                raw.resize(0);
                inCell = true;
            } else if (n == u"row") {
                const QStringView r = in.attributes().value(QLatin1String("r"));
                int row = lastRow + 1;
                if (!r.isEmpty()) {
                    bool ok = false;
                    row = r.toInt(&ok) - 1;
                    if (!ok || row < 0 || row >= kMaxRows)
                        budget.broken(QStringLiteral("行号“%1”无效").arg(r));
                }
                rows.startRow(row);
                lastRow = row;
                column = -1;
            } else if (inCell && n == u"v") {
                collect = true;
            } else if (inCell && n == u"is") {
                inInline = true;
            } else if (inInline && n == u"rPh") {
                ++phonetic;
            } else if (inInline && n == u"t" && !phonetic) {
                collect = true;
            } else if (n == u"mergeCell") {
                const QStringList ends =
                    in.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
                Area a{};
                if (ends.size() == 2 && cellRef(ends[0], &a.firstColumn, &a.firstRow) &&
                    cellRef(ends[1], &a.lastColumn, &a.lastRow) && a.firstRow >= 0 &&
                    a.firstColumn >= 0 && a.lastRow >= a.firstRow &&
                    a.lastColumn >= a.firstColumn) {
                    if (merged.size() >= budget.limits.mergedAreas)
                        budget.tooLarge(QStringLiteral("合并单元格超过%1处")
                                            .arg(count(budget.limits.mergedAreas)));
                    merged << a;
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (collect)
                raw += in.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView n = in.name();
            if (n == u"v" || n == u"t") {
                collect = false;
            } else if (n == u"rPh") {
                --phonetic;
            } else if (n == u"is") {
                inInline = false;
            } else if (n == u"c") {
                inCell = false;
                if (rows.row() >= 0) {
                    QString text = values.text(type, style, raw);
                    if (!text.isEmpty())
                        rows.set(column, std::move(text));
                }
            } else if (n == u"row") {
                rows.endRow();
            }
            break;
        }
        default:
            break;
        }
    }
    const int firstRow = rows.firstRow();
    const int firstColumn = rows.firstColumn();
    sheet.rows = rows.take();
    // A merged area shows its top-left value across all its cells (within the
    // cells read).
    qint64 filled = 0;
    for (const Area& a : merged) {
        const int r0 = a.firstRow - firstRow;
        const int c0 = a.firstColumn - firstColumn;
        if (sheet.rows.isEmpty() || r0 < 0 || c0 < 0 || r0 >= sheet.rows.size() ||
            c0 >= sheet.rows[0].size())
            continue;
        const int r1 = qMin<qsizetype>(a.lastRow - firstRow, sheet.rows.size() - 1);
        const int c1 = qMin<qsizetype>(a.lastColumn - firstColumn, sheet.rows[0].size() - 1);
        filled += qint64(r1 - r0 + 1) * (c1 - c0 + 1);
        if (filled > budget.limits.cells)
            budget.tooLarge(QStringLiteral("合并的单元格超过%1个").arg(count(budget.limits.cells)));
        const QString value = sheet.rows[r0][c0];
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                sheet.rows[r][c] = value;
        ++sheet.mergedAreas;
    }
}

} // namespace

Workbook readXlsxWorkbook(const QString& path, const XlsxLimits& limits) {
    Budget budget{limits, path};
    ZipReader zip(path, notSpreadsheet(path, kKind));
    if (!zip.has(QStringLiteral("[Content_Types].xml")))
        budget.broken();
    // The workbook part, as the package's own relationships name it.
    QString workbook = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : relationships(zip, QString(), budget))
        if (r.type == QLatin1String("officeDocument"))
            workbook = r.part;
    if (!zip.has(workbook))
        budget.broken();
    const QHash<QString, Relationship> rels = relationships(zip, workbook, budget);

    Shared shared;
    QList<std::pair<QString, QString>> sheets; // name, part
    {
        XmlPart x(zip, workbook, limits.smallPartBytes, budget);
        QXmlStreamReader& in = x.in();
        while (x.next()) {
            if (!in.isStartElement())
                continue;
            const QXmlStreamAttributes a = in.attributes();
            if (in.name() == u"workbookPr") {
                const QStringView v = a.value(QLatin1String("date1904"));
                shared.date1904 = v == u"1" || v == u"true";
            } else if (in.name() == u"sheet") {
                const Relationship r = rels.value(qualifiedValue(a, u"id").toString());
                // Only worksheets hold cells; chart sheets and the like are left out.
                if (r.type == QLatin1String("worksheet") && zip.has(r.part))
                    sheets.append(
                        std::make_pair(a.value(QLatin1String("name")).toString(), r.part));
            }
        }
    }
    for (const Relationship& r : rels) {
        if (r.type == QLatin1String("styles") && zip.has(r.part))
            readStyles(zip, r.part, shared, budget);
        else if (r.type == QLatin1String("sharedStrings") && zip.has(r.part))
            readStrings(zip, r.part, shared, budget);
    }
    Workbook book;
    for (const auto& [name, part] : sheets) {
        Sheet sheet;
        sheet.name = name;
        readSheet(zip, part, shared, sheet, budget);
        book.sheets << sheet;
    }
    return book;
}

} // namespace importing
