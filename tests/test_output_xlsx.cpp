// The workbook export, read back with a second reader (openpyxl).
#include "GridFixture.h"
#include "ScriptedProgress.h"
#include "SecondReader.h"
#include "output/ExportGrid.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace output;
using namespace gridfixture;

namespace {

// Every cell of the first sheet with its type, value and number format, and
// the sheet's name, frozen panes, filter, title fonts and column widths.
const QString kDescribe = QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
    cells = []
    for c in row:
        v = c.value
        if hasattr(v, 'isoformat'):
            v = v.isoformat()
        cells.append({'type': c.data_type, 'value': v, 'format': c.number_format,
                      'bold': bool(c.font and c.font.b)})
    rows.append(cells)
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
print(json.dumps({'sheets': wb.sheetnames, 'freeze': ws.freeze_panes,
                  'filter': ws.auto_filter.ref, 'rows': rows, 'widths': widths}))
)");

QJsonObject describe(const QString& path) {
    return secondreader::runPythonJson(kDescribe, {path}).object();
}

} // namespace

class TestOutputXlsx : public QObject {
    Q_OBJECT

private slots:
    // Titles bold, frozen and filtered; text stays text with its leading zeros;
    // numbers only in number columns; valid dates of a date column as dates;
    // empty values as empty cells; the grid's widths.
    void workbookHoldsTypedCells() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        const Grid grid = makeGrid(
            {{"职工编号", FieldType::Text, false, 75},
             {"出生日期", FieldType::Text, true, 140},
             {"年龄", FieldType::Integer},
             {"工资", FieldType::Float},
             {"备注", FieldType::Text},
             {"无字段", FieldType::None}},
            {{text("000123"), text("1990-03-01"), number(30), number(1234.5), text("2024-01-02"),
              text("x")},
             {text("0042"), text("不详"), null(), text("abc"), null(), null()},
             {text("110101199003071234"), text("1899-12-31"), number(-7), number(0.25),
              text("a\x01"
                   "b"),
              null()},
             {text(""), text("2023-02-30"), number(1), number(2), text("多行\n文字"), null()}},
            QStringLiteral("DBGridEhEmployee"));
        QVERIFY(writeGridFile(path, grid, Format::Xlsx));
        const QJsonObject d = describe(path);
        QCOMPARE(d["sheets"].toArray().first().toString(), QStringLiteral("DBGridEhEmployee"));
        QCOMPARE(d["freeze"].toString(), QStringLiteral("A2"));
        QCOMPARE(d["filter"].toString(), QStringLiteral("A1:F5"));
        const QJsonArray rows = d["rows"].toArray();
        QCOMPARE(rows.size(), 5); // titles and four records, no footer row
        const auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
        for (int c = 0; c < 6; ++c)
            QVERIFY(cell(0, c)["bold"].toBool());
        QCOMPARE(cell(0, 1)["value"].toString(), QStringLiteral("出生日期"));
        QVERIFY(!cell(1, 0)["bold"].toBool());

