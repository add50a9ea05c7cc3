/*
 * Turns an .xlsx package into a Workbook of sheets holding cell texts. readXlsxWorkbook finds the
 * workbook part through the package relationships, then reads from it the sheet list and date
 * system. It then reads the styles and the shared string table into Shared, and only after that
 * each worksheet. In a worksheet, SheetHandler passes each cell's raw value through CellValues
 * into SheetRows, then fills merged areas once the rows are taken. One Budget runs through every
 * step, so the cell, character and count bounds hold for the whole workbook, not for each sheet.
 */
#include "importing/XlsxReader.h"

#include "importing/ReaderCommon.h"
#include "importing/WorkbookPackage.h"
#include "importing/XlsxParts.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace importing {

namespace {

// Format limits of a worksheet.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
// it out. False when it is no cell reference within a sheet's bounds.
bool cellRef(std::string_view ref, int* column, int* row) {
    // Letters are read as bijective base 26, in either case: "AB" is 1×26+2 = 28, which is column
    // 27. "XFE" comes to 16385, which is past kMaxColumns, so it is refused.
    std::size_t i = 0;
    int c = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else
            break;
        if (c > kMaxColumns)
            return false;
    }
    // Counting the letters tells which of the two parts the reference left out.
    const std::size_t letters = i;
    int r = 0;
    for (; i < ref.size(); ++i) {
        const char ch = ref[i];
        if (ch < '0' || ch > '9')
            return false;
        r = r * 10 + (ch - '0');
        if (r > kMaxRows)
            return false;
    }
    // A row number of 0, as in "A0", is refused. "AB12" gives column 27 and row 11, "12" gives
    // column -1 and row 11, and "AB" gives column 27 and row -1.
    if (ref.empty() || (letters < ref.size() && r == 0))
        return false;
    *column = letters ? c - 1 : -1;
    *row = letters < ref.size() ? r - 1 : -1;
    return true;
}

// What the workbook says about all its sheets.
struct Shared {
    // Indexed by the numbers that cells of type "s" hold.
    std::vector<QString> strings;
    std::vector<bool> dateStyles; // by cell format index
    bool date1904 = false;
};

// The shared string table: each entry's text, runs of rich text joined,
// phonetic guides left out.
void readStrings(ZipReader& zip, const QString& part, Shared& shared, Budget& budget) {
    struct Handler : XmlHandler {
        Shared& shared;
        Budget& budget;
        std::string entry;
        bool inEntry = false, inText = false;
        // A count rather than a flag, so nested rPh elements are closed in step.
        int phonetic = 0;
        Handler(Shared& s, Budget& b) : shared(s), budget(b) {}
        void start(std::string_view n, const char**) override {
            if (n == "si") {
                inEntry = true;
                entry.clear();
            } else if (n == "rPh") {
                ++phonetic;
            } else if (n == "t" && inEntry && !phonetic) {
                inText = true;
            }
        }
        void text(std::string_view s) override {
            if (inText)
                entry += s;
        }
        void end(std::string_view n) override {
            if (n == "t") {
                inText = false;
            } else if (n == "rPh") {
                --phonetic;
            } else if (n == "si") {
                inEntry = false;
                // Checked before the entry is added, so with a limit of N the (N+1)th entry
                // throws. Every si is appended, even an empty one, so the indexes stay in line
                // with the cells' numbers.
                if (qint64(shared.strings.size()) >= budget.limits.strings)
                    budget.tooLarge(
                        QStringLiteral("共享文字超过%1条").arg(countText(budget.limits.strings)));
                shared.strings.push_back(fromUtf8(entry));
                // Charged in UTF-16 units, the size of the QString.
                budget.addCharacters(shared.strings.back().size());
            }
        }
    } handler(shared, budget);
    readXml(zip, part, budget.limits.sheetBytes, budget, handler);
}

