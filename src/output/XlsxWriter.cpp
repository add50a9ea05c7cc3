// The workbook (.xlsx) through libxlsxwriter in its constant-memory mode: each
// row goes to a temporary file as soon as the next one starts, so a list of a
// million rows needs no more memory than one row. One sheet named after the
// list: the titles bold in a first row that stays in view, with an auto-filter;
// the grid's column widths; numbers only in number columns; the valid dates of
// a date column as dates shown yyyy-mm-dd; empty values as empty cells.
#include "output/GridWriters.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <cmath>
#include <xlsxwriter.h>

namespace output::detail {

namespace {

// Rows of a sheet below the title row, and its columns.
constexpr qint64 MaxRecords = LXW_ROW_MAX - 1;
constexpr qsizetype MaxColumns = LXW_COL_MAX;
// Characters a cell holds.
constexpr qsizetype MaxCellText = 32767;
// The characters a sheet name may not hold, and its length.
const QString kBadSheetChars = QStringLiteral("[]:*?/\\");
constexpr qsizetype MaxSheetName = 31;

QString sheetName(const QString& listName) {
    QString name;
    for (QChar c : listName)
        if (!kBadSheetChars.contains(c) && c.unicode() >= 0x20)
            name += c;
    // An apostrophe may not begin or end the name.
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name.truncate(MaxSheetName);
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet1");
    return name;
}

// The serial day number of a date as the workbook counts it, or -1 when it
// cannot show it (before 1900-03-01, where its calendar has a day that never was).
double serialDay(const QDate& date) {
    if (!date.isValid() || date < QDate(1900, 3, 1) || date > QDate(9999, 12, 31))
        return -1;
    return double(QDate(1899, 12, 30).daysTo(date));
}

QDate dateOf(const Cell& cell) {
    if (cell.value.typeId() == QMetaType::QDate)
        return cell.value.toDate();
    // yyyy-mm-dd read by hand: the general date parser costs more than the
    // rest of the cell's writing.
    const QStringView t = QStringView(cell.text).trimmed();
    if (t.size() != 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    return QDate(parts[0], parts[1], parts[2]); // invalid for a day that does not exist
}

// Text the workbook can hold: no XML-forbidden control characters (a tab and a
// line break stay), at most MaxCellText characters, whole surrogate pairs.
QByteArray cellText(const QString& text) {
    QString t = text;
    bool clean = true;
    for (QChar c : t)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r')) {
            clean = false;
            break;
        }
    if (!clean) {
        QString kept;
        kept.reserve(t.size());
        for (QChar c : t)
            if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                c == QLatin1Char('\r'))
                kept += c;
        t = kept;
    }
    if (t.size() > MaxCellText) {
        t.truncate(MaxCellText);
        if (t.back().isHighSurrogate())
            t.chop(1);
    }
    return t.toUtf8();
}

class Workbook {
public:
    explicit Workbook(const QString& path) {
        m_path = QFile::encodeName(path);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE; // a million rows outgrow the plain zip format
        m_book = workbook_new_opt(m_path.constData(), &options);
        if (!m_book)
            throw ExportError(QStringLiteral("无法创建工作簿"));
    }
    ~Workbook() {
        if (m_book)
            lxw_workbook_free(m_book); // a stop or a failure: nothing is written
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* book() const { return m_book; }

    // Writes the file; throws ExportError when that fails.
    void close() {
        lxw_workbook* book = m_book;
        m_book = nullptr;
        const lxw_error err = workbook_close(book);
        if (err != LXW_NO_ERROR)
            throw ExportError(QString::fromUtf8(lxw_strerror(err)));
    }

private:
    QByteArray m_path;
    lxw_workbook* m_book = nullptr;
};

void check(lxw_error err) {
    // Cell-level refusals (a text too long) are prevented before writing; what is
    // left is the temporary storage failing.
    if (err != LXW_NO_ERROR)
        throw ExportError(QString::fromUtf8(lxw_strerror(err)));
}

} // namespace

QString xlsxRefusal(const Grid& grid, bool csvOffered) {
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const QString instead = refusalAdvice(csvOffered);
    if (grid.rowCount > MaxRecords)
        return QStringLiteral("这个列表有%1行记录，Excel 工作簿的一个工作表最多容纳%2行记录"
                              "（另有标题行），不能导出为XLSX文件。")
                   .arg(locale.toString(qint64(grid.rowCount)), locale.toString(MaxRecords)) +
               instead;
    if (grid.columns.size() > MaxColumns)
        return QStringLiteral("这个列表有%1列，Excel 工作簿的一个工作表最多容纳%2列，"
                              "不能导出为XLSX文件。")
                   .arg(grid.columns.size())
                   .arg(MaxColumns) +
               instead;
    return {};
}

bool writeXlsxFile(const QString& path, const Grid& grid, ProgressRun* progress) {
    const QString why = xlsxRefusal(grid, true);
    if (!why.isEmpty())
        throw ExportError(why);
    Workbook wb(path);
    lxw_worksheet* sheet = workbook_add_worksheet(wb.book(), sheetName(grid.name).toUtf8());
    if (!sheet)
        throw ExportError(QStringLiteral("无法创建工作表"));
    lxw_format* bold = workbook_add_format(wb.book());
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(wb.book());
    format_set_num_format(dateFormat, "yyyy-mm-dd");

    const auto columns = lxw_col_t(grid.columns.size());
    for (lxw_col_t c = 0; c < columns; ++c) {
        const GridColumn& col = grid.columns[c];
        if (col.width > 0)
            check(worksheet_set_column_pixels(sheet, c, c, uint32_t(col.width), nullptr));
        else if (col.date)
            check(worksheet_set_column(sheet, c, c, 11, nullptr)); // room for yyyy-mm-dd
    }
    worksheet_freeze_panes(sheet, 1, 0);
    if (columns > 0)
        check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(grid.rowCount), columns - 1));

    for (lxw_col_t c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, 0, c, cellText(grid.columns[c].title), bold));

    lxw_row_t row = 0;
    const bool whole = forEachRecord(grid, progress, [&](const QList<Cell>& cells) {
        ++row;
        for (lxw_col_t c = 0; c < columns; ++c) {
            const Cell& cell = cells[c];
            const GridColumn& col = grid.columns[c];
            // Empty values stay empty cells: nothing is written for them.
            if (col.type == FieldType::None || cell.null || cell.text.isEmpty())
                continue;
            bool ok = false;
            if (col.type == FieldType::Integer || col.type == FieldType::Float) {
                const double v = cell.value.toDouble(&ok);
                if (ok && std::isfinite(v)) {
                    check(worksheet_write_number(sheet, row, c, v, nullptr));
                    continue;
                }
            }
            if (col.date || cell.value.typeId() == QMetaType::QDate) {
                const double day = serialDay(dateOf(cell));
                if (day >= 0) {
                    check(worksheet_write_number(sheet, row, c, day, dateFormat));
                    continue;
                }
            }
            // Text, and a value its column's type cannot hold: the shown text.
            check(worksheet_write_string(sheet, row, c, cellText(cell.text), nullptr));
        }
    });
    if (!whole)
        return false; // ~Workbook frees the book without writing; the caller removes path
    wb.close();
    return true;
}

} // namespace output::detail
