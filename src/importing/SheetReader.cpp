/*
 * Turns a spreadsheet file into a Workbook of plain text rows, with the reader chosen by the
 * file's suffix. Files ending in .xlsx and .ods are first refused if they are compound files, with
 * a message for encrypted ones. An .ods is then loaded through orcus behind a factory wrapper that
 * records cells given as dates, and sheetsOf copies each sheet as the text a spreadsheet would
 * show, spreading merged values. A CSV is decoded from its detected encoding, split on the
 * separator its first line uses most, and padded into a rectangle. Every failure reaches the
 * caller as a ReadError naming the user's file.
 */
#include "importing/SheetReader.h"

#include "importing/ReaderCommon.h"
#include "importing/WorkbookPackage.h"
#include "importing/XlsxReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <ixion/address.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <map>
#include <memory>
#include <orcus/csv_parser.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <vector>

namespace importing {

namespace {

namespace ss = orcus::spreadsheet;

// Which cell formats (by index) show dates.
std::vector<bool> dateFormats(const ss::styles& styles) {
    // One flag per cell format index; a format that styles cannot return stays false.
    std::vector<bool> dates(styles.get_cell_formats_count(), false);
    for (std::size_t x = 0; x < dates.size(); ++x) {
        const ss::cell_format_t* xf = styles.get_cell_format(x);
        if (!xf)
            continue;
        // number_format is the number-format id. Built-in ids are judged by id alone, others by
        // the code of the custom format with that identifier; an id that neither matches stays not
        // a date.
        const std::size_t id = xf->number_format;
        if (builtInDate(id)) {
            dates[x] = true;
            continue;
        }
        for (std::size_t n = 0; n < styles.get_number_format_count(); ++n) {
            const ss::number_format_t* nf = styles.get_number_format(n);
            if (nf && nf->identifier == id) {
                dates[x] = dateCode(nf->format_string);
                break;
            }
        }
    }
    return dates;
}

QString dayText(const ss::document& doc, double serial) {
    // Day number 0 is the document's origin date, since dayText adds the floored serial to it.
    const auto origin = doc.get_origin_date();
    return importing::dayText(QDate(origin.year, origin.month, origin.day), serial);
}

// Cells an OpenDocument file types as dates reach the document as plain day
// numbers, without a date format. These wrappers around the document's own
// import interfaces note which cells were given as dates, so that they read as
// dates too.
using DateCells = QSet<qint64>;

// Rows are multiplied by 16384, the column count the document is created with in readWithOrcus, so
// every cell within that width gets its own key.
qint64 cellKey(ss::row_t row, ss::col_t col) {
    return qint64(row) * 16384 + col;
}

// Forwards every call to the wrapped sheet unchanged; only set_date_time and fill_down_cells also
// write to the date set.
class DateNotingSheet : public ss::iface::import_sheet {
public:
    DateNotingSheet(ss::iface::import_sheet* sheet, DateCells* dates) : m(sheet), m_dates(dates) {}
    // inner lets the factory find the wrapper it made for a sheet it is asked for again.
    ss::iface::import_sheet* inner() const { return m; }

    ss::iface::import_sheet_view* get_sheet_view() override { return m->get_sheet_view(); }
    ss::iface::import_sheet_properties* get_sheet_properties() override {
        return m->get_sheet_properties();
    }
    ss::iface::import_data_table* get_data_table() override { return m->get_data_table(); }
    ss::iface::import_auto_filter* get_auto_filter() override { return m->get_auto_filter(); }
    ss::iface::import_table* get_table() override { return m->get_table(); }
    ss::iface::import_conditional_format* get_conditional_format() override {
        return m->get_conditional_format();
    }
    ss::iface::import_named_expression* get_named_expression() override {
        return m->get_named_expression();
    }
    ss::iface::import_array_formula* get_array_formula() override { return m->get_array_formula(); }
    ss::iface::import_formula* get_formula() override { return m->get_formula(); }
    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        m->set_auto(row, col, s);
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
        m->set_string(row, col, sindex);
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override {
        m->set_value(row, col, value);
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override {
        m->set_bool(row, col, value);
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour,
                       int minute, double second) override {
        // The key goes into this sheet's set in the factory's dates map.
        m_dates->insert(cellKey(row, col));
        m->set_date_time(row, col, year, month, day, hour, minute, second);
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf_index) override {
        m->set_format(row, col, xf_index);
    }
    void set_format(ss::row_t row_start, ss::col_t col_start, ss::row_t row_end, ss::col_t col_end,
                    size_t xf_index) override {
        m->set_format(row_start, col_start, row_end, col_end, xf_index);
    }
    void fill_down_cells(ss::row_t src_row, ss::col_t src_col, ss::row_t range_size) override {
        // A fill copies the source cell into the range_size rows below it, so a date source marks
        // those rows as dates too: source row 4 with range 3 marks rows 5 to 7.
        if (m_dates->contains(cellKey(src_row, src_col)))
            for (ss::row_t r = 1; r <= range_size; ++r)
                m_dates->insert(cellKey(src_row + r, src_col));
        m->fill_down_cells(src_row, src_col, range_size);
    }
    ss::range_size_t get_sheet_size() const override { return m->get_sheet_size(); }

private:
    ss::iface::import_sheet* m;
    DateCells* m_dates;
};

// Wraps the document's import factory. Only creating and finding sheets differ; every other call
// goes to the wrapped factory.
class DateNotingFactory : public ss::iface::import_factory {
public:
    explicit DateNotingFactory(ss::import_factory& factory) : m(factory) {}
    // The date cells of each sheet, by sheet index.
    std::map<ss::sheet_t, DateCells> dates;