// Which cell formats show dates: a built-in date format or a format code with
// a year or day part.
void readStyles(ZipReader& zip, const QString& part, Shared& shared, const Budget& budget) {
    struct Handler : XmlHandler {
        QHash<int, bool> codes;   // custom number format id -> shows a date
        std::vector<int> formats; // number format id of each cell format
        bool inCellFormats = false;
        void start(std::string_view n, const char** a) override {
            if (n == "numFmt")
                codes.insert(toInt(attribute(a, "numFmtId")), dateCode(attribute(a, "formatCode")));
            else if (n == "cellXfs")
                inCellFormats = true;
            else if (n == "xf" && inCellFormats)
                formats.push_back(toInt(attribute(a, "numFmtId"), 0));
        }
        void end(std::string_view n) override {
            if (n == "cellXfs")
                inCellFormats = false;
        }
    } handler;
    readXml(zip, part, budget.limits.smallPartBytes, budget, handler);
    // The index is the xf's place within cellXfs, which is what a cell's s attribute gives. A
    // custom code for an id takes precedence over the built-in meaning of that id.
    shared.dateStyles.resize(handler.formats.size());
    for (std::size_t i = 0; i < handler.formats.size(); ++i) {
        const int id = handler.formats[i];
        const auto code = handler.codes.constFind(id);
        shared.dateStyles[i] =
            code != handler.codes.cend() ? code.value() : builtInDate(std::size_t(id));
    }
}