        struct Expect {
            int row, col;
            const char* type;
            QVariant value;
        };
        const Expect expected[] = {
            {1, 0, "s", "000123"},              // leading zeros kept
            {2, 0, "s", "0042"},                //
            {3, 0, "s", "110101199003071234"},  // an ID card number stays text
            {1, 1, "d", "1990-03-01T00:00:00"}, // a valid date is a date
            {2, 1, "s", "不详"},                // text in a date column stays text
            {3, 1, "s", "1899-12-31"},          // before the workbook's calendar
            {4, 1, "s", "2023-02-30"},          // no such day
            {1, 2, "n", 30},                    //
            {3, 2, "n", -7},                    //
            {1, 3, "n", 1234.5},                //
            {2, 3, "s", "abc"},                 // not a number: its text
            {1, 4, "s", "2024-01-02"},          // a date-like text in a text column
            {3, 4, "s", "ab"},                  // control characters dropped
            {4, 4, "s", "多行\n文字"},          // line breaks kept
            {2, 2, "n", QVariant()},            // null: empty cell
            {4, 0, "n", QVariant()},            // empty text: empty cell
            {1, 5, "n", QVariant()},            // a column without a field
        };
        for (const Expect& e : expected) {
            const QJsonObject c = cell(e.row, e.col);
            const QString where = QStringLiteral("row %1 col %2: %3")
                                      .arg(e.row)
                                      .arg(e.col)
                                      .arg(QString::fromUtf8(QJsonDocument(c).toJson()));
            QVERIFY2(c["type"].toString() == QLatin1String(e.type), qPrintable(where));
            QVERIFY2(e.value.isValid() ? c["value"].toVariant() == e.value : c["value"].isNull(),
                     qPrintable(where));
        }
        QCOMPARE(cell(1, 1)["format"].toString(), QStringLiteral("yyyy-mm-dd"));
        // Widths follow the grid's pixels (wider column, wider width).
        const QJsonObject widths = d["widths"].toObject();
        QVERIFY(widths["A"].toDouble() > 5);
        QVERIFY(widths["B"].toDouble() > widths["A"].toDouble() * 1.5);
    }

    void sheetNameIsCutToWhatTheFormatAllows_data() {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("forbidden characters") << "a[b]:c*d?e/f\\g"
                                              << "abcdefg";
        QTest::newRow("long") << QString(40, 'x') << QString(31, 'x');
        QTest::newRow("apostrophes at the ends") << "'名单'"
                                                 << "名单";
        QTest::newRow("nothing left") << "[]"
                                      << "Sheet1";
    }

    void sheetNameIsCutToWhatTheFormatAllows() {
        QFETCH(QString, listName);
        QFETCH(QString, sheet);
        QTemporaryDir dir;
        const QString path = dir.filePath("n.xlsx");
        QVERIFY(writeGridFile(path, makeGrid({{"a"}}, {{text("1")}}, listName), Format::Xlsx));
        QCOMPARE(describe(path)["sheets"].toArray().first().toString(), sheet);
    }

    // A sheet holds 1,048,575 records below the titles; one more is refused
    // before anything is written, also through the file writer.
    void tooLongListIsRefused() {
        Grid g = makeGrid({{"a"}}, {});
        g.rowCount = 1048575;
        QVERIFY(formatRefusal(g, Format::Xlsx).isEmpty());
        g.rowCount = 1048576;
        QCOMPARE(formatRefusal(g, Format::Xlsx),
                 QStringLiteral("这个列表有1,048,576行记录，Excel 工作簿的一个工作表最多容纳"
                                "1,048,575行记录（另有标题行），不能导出为XLSX文件。"
                                "请改选文本文件（*.txt）或CSV文件（*.csv）。"));
        g.readRow = [](qsizetype, QList<Cell>&) { QFAIL("a row was read"); };
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(ExportError,
                                 writeGridFile(dir.filePath("big.xlsx"), g, Format::Xlsx));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A stop leaves no file behind and an existing one as it was; a finished
    // export replaces it.
    void stopLeavesTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();
        QList<QList<Cell>> rows;
        for (int i = 0; i < 100; ++i)
            rows << QList<Cell>{text(QString::number(i))};
        const Grid grid = makeGrid({{"a"}}, rows);
        ScriptedProgress progress;
        progress.stopAfter = 50;
        ProgressRun run(QStringLiteral("正在导出"), QStringLiteral("行"), 100);
        QVERIFY(!writeGridFile(path, grid, Format::Xlsx, &run));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        kept.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xlsx"});

        QVERIFY(writeGridFile(path, grid, Format::Xlsx));
        QCOMPARE(describe(path)["rows"].toArray().size(), 101);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.xlsx"});
    }

    // A folder that cannot be written: the system's message with the file name.
    void unwritableFolderIsReported() {
        const Grid grid = makeGrid({{"a"}}, {{text("1")}});
        try {
            writeGridFile("/nonexistent-folder/list.xlsx", grid, Format::Xlsx);
            QFAIL("no error");
        } catch (const ExportError& e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("无法写入文件 /nonexistent-folder/list.xlsx：文件夹")),
                     qPrintable(e.message()));
        }
    }

    // Written to a device (a buffer) through a temporary file: the same workbook.
    void deviceGetsTheWholeWorkbook() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(writeGrid(buffer, makeGrid({{"a"}}, {{text("1")}}), Format::Xlsx));
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QTemporaryDir dir;
        QFile f(dir.filePath("b.xlsx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(describe(f.fileName())["rows"].toArray().size(), 2);
    }

    void fileNameGetsTheExtension_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "file1"
                              << "file1.xlsx";
        QTest::newRow("upper case") << "A.XLSX"
                                    << "A.XLSX";
        QTest::newRow("old spreadsheet") << "a.xls"
                                         << "a.xls.xlsx";
    }

    void fileNameGetsTheExtension() {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(exportFileName(chosen, Format::Xlsx), expected);
    }
};

QTEST_GUILESS_MAIN(TestOutputXlsx)
#include "test_output_xlsx.moc"