    ss::iface::import_global_settings* get_global_settings() override {
        return m.get_global_settings();
    }
    ss::iface::import_shared_strings* get_shared_strings() override {
        return m.get_shared_strings();
    }
    ss::iface::import_named_expression* get_named_expression() override {
        return m.get_named_expression();
    }
    ss::iface::import_styles* get_styles() override { return m.get_styles(); }
    ss::iface::import_reference_resolver*
    get_reference_resolver(ss::formula_ref_context_t cxt) override {
        return m.get_reference_resolver(cxt);
    }
    ss::iface::import_pivot_cache_definition*
    create_pivot_cache_definition(ss::pivot_cache_id_t cache_id) override {
        return m.create_pivot_cache_definition(cache_id);
    }
    ss::iface::import_pivot_cache_records*
    create_pivot_cache_records(ss::pivot_cache_id_t cache_id) override {
        return m.create_pivot_cache_records(cache_id);
    }
    // Each appended sheet is handed out wrapped, so all later cell writes to it pass through
    // DateNotingSheet.
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view name) override {
        return wrap(index, m.append_sheet(index, name));
    }
    // Lookups by name or by index return the wrapper made for that sheet, so writes made through
    // them still note dates; a sheet with no wrapper comes back as it is.
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        return find(m.get_sheet(name));
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return find(m.get_sheet(index));
    }
    void finalize() override { m.finalize(); }

private:
    ss::iface::import_sheet* wrap(ss::sheet_t index, ss::iface::import_sheet* sheet) {
        if (!sheet)
            return nullptr;
        // The wrapper writes into dates[index], an entry created here. Entries of a std::map keep
        // their address as other sheets are added.
        m_sheets.push_back(std::make_unique<DateNotingSheet>(sheet, &dates[index]));
        return m_sheets.back().get();
    }
    ss::iface::import_sheet* find(ss::iface::import_sheet* sheet) {
        for (const auto& s : m_sheets)
            if (s->inner() == sheet)
                return s.get();
        return sheet;
    }
    ss::import_factory& m;
    // Owns every wrapper; they live as long as the factory, which outlasts the filter's reading in
    // readWithOrcus.
    std::vector<std::unique_ptr<DateNotingSheet>> m_sheets;
};

// Copies the cells of every sheet out of the loaded document.
Workbook sheetsOf(const ss::document& doc, const std::map<ss::sheet_t, DateCells>& dateCells) {
    // Cell values come from the ixion model, while cell formats and merged areas come from the
    // orcus sheet.
    const ixion::model_context& cx = doc.get_model_context();
    const std::vector<bool> dates = dateFormats(doc.get_styles());
    // Texts that repeat (departments, sexes) share one copy.
    std::vector<QString> strings;
    Workbook book;
    for (ss::sheet_t s = 0; s < ss::sheet_t(doc.get_sheet_count()); ++s) {
        const ss::sheet* sheet = doc.get_sheet(s);
        // A sheet with no noted dates uses this empty set, so the lookups below need no extra
        // check.
        static const DateCells none;
        const auto given = dateCells.find(s);
        const DateCells& typedDates = given == dateCells.end() ? none : given->second;
        Sheet out;
        out.name = QString::fromUtf8(doc.get_sheet_name(s));
        const ixion::abs_range_t range = sheet->get_data_range();
        // A sheet without data is still added, with no rows, so sheet positions match the file.
        if (!range.valid()) {
            book.sheets << out;
            continue;
        }
        const qint64 rowCount = qint64(range.last.row) - range.first.row + 1;
        // The first row holds titles, so only rowCount - 1 counts against MaxImportRows.
        if (rowCount - 1 > MaxImportRows)
            throw ReadError(tooManyRows(rowCount - 1));
        // Copying starts at the data range's first column, so output column 0 is
        // range.first.column in the file.
        const int first = range.first.column;
        const int width = range.last.column - first + 1;
        struct Merge {
            ss::range_t area;
        };
        QList<Merge> merges;
        out.rows.reserve(rowCount);
        for (ss::row_t r = range.first.row; r <= range.last.row; ++r) {
            QStringList row;
            row.reserve(width);
            for (ss::col_t c = first; c <= range.last.column; ++c) {
                const ixion::abs_address_t at(s, r, c);
                QString text;
                switch (cx.get_celltype(at)) {
                case ixion::celltype_t::string: {
                    const ixion::string_id_t id = cx.get_string_identifier(at);
                    if (id != ixion::empty_string_id) {
                        // The cache is indexed by ixion's string id and grows on demand. A null
                        // QString marks an id not converted yet, and a missing string becomes an
                        // empty but non-null one, so it is not looked up again.
                        if (id >= strings.size())
                            strings.resize(id + 1);
                        QString& cached = strings[id];
                        if (cached.isNull()) {
                            const std::string* str = cx.get_string(id);
                            cached = str ? QString::fromStdString(*str) : QStringLiteral("");
                        }
                        text = cached;
                    }
                    break;
                }
                case ixion::celltype_t::numeric: {
                    const double v = cx.get_numeric_value(at);
                    const std::size_t xf = sheet->get_cell_format(r, c);
                    // A number reads as a date when its cell format shows dates or when the
                    // OpenDocument reader gave the cell as a date; otherwise it goes through
                    // numberText.
                    text = (xf < dates.size() && dates[xf]) || typedDates.contains(cellKey(r, c))
                               ? dayText(doc, v)
                               : numberText(v);
                    break;
                }
                case ixion::celltype_t::boolean:
                    text =
                        cx.get_boolean_value(at) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case ixion::celltype_t::formula: {
                    // The value the file keeps for the formula, as last calculated.
                    const ixion::formula_result res = cx.get_formula_result(at);
                    // A numeric result is judged by its cell format alone, and a string result is
                    // taken as it is; other result types leave the cell empty.
                    if (res.get_type() == ixion::formula_result::result_type::value) {
                        const std::size_t xf = sheet->get_cell_format(r, c);
                        text = xf < dates.size() && dates[xf] ? dayText(doc, res.get_value())
                                                              : numberText(res.get_value());
                    } else if (res.get_type() == ixion::formula_result::result_type::string) {
                        text = QString::fromStdString(res.get_string());
                    }
                    break;
                }
                default:
                    break;
                }
                row << text;
                // Areas larger than one cell are collected here and filled in only after the whole
                // sheet has been copied.
                const ss::range_t m = sheet->get_merge_cell_range(r, c);
                if (m.last.row > m.first.row || m.last.column > m.first.column)
                    merges << Merge{m};
            }
            out.rows << row;
        }
        // A merged area shows its top-left value across all its cells.
        for (const Merge& m : merges) {
            // Area corners are made relative to the copied range. An area whose top-left lies
            // outside the range is skipped, and one reaching past the range is cut at its edge.
            const int r0 = m.area.first.row - range.first.row;
            const int c0 = m.area.first.column - first;
            if (r0 < 0 || c0 < 0 || r0 >= out.rows.size() || c0 >= width)
                continue;
            const QString value = out.rows[r0][c0];
            for (int r = r0; r <= m.area.last.row - range.first.row && r < out.rows.size(); ++r)
                for (int c = c0; c <= m.area.last.column - first && c < width; ++c)
                    out.rows[r][c] = value;
        }
        out.mergedAreas = int(merges.size());
        book.sheets << out;
    }
    return book;
}

// The compound-file signature of old Office files, encrypted workbooks included.
bool isCompoundFile(const QByteArray& head) {
    return head.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"));
}

// Returns quietly for any file that is not a compound file. Every compound file ends in a
// ReadError, and the stream name tells an encrypted file from any other.
void refuseOldOrLocked(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReadError(
            QStringLiteral("无法打开文件“%1”：%2").arg(shownName(path), f.errorString()));
    const QByteArray head = f.read(8);
    if (!isCompoundFile(head))
        return;
    // An encrypted workbook is a compound file holding a stream of this name;
    // looked for block by block (the file may be large), blocks overlapping by
    // the name's length.
    f.seek(0);
    // The name is matched as the raw bytes of the UTF-16 literal: 16 units of two bytes each.
    const QByteArray encrypted =
        QByteArray::fromRawData(reinterpret_cast<const char*>(u"EncryptedPackage"), 16 * 2);
    QByteArray tail;
    bool locked = false;
    while (!locked && !f.atEnd()) {
        const QByteArray block = tail + f.read(1 << 20);
        locked = block.contains(encrypted);
        // Carrying the last 31 bytes over means a name split across two 1 MiB reads is still
        // found, for example 10 bytes at the end of one block and 22 at the start of the next.
        tail = block.right(encrypted.size() - 1);
    }
    if (locked)
        throw ReadError(QStringLiteral("文件“%1”设有打开密码，无法读取。"
                                       "请在表格程序中取消密码并另存后，再导入。")
                            .arg(shownName(path)));
    throw ReadError(QStringLiteral("文件“%1”是旧版Excel文件（.xls）或其他Office文件，无法读取。"
                                   "请在表格程序中另存为Excel工作簿（.xlsx）后，再导入。")
                        .arg(shownName(path)));
}

// Reads the file at readable; messages name the user's file, path.
template <class Filter>
Workbook readWithOrcus(const QString& readable, const QString& path, const QString& kind) {
    // The 16384 columns given here are the width cellKey relies on.
    ss::document doc{ss::range_size_t{1048576, 16384}};
    ss::import_factory factory{doc};
    // The values the file keeps are what the user saw; nothing is recalculated.
    factory.set_recalc_formula_cells(false);
    // The filter writes through the noting wrapper, which passes everything on to factory and so
    // into doc, collecting date cells along the way.
    DateNotingFactory noting(factory);
    try {
        Filter filter(&noting);
        filter.read_file(QFile::encodeName(readable).toStdString());
    } catch (const std::exception& e) {
        throw ReadError(notSpreadsheet(path, kind, QString::fromUtf8(e.what())));
    }
    return sheetsOf(doc, noting.dates);
}

Workbook readXlsx(const QString& path) {
    // The compound-file check runs first, so a compound file with this suffix gets its own
    // message.
    refuseOldOrLocked(path);
    return readXlsxWorkbook(path);
}

Workbook readOds(const QString& path) {
    refuseOldOrLocked(path);
    const QString kind = QStringLiteral("OpenDocument电子表格（.ods）");
    ZipReader zip(path, notSpreadsheet(path, kind));
    const QString manifest = QStringLiteral("META-INF/manifest.xml");
    // An encrypted .ods names encryption data in its manifest. The check runs before orcus parses
    // the file.
    if (zip.has(manifest) && zip.read(manifest, 16 << 20).contains("encryption-data"))
        throw ReadError(QStringLiteral("文件“%1”设有打开密码，无法读取。"
                                       "请在表格程序中取消密码并另存后，再导入。")
                            .arg(shownName(path)));
    return readWithOrcus<orcus::orcus_ods>(path, path, kind);
}

// --- CSV ---

struct CsvRows {
    QList<QStringList> rows;
    QStringList row;
    void begin_parse() {}
    void end_parse() {}
    void begin_row() { row.clear(); }
    // The first row holds titles, so the limit applies only to the rows after it. Throwing here
    // stops the parse, and readCsv rethrows the error unchanged.
    void end_row() {
        rows << row;
        if (rows.size() - 1 > MaxImportRows)
            throw ReadError(tooManyRows(rows.size() - 1));
    }
    void cell(const char* p, std::size_t n, bool) {
        QString text = QString::fromUtf8(p, qsizetype(n));
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        row << text;
    }
};

bool validUtf8(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes); // decodes only when converted
    return !utf8.hasError();
}