// The rows of one sheet as they arrive, kept from the first row holding a
// value; past MaxImportRows only counted, for the message.
class SheetRows {
public:
    // The snapshot is taken at construction, so it must happen after the earlier sheets have
    // charged the budget.
    explicit SheetRows(Budget& budget) : m_budget(budget), m_cellsBefore(budget.cells) {}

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
        // The first and last columns keep widening while counting, but nothing is stored or
        // charged.
        if (m_counting)
            return;
        if (column >= m_current.size()) {
            // Only growth is charged: a first value at column 4 charges 5 cells, and a later value
            // at column 2 in the same row charges nothing.
            m_budget.addCells(column + 1 - m_current.size());
            m_current.resize(column + 1);
        }
        m_current[column] = std::move(value);
    }

    void endRow() {
        // A row without values neither starts the kept block nor takes part in the order check.
        if (!m_valued)
            return;
        if (m_first < 0)
            m_first = m_row;
        // Rows must strictly increase. A repeated or earlier row number means the sheet is
        // damaged.
        if (m_row <= m_last)
            m_budget.broken(
                QStringLiteral("第%1行出现在第%2行之后").arg(m_row + 1).arg(m_last + 1));
        m_last = m_row;
        // Once the rows kept span more than MaxImportRows, counting is switched on for good. The
        // rows are dropped to free memory, while m_last keeps advancing for the message.
        if (m_row - m_first > MaxImportRows) {
            m_counting = true;
            m_rows.clear();
        }
        if (m_counting)
            return;
        // Gaps become empty rows so that an index is always row minus first: a first row 3
        // followed by row 6 adds two empty rows for rows 4 and 5.
        while (m_first + m_rows.size() < m_row)
            m_rows.append(QStringList());
        m_rows.append(std::move(m_current));
        m_current = QStringList();
        m_current.reserve(m_lastColumn + 1);
    }

    // Every row from the first column holding a value, as wide as the widest.
    QList<QStringList> take() {
        // The message reports the whole span seen, from the first kept row to the last.
        if (m_counting)
            throw ReadError(tooManyRows(m_last - m_first));
        if (m_rows.isEmpty())
            return {};
        const qsizetype width = m_lastColumn - m_firstColumn + 1;
        // The sheet's charge is reset to rows × width, padding included. For example, 3 rows of
        // width 4 come to 12 cells, whatever set() charged.
        m_budget.addCells(m_cellsBefore + qint64(m_rows.size()) * width - m_budget.cells);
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
    qint64 m_cellsBefore; // what the sheets before this one keep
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

// Turns the values of cells, as the file writes them, into the texts a person
// sees, sharing the copies of texts that repeat.
class CellValues {
public:
    CellValues(const Shared& shared, Budget& budget) : m_shared(shared), m_budget(budget) {}

    QString text(std::string_view type, int style, std::string_view raw, int column) {
        // A cell without a t attribute is a number.
        if (type.empty() || type == "n")
            return number(raw, style, column);
        if (type == "s") {
            // An index that is unparsable or out of range gives an empty text, so the cell is not
            // stored.
            const int i = toInt(trimmed(raw));
            return i >= 0 && std::size_t(i) < m_shared.strings.size()
                       ? m_shared.strings[std::size_t(i)]
                       : QString();
        }
        if (type == "inlineStr" || type == "str")
            return kept(raw, column);
        if (type == "b")
            return raw.empty()           ? QString()
                   : trimmed(raw) == "0" ? QStringLiteral("FALSE")
                                         : QStringLiteral("TRUE");
        if (type == "d") { // an ISO 8601 date and time
            // Only the first ten characters are read. A value that does not parse as a date is
            // kept as text.
            const QDate d = QDate::fromString(fromUtf8(raw.substr(0, 10)), Qt::ISODate);
            return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : kept(raw, column);
        }
        return {}; // an error value ("e")
    }

private:
    // Only spaces, tabs and newlines are removed.
    static std::string_view trimmed(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
            s.remove_suffix(1);
        return s;
    }

    QString number(std::string_view raw, int style, int column) {
        const std::string_view digits = trimmed(raw);
        if (digits.empty())
            return {};
        double v = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // A value that is not a number is kept as text rather than dropped.
        if (error != std::errc() || end != digits.data() + digits.size())
            return kept(raw, column);
        // A cell without a style (-1) or with a style beyond the table is not a date.
        const bool date = style >= 0 && std::size_t(style) < m_shared.dateStyles.size() &&
                          m_shared.dateStyles[std::size_t(style)];
        if (!date) {
            QString t = numberText(v);
            m_budget.addCharacters(t.size());
            return t;
        }
        if (!std::isfinite(v))
            return {};
        // The clamp keeps the conversion to qint64 in range, and the floor takes the day: 45000.75
        // gives day 45000.
        const qint64 day = qint64(std::floor(qBound(-1e9, v, 1e9)));
        const bool cached = day >= 0 && day < kCachedDays;
        // Values on the same day share one text, and a hit is not charged again.
        if (cached && std::size_t(day) < m_days.size() && !m_days[std::size_t(day)].isNull())
            return m_days[std::size_t(day)];
        // Day numbers count from 1900-01-01 as day 1, with a 29 February 1900
        // that never was (so from 1899-12-30 after it); or from 1904-01-01 as day 0.
        QString t;
        if (m_shared.date1904)
            t = dayText(QDate(1904, 1, 1), v);
        else if (day == 60)
            t = QStringLiteral("1900-02-29"); // as the spreadsheet shows it
        else
            t = dayText(day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30), v);
        // Only days from 0 to kCachedDays - 1 are cached. The vector grows to the highest day
        // seen.
        if (cached) {
            if (std::size_t(day) >= m_days.size())
                m_days.resize(std::size_t(day) + 1);
            m_days[std::size_t(day)] = t;
        }
        // Only a newly made text is charged. A cached text returned above is not charged again.
        m_budget.addCharacters(t.size());
        return t;
    }

    // The text to keep. Short texts that repeat down a column (a sex, a
    // department) are kept once; a column whose texts do not repeat (numbers,
    // names) soon stops being looked up.
    QString kept(std::string_view raw, int column) {
        constexpr std::size_t kShort = 18; // bytes: six Chinese characters
        Repeats* repeats = nullptr;
        // Only short texts in a valid column are looked up. Each column has its own table.
        if (raw.size() <= kShort && column >= 0 && column < kMaxColumns) {
            if (std::size_t(column) >= m_repeats.size())
                m_repeats.resize(std::size_t(column) + 1);
            repeats = &m_repeats[std::size_t(column)];
            if (repeats->useless())
                repeats = nullptr;
        }
        if (repeats) {
            ++repeats->lookups;
            // Wrapping raw without a copy is enough for the lookup. The insert below makes a real
            // copy, because raw points into a buffer that the next cell overwrites.
            const QByteArray key = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
            if (auto it = repeats->texts.constFind(key); it != repeats->texts.cend()) {
                ++repeats->found;
                return it.value();
            }
        }
        QString t = fromUtf8(raw);
        // A repeat returned above shares its copy, so it is not charged.
        m_budget.addCharacters(t.size());
        // Once a column holds kMaxRepeats texts, new ones are no longer added, but the existing
        // ones are still found.
        if (repeats && repeats->texts.size() < kMaxRepeats)
            repeats->texts.insert(QByteArray(raw.data(), qsizetype(raw.size())), t);
        return t;
    }

    struct Repeats {
        QHash<QByteArray, QString> texts;
        qint64 lookups = 0;
        qint64 found = 0;
        // After a thousand texts, fewer than half of them seen before.
        bool useless() const { return lookups >= 1000 && found * 2 < lookups; }
    };
    static constexpr qsizetype kMaxRepeats = 4096;
    static constexpr qint64 kCachedDays = 80000; // up to the year 2119
    const Shared& m_shared;
    Budget& m_budget;
    std::vector<Repeats> m_repeats; // by column
    std::vector<QString> m_days;    // the texts of day numbers, by day
};

