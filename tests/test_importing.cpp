// Importing employees: reading .xlsx/.ods/.csv files (fixtures made by a second
// writer, openpyxl), matching columns, the row checks and storing.
#include "ScriptedDialogs.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "SecondReader.h"
#include "TestDatabase.h"
#include "importing/ImportPlan.h"
#include "importing/ImportStore.h"
#include "importing/SheetReader.h"
#include "importing/UImportEmployees.h"
#include "importing/XlsxReader.h"
#include "output/GridExport.h"
#include "store/DeptStore.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeStore.h"
#include "store/RecordQuery.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace importing;

namespace {

// Tests the employee import from reading files through matching columns, checking rows and
// storing, and the import window that drives them. Fixtures go into a QTemporaryDir, written
// directly, by openpyxl, or part by part with Python's zipfile so each XML part can be shaped;
// openpyxl also reads back what the program writes. readWorkbook and readXlsxWorkbook with
// XlsxLimits report failure by throwing ReadError, which readError turns into its message.
// planImport gives each row a status and the counts, storeAccepted writes the accepted rows of a
// plan, and the window tests use scripted prompts, file answers and progress.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    // An unwritable path comes back empty, which the reader then refuses like any missing file.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// A workbook made by openpyxl: it names its parts by absolute targets and keeps
// texts in the cells, both of which the reader cannot take as they are.
QString openpyxlBook(const QTemporaryDir& dir, const QString& body,
                     const QString& name = "in.xlsx") {
    // The body runs between creating the workbook and saving it; sys.argv[1] receives the path.
    const QString path = dir.filePath(name);
    secondreader::runPython("import sys, datetime, openpyxl\n"
                            "wb = openpyxl.Workbook()\nws = wb.active\n" +
                                body + "\nwb.save(sys.argv[1])\n",
                            {path});
    return path;
}

// A workbook package written part by part: the Python body sets `sheet` (the
// worksheet's XML, bytes) and may set `sst` (a shared string table), `styles`
// and `wbpr` (the workbook's properties element).
QString packageBook(const QTemporaryDir& dir, const QString& name, const QString& body) {
    // The body runs before the package is built, so leaving sst or styles as None leaves out that
    // part and its relationship; the workbook always holds one sheet named "S".
    const QString path = dir.filePath(name);
    secondreader::runPython(
        R"(import sys, zipfile
NS = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
sst = styles = None
wbpr = b''
)" + body + R"(
def rels(items):
    return ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
        ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items) +
        '</Relationships>')
parts = {'xl/worksheets/sheet1.xml': sheet}
wbrels = [('rId1', REL, 'worksheet', 'worksheets/sheet1.xml')]
if sst is not None:
    parts['xl/sharedStrings.xml'] = sst
    wbrels.append(('rId2', REL, 'sharedStrings', 'sharedStrings.xml'))
if styles is not None:
    parts['xl/styles.xml'] = styles
    wbrels.append(('rId3', REL, 'styles', 'styles.xml'))
parts['[Content_Types].xml'] = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
    'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
parts['_rels/.rels'] = rels([('rId1', REL, 'officeDocument', 'xl/workbook.xml')])
parts['xl/_rels/workbook.xml.rels'] = rels(wbrels)
parts['xl/workbook.xml'] = (b'<workbook ' + NS + b' xmlns:r="' + REL.encode() + b'">' + wbpr +
    b'<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
for n, d in parts.items():
    z.writestr(n, d)
z.close()
)",
        {path});
    return path;
}