bool ascii(QByteArrayView bytes) {
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// The text of a CSV file in the encoding it was written in; encoding says which.
QString csvText(const QString& path, const QByteArray& bytes, QString* encoding) {
    // Checked in this order: UTF-8 BOM, UTF-16 little-endian BOM, the whole file as valid UTF-8,
    // then GBK. A pure ASCII file passes the UTF-8 test.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = QStringLiteral("UTF-8（带BOM）");
        return QString::fromUtf8(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        *encoding = QStringLiteral("UTF-16");
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    }
    if (validUtf8(bytes)) {
        *encoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(bytes);
    }
    // Not UTF-8 as a whole: GBK, unless some lines are UTF-8 text and others not.
    int firstUtf8 = 0;
    int firstOther = 0;
    int line = 0;
    // Lines are split at LF. ASCII-only lines fit every candidate and are passed over; the first
    // line number of each kind is kept for the message.
    for (const QByteArray& l : bytes.split(QLatin1Char(0x0a).toLatin1())) {
        ++line;
        if (ascii(l))
            continue;
        if (validUtf8(l)) {
            if (!firstUtf8)
                firstUtf8 = line;
        } else if (!firstOther) {
            firstOther = line;
        }
    }
    if (firstUtf8 && firstOther)
        throw ReadError(
            QStringLiteral("文件“%1”混用了不同的文字编码（第%2行是UTF-8，第%3行是GBK或其他编码），"
                           "无法正确读取。请在表格程序中把它另存为UTF-8编码的CSV文件后，再导入。")
                .arg(shownName(path))
                .arg(firstUtf8)
                .arg(firstOther));
    // GB18030 also decodes GBK text, being a superset of it.
    QStringDecoder gbk("GB18030");
    *encoding = QStringLiteral("GBK");
    return gbk(bytes);
}

// The separator the first line uses most (outside quotes): comma, semicolon (our
// own CSV export) or tab.
char csvSeparator(const QByteArray& text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\n')
            break;
        else if (c == ',')
            ++comma;
        else if (c == ';')
            ++semicolon;
        else if (c == '\t')
            ++tab;
    }
    // Ties favour comma: three equal counts, or a first line with no separators at all, give ','.
    // Semicolon wins a tie with tab. For example, a,b;c;d gives ';'.
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

Workbook readCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError(
            QStringLiteral("无法打开文件“%1”：%2").arg(shownName(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    // Binary content is refused before any decoding: a compound-file head, the PK signature, or
    // any NUL byte.
    if (isCompoundFile(bytes.left(8)) || bytes.startsWith("PK\x03\x04") || bytes.contains('\0'))
        throw ReadError(notSpreadsheet(path, QStringLiteral("CSV文本文件（.csv）")));
    Workbook book;
    // Lines end in LF for the parser, which takes no CR after a quoted cell (a line
    // break inside a cell reads as LF too).
    const QByteArray text = csvText(path, bytes, &book.encoding)
                                .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                .toUtf8();
    CsvRows rows;
    orcus::csv::parser_config config;
    config.delimiters = std::string(1, csvSeparator(text));
    config.text_qualifier = '"';
    try {
        // The parser calls begin_row, cell and end_row on rows as it walks text.
        orcus::csv_parser<CsvRows> parser(text.constData(), std::size_t(text.size()), rows, config);
        parser.parse();
    } catch (const ReadError&) {
        throw;
    } catch (const std::exception& e) {
        throw ReadError(notSpreadsheet(path, QStringLiteral("CSV文本文件（.csv）"),
                                       QString::fromUtf8(e.what())));
    }
    // Trailing empty lines are no rows; every row as wide as the widest.
    while (!rows.rows.isEmpty() && std::all_of(rows.rows.last().cbegin(), rows.rows.last().cend(),
                                               [](const QString& s) { return s.isEmpty(); }))
        rows.rows.removeLast();
    qsizetype width = 0;
    for (const QStringList& r : rows.rows)
        width = qMax(width, r.size());
    // Short rows are padded with null strings so every row has width cells, like the sheets
    // sheetsOf builds.
    for (QStringList& r : rows.rows)
        while (r.size() < width)
            r << QString();
    Sheet sheet;
    // A CSV gives one sheet, named after the file without its suffix.
    sheet.name = QFileInfo(path).completeBaseName();
    sheet.rows = std::move(rows.rows);
    book.sheets << sheet;
    return book;
}

} // namespace

QStringList importFilters() {
    return {QStringLiteral("电子表格 (*.xlsx *.ods *.csv)"),
            QStringLiteral("Excel 工作簿 (*.xlsx)"),
            QStringLiteral("OpenDocument 电子表格 (*.ods)"), QStringLiteral("CSV 文件 (*.csv)")};
}

// The reader is chosen by suffix alone, ignoring case. A .xls file goes through refuseOldOrLocked
// for its specific message, and reaches the general message only when it is not a compound file.
Workbook readWorkbook(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw ReadError(QStringLiteral("文件“%1”不存在。").arg(QDir::toNativeSeparators(path)));
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(path);
    if (suffix == QLatin1String("ods"))
        return readOds(path);
    if (suffix == QLatin1String("csv"))
        return readCsv(path);
    if (suffix == QLatin1String("xls"))
        refuseOldOrLocked(path);
    throw ReadError(QStringLiteral("无法导入文件“%1”：只能导入Excel工作簿（.xlsx）、"
                                   "OpenDocument电子表格（.ods）和CSV文件（.csv）。")
                        .arg(shownName(path)));
}

} // namespace importing