struct Area {
    // Rows and columns from 0, with both corners included.
    int firstRow, firstColumn, lastRow, lastColumn;
};

// Reads one worksheet part: its cells into rows, its merged areas.
class SheetHandler : public XmlHandler {
public:
    SheetHandler(const Shared& shared, Budget& budget)
        : rows(budget), m_values(shared, budget), m_budget(budget) {}

    SheetRows rows;
    QList<Area> merged;

    void start(std::string_view n, const char** a) override {
        if (n == "c") {
            const std::string_view ref = attribute(a, "r");
            int c = -1, r = -1;
            if (ref.empty())
                c = m_column + 1;
            else if (!cellRef(ref, &c, &r) || c < 0)
                m_budget.broken(QStringLiteral("单元格位置“%1”无效").arg(fromUtf8(ref)));
            // Only the path without a position can reach this, because cellRef stops at column
            // kMaxColumns - 1.
            if (c >= kMaxColumns)
                m_budget.broken(QStringLiteral("单元格位置无效"));
            m_column = c;
            // Copied into a std::string, because expat's attributes last only for the callback.
            m_type = attribute(a, "t");
            m_style = toInt(attribute(a, "s"));
            m_raw.clear();
            m_inCell = true;
        } else if (n == "row") {
            const std::string_view r = attribute(a, "r");
            // A row without a number follows the row before it, so the first one is row 0.
            int row = m_lastRow + 1;
            if (!r.empty()) {
                // An unparsable number gives toInt's -1, so the row is -2 and is refused.
                row = toInt(r) - 1;
                if (row < 0 || row >= kMaxRows)
                    m_budget.broken(QStringLiteral("行号“%1”无效").arg(fromUtf8(r)));
            }
            rows.startRow(row);
            m_lastRow = row;
            m_column = -1;
        } else if (m_inCell && n == "v") {
            m_collect = true;
        } else if (m_inCell && n == "is") {
            m_inInline = true;
        } else if (m_inInline && n == "rPh") {
            ++m_phonetic;
        } else if (m_inInline && n == "t" && !m_phonetic) {
            m_collect = true;
        } else if (n == "mergeCell") {
            const std::string_view ref = attribute(a, "ref");
            const auto colon = ref.find(':');
            Area area{};
            // Only "X:Y" with both corners full references and in order counts. Forms like "A1" or
            // "A:B" are silently left out.
            if (colon != std::string_view::npos &&
                cellRef(ref.substr(0, colon), &area.firstColumn, &area.firstRow) &&
                cellRef(ref.substr(colon + 1), &area.lastColumn, &area.lastRow) &&
                area.firstRow >= 0 && area.firstColumn >= 0 && area.lastRow >= area.firstRow &&
                area.lastColumn >= area.firstColumn) {
                if (merged.size() >= m_budget.limits.mergedAreas)
                    m_budget.tooLarge(QStringLiteral("合并单元格超过%1处")
                                          .arg(countText(m_budget.limits.mergedAreas)));
                merged << area;
            }
        }
    }

    void text(std::string_view s) override {
        if (m_collect)
            m_raw += s;
    }

    void end(std::string_view n) override {
        if (n == "v" || n == "t") {
            m_collect = false;
        } else if (n == "rPh") {
            --m_phonetic;
        } else if (n == "is") {
            m_inInline = false;
        } else if (n == "c") {
            m_inCell = false;
            // Cells before any row element (row -1) are dropped.
            if (rows.row() >= 0) {
                QString t = m_values.text(m_type, m_style, m_raw, m_column);
                // An empty text is not stored, so it neither marks the row as holding a value nor
                // widens the columns.
                if (!t.isEmpty())
                    rows.set(m_column, std::move(t));
            }
        } else if (n == "row") {
            rows.endRow();
        }
    }

private:
    CellValues m_values;
    Budget& m_budget;
    std::string m_raw;  // the text of the cell's value, as written
    std::string m_type; // the cell's t attribute
    int m_style = -1;   // its s attribute
    int m_column = -1;
    int m_lastRow = -1;
    bool m_inCell = false, m_inInline = false, m_collect = false;
    int m_phonetic = 0;
};