// With limits, the xlsx reader runs under those bounds; without, readWorkbook chooses a reader for
// the file. An empty result means nothing was thrown, so a compare against a message fails visibly
// when reading succeeded.
QString readError(const QString& path, const XlsxLimits* limits = nullptr) {
    try {
        if (limits)
            readXlsxWorkbook(path, *limits);
        else
            readWorkbook(path);
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

// The titles the program's own list writes, and a row passing every check.
const QStringList kTitles{
    "职工编号",     "姓名",         "性别",     "一级部门", "二级部门", "出生日期", "身份证号",
    "政治面貌",     "教育程度",     "职工类型", "职称",     "职务",     "银行类型", "银行账号",
    "养老保险账号", "医疗保险账号", "合同类型", "电话",     "手机",     "其它电话", "现住址"};

// The cells follow kTitles' order; an empty number asks the plan for a new one, and the department
// pair is the one addDepartments creates.
QStringList goodRow(const QString& number = {}, const QString& name = "张三") {
    return {number,
            name,
            "男",
            "办公室",
            "文书科",
            "1990-03-01",
            "110101199003071234",
            "群众",
            "本科",
            "正式工",
            "无",
            "科员",
            "工商银行",
            "6222000011112222",
            "0",
            "0",
            "固定期限",
            "010-12345678",
            "13800000000",
            "0",
            "北京市海淀区"};
}

// The title row always comes first, so the data rows count from spreadsheet row 2.
Sheet sheetOf(const QList<QStringList>& rows) {
    Sheet s;
    s.name = "职工";
    s.rows << kTitles << rows;
    return s;
}

// A CSV file (UTF-8, commas, every cell quoted) of the titles and rows.
QByteArray csvOf(const QList<QStringList>& rows) {
    // Quotes inside a cell are doubled and rows end in CRLF; csvOf({}) gives the title line only.
    QByteArray bytes;
    for (const QStringList& row : QList<QStringList>{kTitles} + rows) {
        QStringList cells;
        for (const QString& c : row)
            cells << '"' + QString(c).replace('"', "\"\"") + '"';
        bytes += cells.join(',').toUtf8() + "\r\n";
    }
    return bytes;
}

void addDepartments(store::Database& db) {
    // The id returned for 办公室 becomes the parent of 文书科, the pair goodRow uses.
    store::DeptStore depts(db);
    const int office = depts.InsertDept(0, true, "办公室");
    depts.InsertDept(office, false, "文书科");
}

int employeeCount(store::Database& db) {
    return db.scalar("SELECT COUNT(*) FROM employee").toInt();
}

} // namespace

class TestImporting : public QObject {
    Q_OBJECT

private slots:
    // --- reading ---

    // A workbook whose parts the reader cannot find as written and whose texts
    // sit in the cells is read whole, as the user sees it: dates, numbers,
    // cached formula values, merged cells, every sheet.
    void readsAWorkbookAsTheUserSeesIt() {
        // openpyxl writes the date and datetime as dates, 12.5 and 1e15 as numbers, and the
        // formula with no cached value.
        QTemporaryDir dir;
        const QString path = openpyxlBook(
            dir, "ws.title = '职工'\n"
                 "ws.append(['职工编号', '姓名', '出生日期', '数', '公式'])\n"
                 "ws.append(['000001', '张三', datetime.date(1990, 3, 1), 12.5, '=D2*2'])\n"
                 "ws.append(['0002', '李四', '2024/3/1', 3, None])\n"
                 "ws.append([None, '王五', datetime.datetime(2001, 12, 31, 8, 30), 1e15, None])\n"
                 "ws.merge_cells('A5:A6')\nws['A5'] = '合并'\nws['B6'] = '下'\n"
                 "wb.create_sheet('第二')['B2'] = '只有一格'\n");
        // The formula's cached value, as a spreadsheet program would have saved it.
        secondreader::runPython(
            "import sys, zipfile\n"
            "src = zipfile.ZipFile(sys.argv[1]); parts = {n: src.read(n) for n in src.namelist()}\n"
            "src.close()\n"
            "parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace("
            "b'<f>D2*2</f><v></v>', b'<f>D2*2</f><v>25</v>')\n"
            "out = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "[out.writestr(n, d) for n, d in parts.items()]\nout.close()\n",
            {path});
        const Workbook book = readWorkbook(path);
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets[0].name, "职工");
        QCOMPARE(book.sheets[1].name, "第二");
        // Text stays as typed ("0002", "2024/3/1"), the datetime loses its time, 1e15 is written
        // in full, short rows are padded with empty cells, and the merged value is repeated into
        // A6.
        const QList<QStringList> expected{
            {"职工编号", "姓名", "出生日期", "数", "公式"},
            {"000001", "张三", "1990-03-01", "12.5", "25"},
            {"0002", "李四", "2024/3/1", "3", ""},
            {"", "王五", "2001-12-31", "1000000000000000", ""},
            {"合并", "", "", "", ""},
            {"合并", "下", "", "", ""},
        };
        QCOMPARE(book.sheets[0].rows, expected);
        QCOMPARE(book.sheets[0].mergedAreas, 1);
        // Only B2 is filled on the second sheet, yet it reads as one row of one cell: rows and
        // columns before the first used cell are dropped.
        QCOMPARE(book.sheets[1].rows, (QList<QStringList>{{"只有一格"}}));
    }

    // Every kind of cell a workbook writes: shared strings (rich text runs
    // joined, phonetic guides left out), inline strings, numbers, booleans,
    // error values, cached formula texts, dates by a built-in or a custom
    // format, rows and columns left out (the sheet starts at B2).
    void readsEveryKindOfCell_data() {
        // The same serial 45352 is 2024-03-01 counted from 1900 and 2028-03-02 from 1904, the 1904
        // system being 1462 days later.
        QTest::addColumn<QString>("wbpr");
        QTest::addColumn<QString>("date");
        QTest::newRow("1900 dates") << ""
                                    << "2024-03-01";
        QTest::newRow("1904 dates") << "<workbookPr date1904=\"1\"/>"
                                    << "2028-03-02";
    }

    void readsEveryKindOfCell() {
        QFETCH(QString, wbpr);
        QFETCH(QString, date);
        QTemporaryDir dir;
        // String 1 joins its two runs to "Rich " and drops the ruby; B5 uses built-in format 14
        // and C5 the custom date format, whose .75 of a day is dropped; D5's text format still
        // reads 007 as the number 7; row 4 is absent; F6 has a style but no value.
        const QString path = packageBook(dir, "kinds.xlsx", "wbpr = b'" + wbpr + R"('
sst = (b'<sst ' + NS + b'><si><t>\xe5\xa7\x93\xe5\x90\x8d</t></si>'
  b'<si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space="preserve">ch </t></r>'
  b'<rPh sb="0" eb="1"><t>ruby</t></rPh></si><si><t>a&amp;b</t></si></sst>')
styles = (b'<styleSheet ' + NS + b'><numFmts count="1"><numFmt numFmtId="200" '
  b'formatCode="[Red]&quot;day&quot; yyyy/mm/dd"/></numFmts>'
  b'<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
  b'<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="200"/>'
  b'<xf numFmtId="49"/></cellXfs></styleSheet>')
sheet = (b'<worksheet ' + NS + b'><sheetData>'
  b'<row r="2"><c r="B2" t="s"><v>0</v></c><c r="C2" t="s"><v>1</v></c><c r="D2" t="s"><v>2</v></c></row>'
  b'<row r="3"><c r="B3" t="inlineStr"><is><t>x</t></is></c><c r="C3" t="b"><v>1</v></c>'
  b'<c r="D3" t="b"><v>0</v></c><c r="E3" t="e"><v>#DIV/0!</v></c></row>'
  b'<row r="5"><c r="B5" s="1"><v>45352</v></c><c r="C5" s="2"><v>45352.75</v></c>'
  b'<c r="D5" s="3"><v>007</v></c><c r="E5"><v>0.1</v></c></row>'
  b'<row r="6"><c r="C6" t="str"><f>A1&amp;"!"</f><v>hi!</v></c><c r="F6" s="1"/></row>'
  b'</sheetData></worksheet>')
)");
        const Workbook book = readWorkbook(path);
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].name, "S");
        // Four columns, B to E: the empty F6 widens nothing, the missing row 4 is a row of empty
        // cells, and the error value reads as empty.
        const QList<QStringList> expected{
            {"姓名", "Rich ", "a&b", ""}, {"x", "TRUE", "FALSE", ""}, {"", "", "", ""},
            {date, date, "7", "0.1"},     {"", "hi!", "", ""},
        };
        QCOMPARE(book.sheets[0].rows, expected);
    }

    // A workbook is outside input: a file made to exhaust the memory or the
    // time of its reader is refused with a message, within bounds (here made
    // small so that the fixtures stay small).
    void refusesHostileWorkbooks_data() {
        // limit names the single XlsxLimits field to shrink; an empty one keeps the bounds the
        // program uses.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        const QString tooLarge = "文件“h.xlsx”超出了一次导入能读取的范围（%1），无法读取。"
                                 "请把它分成几个文件，分批导入。";
        const QString refused = "文件“h.xlsx”不是Excel工作簿（.xlsx），无法读取。\n（%1）";
        // 3 MB of spaces unpacks past a sheetBytes bound of 1 MB.
        QTest::newRow("unpacks to more than a part may")
            << "sheet = b'<worksheet ' + NS + b'><sheetData>' + b' ' * (3 << 20) + "
               "b'</sheetData></worksheet>'"
            << "sheetBytes" << tooLarge.arg("其中一部分解压后超过1 MB");
        // Eight nested entities would expand a few characters a hundred-million-fold; the reader
        // refuses any DTD before expanding.
        QTest::newRow("entity expansion")
            << "sheet = (b'<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">'\n"
               "  + b''.join(b'<!ENTITY %c \"' % (98 + i) + (b'&%c;' % (97 + i)) * 10 + b'\">' "
               "for i in range(8))\n"
               "  + b']><worksheet ' + NS + b'><sheetData><row r=\"1\"><c r=\"A1\" "
               "t=\"inlineStr\"><is><t>&i;</t></is></c></row></sheetData></worksheet>')"
            << "" << refused.arg("文件含有文档类型声明（DTD），为安全起见不予读取");
        QTest::newRow("deep nesting")
            << "sheet = b'<worksheet ' + NS + b'><sheetData>' + b'<a>' * 100000 + b'</a>' * "
               "100000 + b'</sheetData></worksheet>'"
            << "" << refused.arg("XML嵌套超过64层");
        QTest::newRow("huge shared string table")
            << "sst = b'<sst ' + NS + b'>' + b'<si><t>x</t></si>' * 1001 + b'</sst>'\n"
               "sheet = b'<worksheet ' + NS + b'><sheetData/></worksheet>'"
            << "strings" << tooLarge.arg("共享文字超过1,000条");
        QTest::newRow("one huge text")
            << "sheet = b'<worksheet ' + NS + b'><sheetData><row r=\"1\"><c r=\"A1\" "
               "t=\"inlineStr\"><is><t>' + b'x' * 1000001 + "
               "b'</t></is></c></row></sheetData></worksheet>'"
            << "characters" << tooLarge.arg("文字超过1,000,000个字符");
        // With the bounds the program uses: a cell in the last column of every
        // row would make each row 16,384 cells wide.
        QTest::newRow("far cells")
            << "sheet = b'<worksheet ' + NS + b'><sheetData>' + b''.join(b'<row r=\"%d\"><c "
               "r=\"XFD%d\"><v>1</v></c><c r=\"A%d\"><v>1</v></c></row>' % (i, i, i) for i "
               "in range(1, 2000)) + b'</sheetData></worksheet>'"
            << "" << tooLarge.arg("单元格超过12,000,000个");
        // Row 2 after row 5 is refused instead of being sorted.
        QTest::newRow("rows out of order")
            << "sheet = b'<worksheet ' + NS + b'><sheetData><row r=\"5\"><c r=\"A5\"><v>1</v>"
               "</c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row></sheetData></worksheet>'"
            << "" << refused.arg("第2行出现在第5行之后");
    }

    void refusesHostileWorkbooks() {
        QFETCH(QString, body);
        QFETCH(QString, limit);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = packageBook(dir, "h.xlsx", body);
        // Every bound stays at the program's value except the one the row names.
        XlsxLimits limits;
        if (limit == "sheetBytes")
            limits.sheetBytes = 1 << 20;
        else if (limit == "strings")
            limits.strings = 1000;
        else if (limit == "characters")
            limits.characters = 1000000;
        QCOMPARE(readError(path, &limits), message);
    }

    void readsAnOpenDocumentSheet() {
        QTemporaryDir dir;
        const QString path = dir.filePath("in.ods");
        secondreader::runPython(
            R"(import sys, zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
def s(t): return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % t
content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2">'
  '<office:body><office:spreadsheet><table:table table:name="名单">'
  '<table:table-row>%s%s%s</table:table-row>'
  '<table:table-row>%s<table:table-cell office:value-type="date" office:date-value="1990-03-01">'
  '<text:p>1990/3/1</text:p></table:table-cell>'
  '<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>'
  '</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>'
  ) % (ns, s('姓名'), s('出生日期'), s('数'), s('张三'))
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('mimetype', 'application/vnd.oasis.opendocument.spreadsheet')
z.writestr('META-INF/manifest.xml', '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
  'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry '
  'manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
  '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>')
z.writestr('content.xml', content)
z.close()
)",
            {path});
        const Workbook book = readWorkbook(path);
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].name, "名单");
        QCOMPARE(book.sheets[0].rows,
                 (QList<QStringList>{{"姓名", "出生日期", "数"}, {"张三", "1990-03-01", "42"}}));
    }

    // CSV in UTF-8 with or without BOM or in GBK; quotes, doubled quotes, a line
    // break inside a cell; comma, semicolon (the program's own CSV) or tab.
    void readsCsvInEveryEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        // A quoted cell with doubled quotes, one with a line break, and an empty last cell.
        const QString text =
            "姓名,备注,部门\r\n\"张三\",\"说\"\"好\"\"\",办公室\r\n李四,\"两\n行\",\r\n";
        const QList<QStringList> rows{
            {"姓名", "备注", "部门"}, {"张三", "说\"好\"", "办公室"}, {"李四", "两\n行", ""}};
        // encoding is the name book.encoding must report, the BOM being named separately.
        QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8";
        QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8() << "UTF-8（带BOM）";
        QTest::newRow("GBK") << QByteArray(QStringEncoder("GBK").encode(text)) << "GBK";
        QString semicolons = text;
        semicolons.replace(',', ';');
        // The same text with semicolons, so the delimiter is found by the reader and not assumed.
        QTest::newRow("semicolons, GBK")
            << QByteArray(QStringEncoder("GBK").encode(semicolons)) << "GBK";
    }

    void readsCsvInEveryEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QTemporaryDir dir;
        // The only sheet is named after the file's base name.
        const Workbook book = readWorkbook(writeFile(dir, "名单.csv", bytes));
        QCOMPARE(book.encoding, encoding);
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].name, "名单");
        QCOMPARE(book.sheets[0].rows, (QList<QStringList>{{"姓名", "备注", "部门"},
                                                          {"张三", "说\"好\"", "办公室"},
                                                          {"李四", "两\n行", ""}}));
    }

    void refusesWhatItCannotRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A file signature followed by zero bytes, shared by the password case and the old-format
        // case.
        const QByteArray cfb = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
        QTest::newRow("no spreadsheet") << "a.xlsx" << QByteArray("just some text")
                                        << "文件“a.xlsx”不是Excel工作簿（.xlsx），无法读取。";
        QTest::newRow("password")
            << "p.xlsx" << cfb + QByteArray(reinterpret_cast<const char*>(u"EncryptedPackage"), 32)
            << "文件“p.xlsx”设有打开密码，无法读取。"
               "请在表格程序中取消密码并另存后，再导入。";
        QTest::newRow("old xls") << "o.xls" << cfb
                                 << "文件“o.xls”是旧版Excel文件（.xls）或其他Office文件，无法读取。"
                                    "请在表格程序中另存为Excel工作簿（.xlsx）后，再导入。";
        QTest::newRow("mixed encodings")
            << "m.csv"
            << QByteArray("a,b\r\n" + QString("张三,1\r\n").toUtf8() +
                          QByteArray(QStringEncoder("GBK").encode(QString("李四,2\r\n"))))
            << "文件“m.csv”混用了不同的文字编码（第2行是UTF-"
               "8，第3行是GBK或其他编码），无法正确读取。"
               "请在表格程序中把它另存为UTF-8编码的CSV文件后，再导入。";
        QTest::newRow("zip as csv") << "z.csv" << QByteArray("PK\x03\x04rest", 8)
                                    << "文件“z.csv”不是CSV文本文件（.csv），无法读取。";
        // Only the extension makes this file refused, before its content is looked at.
        QTest::newRow("other type") << "x.doc" << QByteArray("x")
                                    << "无法导入文件“x.doc”：只能导入Excel工作簿（.xlsx）、"
                                       "OpenDocument电子表格（.ods）和CSV文件（.csv）。";
    }

    void refusesWhatItCannotRead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(readError(writeFile(dir, name, bytes)), message);
    }

    // More rows than one import takes is refused (a CSV is counted as it is
    // read, a workbook before it is read).
    void refusesTooManyRows() {
        QTemporaryDir dir;
        QByteArray csv = "姓名\n";
        // The loop writes MaxImportRows + 1 data rows after the title, one more than allowed, so
        // the message counts 250,001.
        for (qsizetype i = 0; i <= MaxImportRows; ++i)
            csv += "x\n";
        QCOMPARE(readError(writeFile(dir, "big.csv", csv)),
                 "表格有250,001行数据，一次最多导入250,000行。请把它分成几个文件，分批导入。");
        // 250,002 appended rows, the first taken as titles, again give 250,001 data rows.
        const QString book = openpyxlBook(dir, "for i in range(250002): ws.append(['x'])\n");
        QCOMPARE(readError(book),
                 "表格有250,001行数据，一次最多导入250,000行。请把它分成几个文件，分批导入。");
    }

    // --- matching and checking ---

    void matchesTitlesToFields() {
        const QList<store::EmployeeField>& fields = store::employeeFields();
        // m[i] is an index into employeeFields, or negative for a title that matches nothing.
        const ColumnMapping m = matchColumns(
            {"职工编号", " 姓名： ", "工号", "EMPLOYEE_IDCARD", "生日", "未知", "部门"});
        const auto column = [&](int i) {
            return m[i] < 0 ? QString() : QString::fromLatin1(fields[m[i]].column);
        };
        QCOMPARE(column(0), "employee_id");
        // Spaces and the trailing colon are ignored when matching.
        QCOMPARE(column(1), "employee_name");
        // 工号 would match the number, which column 0 already holds.
        QCOMPARE(column(2), QString()); // the number is matched by its first column only
        // A column name matches regardless of case.
        QCOMPARE(column(3), "employee_idcard");
        QCOMPARE(column(4), "employee_birthday");
        QCOMPARE(column(5), QString());
        // A bare 部门 goes to the first-level department.
        QCOMPARE(column(6), "employee_firstdept");
    }

    void recognisesDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date"); // "-": no date
        QTest::newRow("iso") << "2024-03-01"
                             << "2024-03-01";
        QTest::newRow("short") << "2024-3-1"
                               << "2024-03-01";
        QTest::newRow("slashes") << "2024/03/01"
                                 << "2024-03-01";
        QTest::newRow("chinese") << "2024年3月1日"
                                 << "2024-03-01";
        QTest::newRow("compact") << "20240301"
                                 << "2024-03-01";
        QTest::newRow("with time") << "2024-03-01 08:00:00"
                                   << "2024-03-01";
        QTest::newRow("empty") << "  "
                               << "";
        QTest::newRow("no such day") << "2023-02-29"
                                     << "-";
        QTest::newRow("text") << "不详"
                              << "-";
    }

    void recognisesDates() {
        QFETCH(QString, text);
        QFETCH(QString, date);
        const auto d = normaliseDate(text);
        // A missing result shows as "-", as the data rows mark it.
        QCOMPARE(d.has_value() ? *d : QStringLiteral("-"), date);
    }

    // One changed cell of a good row, and the status the preview shows: the
    // entry form's own words, or the import's for what the form cannot meet.
    void checksEveryRow_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        QTest::newRow("good") << "姓名"
                              << "张三"
                              << "新增";
        QTest::newRow("name too long") << "姓名" << QString(11, QChar(0x5F20))
                                       << "姓名不能为空或超过10个字，请输入正确的姓名！";
        QTest::newRow("ID card 16") << "身份证号"
                                    << "1234567890123456"
                                    << "你输入的号码位数：16位，请输入正确的身份证号码！";
        QTest::newRow("no first dept") << "一级部门"
                                       << ""
                                       << "请选择一级部门！";
        QTest::newRow("unknown dept") << "一级部门"
                                      << "财务处"
                                      << "一级部门“财务处”不存在";
        QTest::newRow("dept with trailing blanks") << "一级部门"
                                                   << "办公室  "
                                                   << "新增";
        QTest::newRow("unknown second dept") << "二级部门"
                                             << "档案科"
                                             << "二级部门“档案科”不在一级部门“办公室”之下";
        QTest::newRow("no second dept") << "二级部门"
                                        << "无"
                                        << "新增";
        QTest::newRow("text in a date") << "出生日期"
                                        << "不详"
                                        << "生日“不详”不是有效的日期";
        QTest::newRow("date typed in chinese") << "出生日期"
                                               << "1990年3月1日"
                                               << "新增";
        QTest::newRow("bank account 21")
            << "银行账号" << QString(21, '1')
            << "请正确输入正确的银行账号(最长20位)！,如果没有账号请输入０";
        QTest::newRow("no address") << "现住址"
                                    << " "
                                    << "请输入现住址！";
    }

    void checksEveryRow() {
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, status);
        TestDatabase t;
        addDepartments(t.db());
        // The good row with one cell replaced, so any status other than 新增 comes from that cell
        // alone.
        QStringList row = goodRow();
        row[kTitles.indexOf(title)] = value;
        const Sheet sheet = sheetOf({row});
        // All titles matched and default options: no update, no department created.
        const ImportPlan plan = planImport(t.db(), sheet, matchColumns(kTitles), {});
        QCOMPARE(plan.rows.size(), 1);
        QCOMPARE(statusText(plan.rows[0]), status);
    }

    // Numbers: a new one by the numbering rule for an empty cell (past numbers in
    // use), the same number twice refused, an existing one skipped or updated.
    void numbersAndOptions() {
        TestDatabase t;
        addDepartments(t.db());
        // Numbers have 6 digits and the last one given out was 5, while 000006 already exists
        // outside that counter.
        t.db().exec("UPDATE systemSet SET Employee_number = 6, EndEmployee_id = 5");
        t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES ('000006', '旧')");
        // Rows: new, 000009, 000009 again, existing 000006, new, and an all-empty row.
        const Sheet sheet = sheetOf({goodRow(), goodRow("000009"), goodRow("000009"),
                                     goodRow("000006"), goodRow(), QStringList(kTitles.size())});
        const ColumnMapping m = matchColumns(kTitles);

        ImportPlan plan = planImport(t.db(), sheet, m, {});
        QStringList statuses;
        QStringList numbers;
        for (const RowPlan& r : plan.rows) {
            statuses << statusText(r);
            numbers << r.number;
        }
        // The duplicate names row 3, the first 000009, counting the title row as row 1.
        QCOMPARE(statuses, (QStringList{"新增", "新增", "职工编号“000009”与第3行重复",
                                        "跳过（职工编号已存在）", "新增", "跳过（空行）"}));
        // 000006 is taken, the file holds 000009: new numbers come after both.
        QCOMPARE(numbers[0], "000010");
        QCOMPARE(numbers[4], "000011");
        QCOMPARE(plan.lastNumber, 11);
        // added counts both new rows and the first 000009; skipped counts the existing number and
        // the empty row; refused the duplicate.
        QCOMPARE(plan.added, 3);
        QCOMPARE(plan.skipped, 2);
        QCOMPARE(plan.refused, 1);

        ImportOptions update;
        update.updateExisting = true;
        plan = planImport(t.db(), sheet, m, update);
        // Row 3 is the 000006 row, which the update option turns from skipped into updated.
        QCOMPARE(statusText(plan.rows[3]), "更新");
        QCOMPARE(plan.updated, 1);

        // A width too short for the next number refuses the rows that need one.
        t.db().exec("UPDATE systemSet SET Employee_number = 3, EndEmployee_id = 999");
        plan = planImport(t.db(), sheetOf({goodRow()}), m, {});
        QCOMPARE(statusText(plan.rows[0]), "您设置的员工编号位数过短，请重新设置！");
    }

    void unknownDepartmentsCanBeCreated() {
        TestDatabase t;
        QStringList a = goodRow();
        a[kTitles.indexOf("一级部门")] = "财务处";
        a[kTitles.indexOf("二级部门")] = "会计科";
        QStringList b = a;
        ImportOptions create;
        create.createDepts = true;
        const Sheet sheet = sheetOf({a, b});
        const ImportPlan plan = planImport(t.db(), sheet, matchColumns(kTitles), create);
        QCOMPARE(plan.added, 2);
        // Two rows share one new pair, which counts once as a first-level and once as a
        // second-level department.
        QCOMPARE(plan.newDepts.size(), 2); // each department once
        QVERIFY(storeAccepted(t.db(), sheet, matchColumns(kTitles), plan, nullptr).stored);
        store::DeptStore depts(t.db());
        QCOMPARE(depts.FillFirstDeptList(), QStringList{"财务处"});
        QCOMPARE(depts.FillSecondDeptList("财务处"), QStringList{"会计科"});
    }

    void sheetsWithoutDataAreNamed() {
        Sheet s;
        s.name = "空表";
        QCOMPARE(sheetProblem(s), "工作表“空表”是空的，没有可导入的职工。");
        s.rows << kTitles;
        QCOMPARE(sheetProblem(s), "工作表“空表”只有标题行，没有可导入的职工。");
        s.rows << goodRow();
        // A title row and one data row are enough to leave no problem.
        QCOMPARE(sheetProblem(s), QString());
    }

    // --- storing ---

    void storesAcceptedRowsInOneGo() {
        TestDatabase t;
        addDepartments(t.db());
        // 6-digit numbers with the counter at 0.
        t.db().exec("UPDATE systemSet SET Employee_number = 6, EndEmployee_id = 0");
        store::EmployeeRecord old;
        old.set("employee_id", "000001");
        old.set("employee_name", "旧名");
        old.set("employee_memo", "保留");
        // insertNumbered stores 000001 with a memo that the import file has no column for.
        store::EmployeeStore(t.db()).insertNumbered(old, false, 1);
        QStringList changed = goodRow("000001", "新名");
        QStringList refused = goodRow({}, "");
        // Rows: new 甲, an update of 000001, an empty name that is refused, and 乙 with its own
        // 000050.
        const Sheet sheet = sheetOf({goodRow({}, "甲"), changed, refused, goodRow("000050", "乙")});
        ImportOptions options;
        options.updateExisting = true;
        const ImportPlan plan = planImport(t.db(), sheet, matchColumns(kTitles), options);
        const ImportResult result =
            storeAccepted(t.db(), sheet, matchColumns(kTitles), plan, nullptr);
        QVERIFY(result.stored);
        // The refused row is counted among the skipped in the summary.
        QCOMPARE(summaryText(result), "已导入 2 名职工，更新 1 名，跳过 1 行");
        store::EmployeeStore employees(t.db());
        QCOMPARE(employeeCount(t.db()), 3);
        const auto updated = employees.load("000001");
        QCOMPARE(updated->value("employee_name"), "新名");
        QCOMPARE(updated->value("employee_memo"), "保留"); // not in the file: kept
        // 甲 is the first row yet gets 000051, one past the file's 000050.
        QCOMPARE(employees.load("000051")->value("employee_name"), "甲");
        QCOMPARE(employees.load("000050")->value("employee_idcard"), "110101199003071234");
        QCOMPARE(employees.load("000050")->value("employee_birthday"), "1990-03-01");
        // The counter ends at the highest number given, 51.
        QCOMPARE(employees.numbering().last, 51);
    }

    // Stopping half-way or a failure while storing leaves the database as it
    // was: no employee, no department, the counter unchanged.
    void stopOrFailureStoresNothing_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("stopped") << false;
        QTest::newRow("failure") << true;
    }

    void stopOrFailureStoresNothing() {
        QFETCH(bool, fail);
        TestDatabase t;
        t.db().exec("UPDATE systemSet SET Employee_number = 6, EndEmployee_id = 0");
        QList<QStringList> rows;
        // 50 rows all naming one first-level department that does not exist yet.
        for (int i = 0; i < 50; ++i) {
            QStringList r = goodRow();
            r[kTitles.indexOf("一级部门")] = "新部门";
            rows << r;
        }
        const Sheet sheet = sheetOf(rows);
        ImportOptions create;
        create.createDepts = true;
        const ImportPlan plan = planImport(t.db(), sheet, matchColumns(kTitles), create);
        QCOMPARE(plan.added, 50);
        ScriptedProgress progress;
        // ProgressRun announces 50 steps; ScriptedProgress can stop the run part way.
        ProgressRun run("正在导入", "名职工", 50);
        if (fail) {
            // The trigger aborts the 31st insert, once 30 employees are stored.
            injectFailure(t.db(), "CREATE TRIGGER disk_full BEFORE INSERT ON employee "
                                  "WHEN (SELECT COUNT(*) FROM employee) >= 30 "
                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
            QVERIFY_THROWS_EXCEPTION(
                store::DbError, storeAccepted(t.db(), sheet, matchColumns(kTitles), plan, &run));
        } else {
            // The stop comes after 30 rows, so storeAccepted returns with stored false instead of
            // throwing.
            progress.stopAfter = 30;
            QVERIFY(!storeAccepted(t.db(), sheet, matchColumns(kTitles), plan, &run).stored);
        }
        // Whether stopped or failed, the 30 employees, the new department and the counter are all
        // undone.
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(store::DeptStore(t.db()).all().size(), 0);
        QCOMPARE(store::EmployeeStore(t.db()).numbering().last, 0);
    }

    // A list exported as a workbook and imported into an empty database gives
    // the same employees, field by field.
    void roundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QList<store::EmployeeRecord> originals;
        {
            TestDatabase source;
            addDepartments(source.db());
            const QList<store::EmployeeField>& fields = store::employeeFields();
            for (int i = 0; i < 3; ++i) {
                // Numbers are zero-padded to 6 digits: i = 0 gives 000007.
                const QStringList row =
                    goodRow(QString("%1").arg(i + 7, 6, 10, QChar('0')), QString("职工%1").arg(i));
                store::EmployeeRecord r;
                // Each title is mapped to its field with matchColumns, so the record holds every
                // goodRow cell under its column name.
                for (int c = 0; c < kTitles.size(); ++c)
                    r.set(QString::fromLatin1(fields[matchColumns({kTitles[c]})[0]].column),
                          row[c]);
                // A memo with a line break and fields outside kTitles, which must survive the
                // workbook too.
                r.set("employee_memo", i == 1 ? "两行\n备注" : "");
                r.set("employee_startworkdate", "2010-07-01");
                r.set("employee_email", "a@b.cn");
                store::EmployeeStore(source.db()).insertNumbered(r, false, i + 7);
                // The originals are read back from the store, so the compare is with what was
                // stored, not with what was set.
                originals << *store::EmployeeStore(source.db()).load(r.value("employee_id"));
            }
            store::EmployeeListModel model(source.db());
            QTableView grid;
            grid.setObjectName("DBGridEhEmployee");
            grid.setModel(&model);
            // The model is opened after the grid is set, so the grid holds every employee when
            // gridFromView reads it.
            model.open(store::RecordQuery::all());
            QVERIFY(output::writeGridFile(path, output::gridFromView(grid), output::Format::Xlsx));
        }
        TestDatabase target;
        const Workbook book = readWorkbook(path);
        QCOMPARE(book.sheets.size(), 1);
        const Sheet& sheet = book.sheets[0];
        const ColumnMapping m = matchColumns(sheet.rows[0]);
        ImportOptions create;
        // The target has no departments, so they must be created for the rows to pass.
        create.createDepts = true;
        const ImportPlan plan = planImport(target.db(), sheet, m, create);
        QCOMPARE(plan.added, 3);
        QVERIFY(storeAccepted(target.db(), sheet, m, plan, nullptr).stored);
        for (const store::EmployeeRecord& o : originals) {
            const auto copy = store::EmployeeStore(target.db()).load(o.value("employee_id"));
            // Each original number must exist in the target, as the file carries the numbers.
            QVERIFY(copy);
            for (const store::EmployeeField& f : store::employeeFields())
                if (f.gridTitle) // the list shows these, so the file holds them
                    QCOMPARE(copy->value(f.column), o.value(f.column));
        }
    }

    // --- the window ---

    // Choosing a file shows the matching and every row's status; options and
    // a changed match show again; the refused rows can be saved; 开始导入
    // stores the accepted rows and says how many.
    void windowPreviewsAndImports() {
        ScriptedPrompts prompts;
        ScriptedProgress progress;
        TestDatabase t;
        addDepartments(t.db());
        t.db().exec("UPDATE systemSet SET Employee_number = 6, EndEmployee_id = 0");
        // 000007 exists, so the third row is skipped unless updates are chosen.
        t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES ('000007', '旧')");
        QStringList badId = goodRow({}, "李四");
        badId[kTitles.indexOf("身份证号")] = "123";
        QTemporaryDir dir;
        const QString csv = writeFile(
            dir, "名单.csv", csvOf({goodRow({}, "张三"), badId, goodRow("000007", "王五")}));

        TForm_ImportEmployees form(t.db());
        form.show();
        // The first answer names a missing file: a beep and a message, and no preview.
        prompts.fileAnswers.enqueue({dir.filePath("none.xlsx"), 0});
        QTest::mouseClick(form.ButtonFile, Qt::LeftButton);
        QCOMPARE(prompts.log,
                 (QStringList{"<beep>", "文件“" + dir.filePath("none.xlsx") + "”不存在。"}));
        prompts.clear();

        prompts.fileAnswers.enqueue({csv, 0});
        QTest::mouseClick(form.ButtonFile, Qt::LeftButton);
        QVERIFY(prompts.log.isEmpty());
        // mappingBox(i) is the field chosen for file column i.
        QCOMPARE(form.mappingBox(0)->currentText(), "职工编号");
        QCOMPARE(form.mappingBox(kTitles.indexOf("身份证号"))->currentText(), "身份证号");
        // Column 1 of the preview holds each row's status.
        const auto statuses = [&] {
            QStringList s;
            const QAbstractItemModel* m = form.GridPreview->model();
            for (int r = 0; r < m->rowCount(); ++r)
                s << m->index(r, 1).data().toString();
            return s;
        };
        QCOMPARE(statuses(), (QStringList{"新增", "你输入的号码位数：3位，请输入正确的身份证号码！",
                                          "跳过（职工编号已存在）"}));
        // With the counter at 0 and 000001 free, the new row is given 000001 in column 2.
        QCOMPARE(form.GridPreview->model()->index(0, 2).data().toString(), "000001");
        // Three rows: one new, one skipped, one with an error, and the encoding found.
        QCOMPARE(form.LabelSummary->text(),
                 "共3行：新增1行，更新0行，跳过1行，有错误1行。文件编码：UTF-8。");

        // Checking the option makes the preview plan again, turning the existing 000007 into an
        // update.
        form.RadioUpdateExisting->setChecked(true);
        QCOMPARE(statuses().last(), "更新");
        // Not importing the ID card column: the existing employee keeps his,
        // the new ones have none and are refused by the entry form's check.
        form.mappingBox(kTitles.indexOf("身份证号"))->setCurrentIndex(0);
        QCOMPARE(statuses(), (QStringList{"你输入的号码位数：0位，请输入正确的身份证号码！",
                                          "你输入的号码位数：0位，请输入正确的身份证号码！",
                                          "你输入的号码位数：0位，请输入正确的身份证号码！"}));
        // Choosing the field by its text again restores the match, and the first row passes again.
        form.mappingBox(kTitles.indexOf("身份证号"))
            ->setCurrentIndex(form.mappingBox(kTitles.indexOf("身份证号"))->findText("身份证号"));
        QCOMPARE(statuses()[0], "新增");

        // The refused rows are saved as a workbook, with .xlsx added, and read back by openpyxl.
        prompts.fileAnswers.enqueue({dir.filePath("refused"), 0});
        QTest::mouseClick(form.ButtonSaveRefused, Qt::LeftButton);
        const QJsonArray saved =
            secondreader::runPythonJson(
                "import sys, json, openpyxl\n"
                "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))\n",
                {dir.filePath("refused.xlsx")})
                .array();
        // A title row plus the one refused row, with the reason in an added last column.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].toArray().last().toString(), "错误原因");
        QCOMPARE(saved[1].toArray()[1].toString(), "李四");
        QCOMPARE(saved[1].toArray().last().toString(),
                 "你输入的号码位数：3位，请输入正确的身份证号码！");

        QTest::mouseClick(form.ButtonImport, Qt::LeftButton);
        // The last message is the summary; 李四's row is not stored.
        QCOMPARE(prompts.log.last(), "已导入 1 名职工，更新 1 名，跳过 1 行");
        QVERIFY(form.stored());
        QCOMPARE(store::EmployeeStore(t.db()).load("000001")->value("employee_name"), "张三");
        QCOMPARE(store::EmployeeStore(t.db()).load("000007")->value("employee_name"), "王五");
        QCOMPARE(progress.runs.size(), 1);
        // Progress covers only the two rows written, the new one and the update.
        QCOMPARE(progress.runs[0].total, 2);
    }

    // A sheet with titles only, and a failure while storing, say so and store nothing.
    void windowReportsEmptySheetsAndFailures() {
        ScriptedPrompts prompts;
        TestDatabase t;
        addDepartments(t.db());
        t.db().exec("UPDATE systemSet SET Employee_number = 6, EndEmployee_id = 0");
        QTemporaryDir dir;
        TForm_ImportEmployees form(t.db());
        // loadFile reads the file without a dialog; the sheet is named after the base name.
        QVERIFY(form.loadFile(writeFile(dir, "titles.csv", csvOf({}))));
        QCOMPARE(form.LabelSummary->text(), "工作表“titles”只有标题行，没有可导入的职工。");
        // With only titles, importing is disabled.
        QVERIFY(!form.ButtonImport->isEnabled());

        QVERIFY(form.loadFile(writeFile(dir, "two.csv", csvOf({goodRow(), goodRow()}))));
        QVERIFY(form.ButtonImport->isEnabled());
        // The trigger lets the first insert through and aborts the second.
        injectFailure(t.db(), "CREATE TRIGGER disk_full BEFORE INSERT ON employee "
                              "WHEN (SELECT COUNT(*) FROM employee) >= 1 "
                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        QTest::mouseClick(form.ButtonImport, Qt::LeftButton);
        QCOMPARE(prompts.log.size(), 2);
        QCOMPARE(prompts.log[0], "<beep>");
        // The message starts with the fixed rollback sentence, the database's own error text after
        // it.
        QVERIFY2(prompts.log[1].startsWith("导入失败，已全部撤销，没有导入任何职工。\n"),
                 qPrintable(prompts.log[1]));
        QVERIFY(!form.stored());
        // The first of the two rows is undone too.
        QCOMPARE(employeeCount(t.db()), 0);
    }
};

// Builds the test program's main, which creates the application object and runs every slot of
// TestImporting.
QTEST_MAIN(TestImporting)
#include "test_importing.moc"