void readSheet(ZipReader& zip, const QString& part, const Shared& shared, Sheet& sheet,
               Budget& budget) {
    SheetHandler handler(shared, budget);
    readXml(zip, part, budget.limits.sheetBytes, budget, handler);
    // The first row and column are taken before take(), which trims the rows to start at them.
    const int firstRow = handler.rows.firstRow();
    const int firstColumn = handler.rows.firstColumn();
    sheet.rows = handler.rows.take();
    // A merged area shows its top-left value across all its cells (within the
    // cells read).
    qint64 filled = 0;
    for (const Area& a : handler.merged) {
        // Moved into the coordinates of the kept block. With first row 0 and first column 1, the
        // area B2:C3 gives r0 1, c0 0, r1 2, c1 1, which is 4 cells.
        const int r0 = a.firstRow - firstRow;
        const int c0 = a.firstColumn - firstColumn;
        // Areas that start outside the block are skipped. rows[0].size() is the width, because
        // take() pads every row to it.
        if (sheet.rows.isEmpty() || r0 < 0 || c0 < 0 || r0 >= sheet.rows.size() ||
            c0 >= sheet.rows[0].size())
            continue;
        // The far corner is clipped to the block.
        const int r1 = int(qMin<qsizetype>(a.lastRow - firstRow, sheet.rows.size() - 1));
        const int c1 = int(qMin<qsizetype>(a.lastColumn - firstColumn, sheet.rows[0].size() - 1));
        // Counted over all areas of the sheet, with overlaps counted again, and checked against
        // the cells bound.
        filled += qint64(r1 - r0 + 1) * (c1 - c0 + 1);
        if (filled > budget.limits.cells)
            budget.tooLarge(
                QStringLiteral("合并的单元格超过%1个").arg(countText(budget.limits.cells)));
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
    ZipReader zip(path, notSpreadsheet(path, QStringLiteral("Excel工作簿（.xlsx）")));
    // A package without [Content_Types].xml is reported as damaged, with no reason.
    if (!zip.has(QStringLiteral("[Content_Types].xml")))
        budget.broken();
    // The workbook part, as the package's own relationships name it.
    QString workbook = QStringLiteral("xl/workbook.xml");
    // The default is used when the package names no officeDocument part. If several are named,
    // hash order decides which one is used.
    for (const Relationship& r : relationships(zip, QString(), budget))
        if (r.type == QLatin1String("officeDocument"))
            workbook = r.part;
    if (!zip.has(workbook))
        budget.broken();
    // These relationships resolve both each sheet's r:id and the styles and shared strings parts.
    const QHash<QString, Relationship> rels = relationships(zip, workbook, budget);

    struct Handler : XmlHandler {
        ZipReader& zip;
        const QHash<QString, Relationship>& rels;
        bool date1904 = false;
        QList<std::pair<QString, QString>> sheets; // name, part
        Handler(ZipReader& z, const QHash<QString, Relationship>& r) : zip(z), rels(r) {}
        void start(std::string_view n, const char** a) override {
            if (n == "workbookPr") {
                const std::string_view v = attribute(a, "date1904");
                // Only "1" or "true" switch to the 1904 system.
                date1904 = v == "1" || v == "true";
            } else if (n == "sheet") {
                // An unknown id gives an empty Relationship, whose empty type leaves the sheet
                // out.
                const Relationship r = rels.value(fromUtf8(prefixedAttribute(a, "id")));
                // Only worksheets hold cells; chart sheets and the like are left out.
                if (r.type == QLatin1String("worksheet") && zip.has(r.part))
                    sheets.append(std::make_pair(fromUtf8(attribute(a, "name")), r.part));
            }
        }
        void end(std::string_view) override {}
    } book(zip, rels);
    readXml(zip, workbook, limits.smallPartBytes, budget, book);

    Shared shared;
    shared.date1904 = book.date1904;
    // Styles and shared strings are read before any sheet, because CellValues looks them up. If
    // either part is missing, its table stays empty: "s" cells then give empty texts and no style
    // counts as a date.
    for (const Relationship& r : rels) {
        if (r.type == QLatin1String("styles") && zip.has(r.part))
            readStyles(zip, r.part, shared, budget);
        else if (r.type == QLatin1String("sharedStrings") && zip.has(r.part))
            readStrings(zip, r.part, shared, budget);
    }
    Workbook result;
    // Sheets come in the workbook's order. The one Budget keeps the bounds across all of them.
    for (const auto& [name, part] : book.sheets) {
        Sheet sheet;
        sheet.name = name;
        readSheet(zip, part, shared, sheet, budget);
        result.sheets << sheet;
    }
    return result;
}

} // namespace importing
