// Export writers, the naming rule, the model adapter and the field choice texts.
#include "GridFixture.h"
#include "ScriptedProgress.h"
#include "TestDatabase.h"
#include "output/ExportGrid.h"
#include "output/FieldChoice.h"
#include "output/ModelGrid.h"
#include "store/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace output;
using namespace gridfixture;

// This lets a Cell travel in a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(output::Cell)

namespace {

// Two records: Chinese text, a cell with ";", one with double quotes, an
// integer field, a float field and nulls.
Grid sampleGrid() {
    // In the second record the remark and age are null, which tests how each writer renders nulls
    // in text and numeric columns.
    return makeGrid({{"姓名", FieldType::Text},
                     {"备注", FieldType::Text},
                     {"年龄", FieldType::Integer},
                     {"工资", FieldType::Float}},
                    {{text("张三"), text("a;b"), number(30), number(1234.5)},
                     {text("李\"四\""), null(), null(), number(-2.25)}});
}

// The grid is written to an in-memory buffer, so each test compares the exact bytes.
QByteArray written(const Grid& grid, Format format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeGrid(buffer, grid, format);
    return bytes;
}

// GBK through a different encoder than the writers use.
QByteArray gbk(const QString& s) {
    return QStringEncoder("GBK").encode(s);
}

// The cell record of a one-column grid titled "a" holding one record.
QByteArray xlsRecordOf(FieldType type, const Cell& cell) {
    // Each XLS record is a 4-byte header plus its body. BOF is 4+8, CODEPAGE 4+2, and the title
    // label "a" 4+8+1. The footer's empty label is 4+8 and EOF is 4, so only the single cell
    // record remains.
    const QByteArray all = written(makeGrid({{"a", type}}, {{cell}}), Format::Xls);
    const qsizetype prefix = 12 + 6 + 13; // BOF, CODEPAGE, title LABEL
    const qsizetype suffix = 12 + 4;      // footer LABEL, EOF
    return all.mid(prefix, all.size() - prefix - suffix);
}

} // namespace

class TestOutput : public QObject {
    Q_OBJECT
private slots:
    void textFileIsTabSeparatedGbk() {
        // The last line, "\t\t\t", is the footer: one empty cell per column, with tabs between and
        // no line break after.
        const QByteArray expected =
            gbk("姓名\t备注\t年龄\t工资\r\n张三\ta;b\t30\t1234.5\r\n李\"四\"\t\t\t-2.25\r\n\t\t\t");
        QCOMPARE(written(sampleGrid(), Format::Text), expected);
        // GBK, two bytes a character, no byte order mark.
        QVERIFY(expected.startsWith(QByteArray::fromHex("d0d5c3fb09")));
    }

    void csvFileQuotesEveryCell() {
        // Semicolons separate the cells. Every cell is quoted, the empty footer cells included,
        // and inner quotes are doubled.
        QCOMPARE(written(sampleGrid(), Format::Csv), gbk("\"姓名\";\"备注\";\"年龄\";\"工资\"\r\n"
                                                         "\"张三\";\"a;b\";\"30\";\"1234.5\"\r\n"
                                                         "\"李\"\"四\"\"\";\"\";\"\";\"-2.25\"\r\n"
                                                         "\"\";\"\";\"\";\"\""));
    }

    void delimitedCellsAreWrittenUnchanged() {
        // Tabs and line breaks inside a cell go into a text file as they are.
        const Grid g = makeGrid({{"a", FieldType::Text}, {"b", FieldType::Text}},
                                {{text("x\ty"), text("1\r\n2")}});
        QCOMPARE(written(g, Format::Text), QByteArray("a\tb\r\nx\ty\t1\r\n2\r\n\t"));
        // Because every CSV cell is quoted, the tab and the line break stay inside their cells.
        QCOMPARE(written(g, Format::Csv),
                 QByteArray("\"a\";\"b\"\r\n\"x\ty\";\"1\r\n2\"\r\n\"\";\"\""));
    }

    void charactersOutsideGbkAreKept() {
        // "€" is GBK's 0x80, not GB18030's A2E3 (which a GBK reader shows as a
        // private-use character); only characters GBK lacks take GB18030 bytes.
        const Grid g = makeGrid({{"字", FieldType::Text}}, {{text("😀𠀀€")}, {text("€?")}});
        // With one column the footer has no separators and so adds nothing: the bytes end at the
        // last record's line break.
        QCOMPARE(written(g, Format::Text), QByteArray::fromHex("d7d60d0a"
                                                               "9439fc36"
                                                               "95328236"
                                                               "80"
                                                               "0d0a"
                                                               "803f"
                                                               "0d0a"));
    }

    void xlsStreamHoldsOneRecordPerCell() {
        const QByteArray expected = QByteArray::fromHex(
            "0908 0800 0000 1000 0000 0000"          // BOF: version 0, worksheet, build 0, year 0
            "4200 0200 a803"                         // CODEPAGE 936
            "0402 0c00 0000 0000 0000 0400 d0d5c3fb" // 姓名
            "0402 0c00 0000 0100 0000 0400 b1b8d7a2" // 备注
            "0402 0c00 0000 0200 0000 0400 c4eac1e4" // 年龄
            "0402 0c00 0000 0300 0000 0400 b9a4d7ca" // 工资
            "0402 0c00 0100 0000 0000 0400 d5c5c8fd" // 张三
            "0402 0b00 0100 0100 0000 0300 613b62"   // a;b
            "7e02 0a00 0100 0200 0000 7a000000"      // RK 30
            "0302 0e00 0100 0300 0000 00000000004a9340"  // NUMBER 1234.5
            "0402 0e00 0200 0000 0000 0600 c0ee22cbc422" // 李"四"
            "0102 0600 0200 0100 1700"                   // null text: BLANK, XF 23
            "0102 0600 0200 0200 1700"                   // null integer
            "0302 0e00 0200 0300 0000 00000000000002c0"  // NUMBER -2.25
            "0402 0800 0300 0000 0000 0000"              // footer: empty LABELs
            "0402 0800 0300 0100 0000 0000"
            "0402 0800 0300 0200 0000 0000"
            "0402 0800 0300 0300 0000 0000"
            "0a00 0000"); // EOF
        // The hex forms are compared so that a mismatch prints readable bytes.
        QCOMPARE(written(sampleGrid(), Format::Xls).toHex(), expected.toHex());
    }

    void xlsCellRecords_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<Cell>("cell");
        QTest::addColumn<QByteArray>("record");
        // Types are passed as int because FieldType is not registered as a metatype here.
        const int integer = int(FieldType::Integer), real = int(FieldType::Float),
                  txt = int(FieldType::Text), none = int(FieldType::None);
        // 536870911 is 2^29−1, the largest integer written as RK. One more falls back to an 8-byte
        // NUMBER record.
        QTest::newRow("largest RK integer")
            << integer << number(536870911) << QByteArray("7e020a00010000000000feffff7f");
        QTest::newRow("negative integer")
            << integer << number(-5) << QByteArray("7e020a00010000000000eeffffff");
        QTest::newRow("integer too wide for RK")
            << integer << number(536870912) << QByteArray("03020e00010000000000000000000000c041");
        // Numeric text in an integer column is still written as a number.
        QTest::newRow("integer given as text")
            << integer << number(QStringLiteral("7")) << QByteArray("7e020a000100000000001e000000");
        // Text that is not a number, in an integer column, becomes a LABEL.
        QTest::newRow("integer field, no number")
            << integer << text("abc") << QByteArray("04020b000100000000000300616263");
        QTest::newRow("float") << real << number(3.0)
                               << QByteArray("03020e0001000000000000000000000008 40");
        // A column without a field type gives BLANK whatever the cell holds.
        QTest::newRow("column without field")
            << none << text("x") << QByteArray("010206000100000017 00");
        // Empty text is a zero-length LABEL, whereas null gives BLANK.
        QTest::newRow("empty text") << txt << text("") << QByteArray("0402080001000000000000 00");
        QTest::newRow("null text") << txt << null() << QByteArray("0102060001000000 1700");
        QTest::newRow("outside GBK")
            << txt << text("😀") << QByteArray("04020c00010000000000 0400 9439fc36");
        QTest::newRow("euro sign, one GBK byte")
            << txt << text("1€") << QByteArray("04020a00010000000000 0200 3180");
    }

    void xlsCellRecords() {
        QFETCH(int, type);
        QFETCH(Cell, cell);
        QFETCH(QByteArray, record);
        QCOMPARE(xlsRecordOf(FieldType(type), cell).toHex(), QByteArray::fromHex(record).toHex());
    }

    // A record body holds 2080 bytes: 8 for the cell, 2072 for the text. A cut
    // never splits a character: two-byte GBK ones, nor GB18030's four-byte ones.
    void xlsLongTextIsCutOnACharacter_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("textBytes");
        const QString wide(1100, QChar(0x4e2d)); // 中
        const QString a2070(2070, 'a');
        // 1100 characters of 中 take 2200 bytes, so the cut falls at 2072 bytes, exactly 1036
        // characters.
        QTest::newRow("two-byte characters") << wide << 2072;
        // The leading "a" takes one byte. Then 1035 two-byte characters give 2071, and a 2072nd
        // byte would split a character.
        QTest::newRow("two-byte, odd start") << "a" + wide << 2071;
        // 😀 is 94 39 FC 36 and U+10000 is 90 30 81 30: the two ends of the second
        // byte's range that marks four bytes.
        QTest::newRow("emoji across the limit") << a2070 + "😀b" << 2070;
        QTest::newRow("U+10000 across the limit")
            << a2070 + QString::fromUcs4(U"\U00010000b") << 2070;
        // 2068 + 4 = 2072 fits exactly, so the emoji is kept and the "b" after it is dropped.
        QTest::newRow("emoji just fits") << QString(2068, 'a') + "😀b" << 2072;
    }
    void xlsLongTextIsCutOnACharacter() {
        QFETCH(QString, content);
        QFETCH(int, textBytes);
        const QByteArray record = xlsRecordOf(FieldType::Text, text(content));
        // The record is the 4-byte header, the 8 cell bytes, then the text.
        QCOMPARE(record.size(), 4 + 8 + textBytes);
        // Bytes 2–3 hold the body length, little-endian.
        QCOMPARE(quint8(record[2]) | quint8(record[3]) << 8, 8 + textBytes);
        // Bytes 10–11 hold the text's byte length.
        QCOMPARE(quint8(record[10]) | quint8(record[11]) << 8, textBytes);
    }

    void xlsRefusesMoreRowsThanASheetHolds() {
        QTemporaryDir dir;
        Grid g = makeGrid({{"a", FieldType::Text}}, {});
        // 65535 records plus the title and footer rows make 65537 rows, one more than a sheet
        // holds.
        g.rowCount = 65535; // with title and footer one row too many
        // The refusal must come before any row is read.
        g.readRow = [](qsizetype, QList<Cell>&) { QFAIL("rows read although they cannot fit"); };
        const QString path = dir.filePath("big.xls");
        QVERIFY_THROWS_EXCEPTION(ExportError, writeGridFile(path, g, Format::Xls));
        QVERIFY(!QFile::exists(path));

        // 65534 records plus two rows make 65536, so the footer lands on row index 65535.
        g.rowCount = 65534;
        g.readRow = [](qsizetype r, QList<Cell>& cells) { cells[0] = text(QString::number(r)); };
        writeGridFile(path, g, Format::Xls);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The last footer cell sits on row 65535.
        QCOMPARE(bytes.right(16).left(6).toHex(), QByteArray("04020800ffff"));
    }

    void htmlPageHoldsOneTable() {
        Grid g = sampleGrid();
        // The angle brackets in the grid name must be escaped in the page title.
        g.name = "DBGrid<1>";
        const QByteArray html = written(g, Format::Html);
        QVERIFY(html.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">"));
        QVERIFY(html.contains("<TITLE>DBGrid&lt;1&gt;</TITLE>"));
        QCOMPARE(html.count("<TABLE"), 1);
        QCOMPARE(html.count("<TR"), 4); // titles, two records, footer
        QCOMPARE(html.count("<TH"), 4);
        // The integer cell is right-aligned and the text cells are not.
        QVERIFY(html.contains(
            gbk("<TD NOWRAP>张三</TD><TD NOWRAP>a;b</TD><TD NOWRAP ALIGN=RIGHT>30</TD>")));
        QVERIFY(html.contains(gbk("<TD NOWRAP>李&quot;四&quot;</TD><TD NOWRAP>&nbsp;</TD>")));
        // The footer row is tinted grey and holds only &nbsp; cells.
        QVERIFY(html.contains("<TR BGCOLOR=\"#D4D0C8\"><TD>&nbsp;</TD><TD>&nbsp;</TD>"));
        const Grid amp = makeGrid({{"部门", FieldType::Text}}, {{text("R&D")}});
        // A bare ampersand in a cell is escaped as well.
        QVERIFY(written(amp, Format::Html).contains("<TD NOWRAP>R&amp;D</TD>"));
    }

    void rtfDocumentHoldsOneTable() {
        const Grid g = makeGrid({{"名", FieldType::Text}, {"n", FieldType::Integer}},
                                {{text("张{a}\\"), number(5)}, {text("😀€乗"), null()}});
        const QByteArray rtf = written(g, Format::Rtf);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        QVERIFY(rtf.endsWith("}"));
        // There are four rows: titles, two records and the footer.
        QCOMPARE(rtf.count("\\row"), 4);
        // Every cell ends in \\cell; \\cellx is a column edge.
        QCOMPARE(QString::fromLatin1(rtf).count(QRegularExpression("\\\\cell(?!x)")), 8);
        QVERIFY(rtf.contains("{\\b \\'c3\\'fb}\\cell "));
        // Braces and the backslash in cell text are escaped, and the integer cell is right-aligned
        // before alignment returns to left.
        QVERIFY(rtf.contains("\\'d5\\'c5\\{a\\}\\\\\\cell \\qr 5\\cell\\ql "));
        // 😀 as its two UTF-16 units; € and 乗 (whose second byte is "\\") as GBK bytes.
        QVERIFY(rtf.contains("\\u-10179?\\u-8704?\\'80\\'81\\'5c\\cell "));
        // Balanced braces: a reader sees one document.
        int depth = 0;
        // A backslash skips the next character, so escaped braces do not count toward the depth.
        for (qsizetype i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;
                continue;
            }
            depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
            QVERIFY(depth >= 0);
        }
        QCOMPARE(depth, 0);
    }

    void exportFileName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        const int txt = int(Format::Text);
        // An extension is added when the name has none.
        QTest::newRow("proposed name") << "/d/file1" << txt << "/d/file1.txt";
        // Matching is case-insensitive, so DATA.TXT is kept as it is.
        QTest::newRow("upper-case extension") << "/d/DATA.TXT" << txt << "/d/DATA.TXT";
        // A different extension is kept and the format's own extension is appended.
        QTest::newRow("other extension") << "/d/data.csv" << txt << "/d/data.csv.txt";
        // "txt" without a dot is not an extension.
        QTest::newRow("ends in txt, no dot") << "/d/mytxt" << txt << "/d/mytxt";
        QTest::newRow("two characters") << "ab" << txt << "ab.txt";
        // The HTML writer's extension is htm, so ".html" does not count as a match.
        QTest::newRow("html as htm") << "report.html" << int(Format::Html) << "report.html.htm";
        QTest::newRow("xls any case") << "x.XlS" << int(Format::Xls) << "x.XlS";
        QTest::newRow("rtf") << "r" << int(Format::Rtf) << "r.rtf";
        QTest::newRow("csv") << "c.csv" << int(Format::Csv) << "c.csv";
    }

    void exportFileName() {
        QFETCH(QString, chosen);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(output::exportFileName(chosen, Format(format)), expected);
    }

    void fileIndexOutsideTheSixTypesIsNoFormat() {
        Format f = Format::Text;
        QVERIFY(!formatOfIndex(0, &f));
        QVERIFY(!formatOfIndex(7, &f));
        QVERIFY(formatOfIndex(5, &f));
        QCOMPARE(f, Format::Xls);
        // The workbook came last; the first five keep their places.
        QVERIFY(formatOfIndex(6, &f));
        QCOMPARE(f, Format::Xlsx);
        // There are six filters, matching indices 1–6.
        QCOMPARE(sharedDialogFilters().size(), 6);
        QCOMPARE(sharedDialogFilters().at(4), QStringLiteral("Microsoft Excel Workbook (*.xls)"));
        QCOMPARE(sharedDialogFilters().at(5), QStringLiteral("Excel 工作簿 (*.xlsx)"));
    }

    void fileReplacesExistingOneOnlyWhenComplete() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new, so any leftover tail would show if the file were
        // rewritten in place.
        old.write("old contents that are longer than the new ones");
        old.close();

        writeGridFile(path, makeGrid({{"a", FieldType::Text}}, {{text("1")}}), Format::Text);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // With one column the footer adds nothing after the last line break.
        QCOMPARE(f.readAll(), QByteArray("a\r\n1\r\n"));
        f.close();

        // Reading the rows fails half-way: the previous file stays as it was.
        Grid failing = makeGrid({{"a", FieldType::Text}}, {{text("1")}, {text("2")}});
        // Row 0 is read before row 1 throws, so the failure comes after some output has been
        // written.
        failing.readRow = [](qsizetype r, QList<Cell>& cells) {
            if (r == 1)
                throw std::runtime_error("read failed");
            cells[0] = text("x");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeGridFile(path, failing, Format::Text));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a\r\n1\r\n"));
        // No temporary file is left beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
    }

    void stoppedExportLeavesNoFile_data() {
        QTest::addColumn<int>("format");
        // Xlsx is not among the formats tested here, and each row is named by its extension.
        for (Format f : {Format::Text, Format::Csv, Format::Html, Format::Rtf, Format::Xls})
            QTest::newRow(qPrintable(extension(f))) << int(f);
    }

    void stoppedExportLeavesNoFile() {
        QFETCH(int, format);
        // Rows of 1 KB: the stop comes after more than one block has gone to the
        // temporary file.
        qsizetype rowsRead = 0; // the furthest row read
        Grid g = makeGrid({{"a", FieldType::Text}, {"n", FieldType::Integer}}, {});
        g.rowCount = 3000;
        g.readRow = [&rowsRead](qsizetype r, QList<Cell>& cells) {
            rowsRead = qMax(rowsRead, r + 1);
            // Each row carries about 1 KB of text, so 2500 rows send several blocks to the
            // temporary file before the stop.
            cells[0] = text(QString(1000, QChar(char16_t(u'a' + r % 26))));
            cells[1] = number(qint64(r));
        };
        QTemporaryDir dir;
        const QString existing = dir.filePath("old." + extension(Format(format)));
        const QString fresh = dir.filePath("new." + extension(Format(format)));
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the previous export");
        old.close();

        ScriptedProgress progress;
        progress.stopAfter = 2500;
        // The same stop is applied once over an existing file and once to a new name.
        for (const QString& path : {existing, fresh}) {
            rowsRead = 0;
            ProgressRun run("导出", "行", g.rowCount);
            // A stop returns false instead of throwing.
            QVERIFY(!writeGridFile(path, g, Format(format), &run));
            QCOMPARE(progress.runs.last().done, 2500); // stopped at once
            // After the stop no further row is read.
            QCOMPARE(rowsRead, 2500);
        }
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the previous export"));
        // Hidden is included so that a leftover hidden temporary file would be caught.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(existing).fileName()});

        // Not stopped: every record is reported and the bytes are those written
        // without progress.
        progress.stopAfter = -1;
        {
            ProgressRun run("导出", "行", g.rowCount);
            QVERIFY(writeGridFile(fresh, g, Format(format), &run));
        }
        QCOMPARE(progress.runs.last().done, 3000);
        QVERIFY(progress.runs.last().ended);
        QFile result(fresh);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // The bytes must match a write without progress, so reporting progress does not alter the
        // output.
        QCOMPARE(result.readAll(), written(g, Format(format)));
    }

    void xlsRefusalSaysWhatToChooseInstead() {
        Grid g = makeGrid({{"a", FieldType::Text}}, {});
        g.rowCount = 65534;
        // 65534 records is exactly the limit and is allowed.
        QVERIFY(formatRefusal(g, Format::Xls).isEmpty());
        g.rowCount = 1000000;
        // Text files have no row limit.
        QVERIFY(formatRefusal(g, Format::Text).isEmpty());
        QCOMPARE(formatRefusal(g, Format::Xls),
                 QStringLiteral("这个列表有1,000,000行记录，XLS电子表格文件最多容纳65,534行记录"
                                "（另有标题行和表尾行），不能导出为XLS文件。"
                                "请改选文本文件（*.txt）或CSV文件（*.csv）。"));
        // With the third argument false, only the text file is suggested.
        QVERIFY(formatRefusal(g, Format::Xls, false)
                    .endsWith(QStringLiteral("不能导出为XLS文件。请改为导出文本文件（*.txt）。")));
        g.rowCount = 1;
        // 257 columns is one more than the 256 an XLS sheet holds.
        g.columns = QList<GridColumn>(257, {"a", FieldType::Text});
        QCOMPARE(formatRefusal(g, Format::Xls),
                 QStringLiteral("这个列表有257列，XLS电子表格文件最多容纳256列，不能导出为XLS文件。"
                                "请改选文本文件（*.txt）或CSV文件（*.csv）。"));
    }

    // A file that cannot be written is named, with the cause in Chinese and the
    // system's own text after it; nothing is left behind.
    void unwritableFileNamesItsCause_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause"); // %1: the temporary folder
        QTest::newRow("missing folder") << "missing/out.csv"
                                        << "文件夹“%1/missing”不存在";
        QTest::newRow("a folder of that name") << "taken"
                                               << "已有同名的文件夹";
    }
    void unwritableFileNamesItsCause() {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // A folder named "taken" makes the second row's target path a directory.
        QDir(dir.path()).mkdir("taken");
        const QString path = dir.filePath(name);
        try {
            writeGridFile(path, sampleGrid(), Format::Csv);
            QFAIL("no error");
        } catch (const ExportError& e) {
            // The message starts with the native path and the Chinese cause, then the system's own
            // text in parentheses, which the check below confirms closes the message.
            const QString expected = QStringLiteral("无法写入文件 %1：%2\n（")
                                         .arg(QDir::toNativeSeparators(path),
                                              cause.arg(QDir::toNativeSeparators(dir.path())));
            QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
            QVERIFY(e.message().endsWith("）"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void modelGridReadsTitlesAndDisplayedCells() {
        QStandardItemModel model(2, 3);
        // The ▲ after 编号 is absent from the written title.
        model.setHorizontalHeaderLabels({"编号 ▲", "姓名", "备注"});
        model.setItem(0, 0, new QStandardItem("001"));
        model.setItem(0, 1, new QStandardItem("张三"));
        model.setItem(1, 0, new QStandardItem("002"));
        model.setItem(1, 1, new QStandardItem("李四"));
        ModelGridOptions options;
        // The columns are written in the order listed, with the model's third column left out.
        options.columns = {1, 0};
        const Grid g = gridFromModel(model, "g", options);
        // The last line, "\t", is the footer for two columns.
        QCOMPARE(written(g, Format::Text), gbk("姓名\t编号\r\n张三\t001\r\n李四\t002\r\n\t"));
    }

    void sqlModelGivesFieldTypesAndAllRows() {
        TestDatabase t;
        t.db().exec("CREATE TEMP TABLE x (i INTEGER, r REAL, s TEXT)");
        t.db().transaction([&] {
            for (int k = 0; k < 300; ++k)
                t.db().exec("INSERT INTO x VALUES (?, ?, ?)",
                            {k, k + 0.5, "s" + QString::number(k)});
            t.db().exec("INSERT INTO x VALUES (NULL, NULL, NULL)");
        });
        QSqlQueryModel model;
        QSqlQuery q(t.db().connection()); // scrollable, as a list model needs
        // Sorting on "i IS NULL" first puts the all-null row last, at index 300.
        QVERIFY(q.exec("SELECT i, r, s FROM x ORDER BY i IS NULL, i"));
        model.setQuery(std::move(q));
        QVERIFY(!modelIsEmpty(model));
        QCOMPARE(fieldTypesOf(model),
                 (QList<FieldType>{FieldType::Integer, FieldType::Float, FieldType::Text}));
        const Grid g = gridFromModel(model, "g");
        QCOMPARE(g.rowCount, 301); // past the first batch the model fetches
        QList<Cell> cells(3);
        // readRow fills the caller's list in place.
        g.readRow(299, cells);
        QCOMPARE(cells[0].text, QStringLiteral("299"));
        QCOMPARE(cells[1].value.toDouble(), 299.5);
        g.readRow(300, cells);
        // Null cells are flagged and carry empty text.
        QVERIFY(cells[0].null && cells[1].null && cells[2].null);
        QCOMPARE(cells[2].text, QString());
    }

    // A query model stops at a failed read as at its end: the grid reports it.
    void sqlModelReadFailureIsReported() {
        // The test is skipped on other engines, since it damages an SQLite file page.
        SQLITE_ONLY("a damaged page of the database file");
        TestDatabase t;
        t.db().transaction([&] {
            for (int i = 1; i <= 300; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_memo) VALUES (?, ?)",
                            {QString::asprintf("%06d", i), QString(100, 'm')});
        });
        t.overwriteDataPage("employee");
        QSqlQueryModel model;
        QSqlQuery q(t.db().connection());
        QVERIFY(q.exec("SELECT employee_id FROM employee ORDER BY rowid"));
        model.setQuery(std::move(q));
        // The damage surfaces as a DbError instead of a grid that silently has fewer rows.
        QVERIFY_THROWS_EXCEPTION(store::DbError, gridFromModel(model, "g"));
    }

    void fieldChoiceTexts_data() {
        QTest::addColumn<QList<int>>("ticked"); // 0-based positions
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("fields");
        // There is one flag character per field, 35 in all, in the same order as the field names.
        QTest::newRow("number and name")
            << QList<int>{0, 1} << "11" + QString(33, '0') << "Employee_id,Employee_Name";
        // No ticks gives an empty field list.
        QTest::newRow("none") << QList<int>{} << QString(35, '0') << "";
        QTest::newRow("first and last") << QList<int>{0, 34} << "1" + QString(33, '0') + "1"
                                        << "Employee_id,Employee_number";
        QTest::newRow("all") <<
            [] {
                QList<int> all;
                for (int k = 0; k < 35; ++k)
                    all << k;
                return all;
            }() << QString(35, '1')
                             << "Employee_id,Employee_Name,Employee_Sex,Employee_FirstDept,"
                                "Employee_SecondDept,Employee_Folk,Employee_Birthday,"
                                "Employee_IDCard,Employee_Polity,Employee_Marriage,"
                                "Employee_Educate,Employee_Type,Employee_post,Employee_duty,"
                                "Employee_StartWorkDate,Employee_JoinDate,Employee_BankType,"
                                "Employee_BankNumber,Employee_PayType,Employee_Endowment,"
                                "Employee_Medicare,Employee_Bargain,Employee_BargainStart,"
                                "Employee_BargainStop,Employee_Tel,Employee_Moblie,"
                                "Employee_OtherTel,Employee_School,Employee_Email,"
                                "Employee_HomePage,Employee_City,Employee_NowAddress,"
                                "Employee_Memo,Employee_text,Employee_number";
    }

    void fieldChoiceTexts() {
        QFETCH(QList<int>, ticked);
        QFETCH(QString, flags);
        QFETCH(QString, fields);
        // The flags must turn back into the same ticks, so the conversion round-trips.
        QList<bool> ticks(35, false);
        for (int k : ticked)
            ticks[k] = true;
        const FieldChoiceTexts t = textsFromTicks(ticks);
        QCOMPARE(t.flags, flags);
        QCOMPARE(t.fields, fields);
        QCOMPARE(ticksFromFlags(t.flags), ticks);
    }

    void flagStringReadsTrimmedAndShort() {
        QList<bool> expected(35, false);
        expected[0] = expected[2] = true;
        // Surrounding spaces are trimmed, and positions past the string's end count as unticked.
        QCOMPARE(ticksFromFlags("  101  "), expected);
        QCOMPARE(ticksFromFlags(""), QList<bool>(35, false));
        // Any character other than "1" leaves the field unticked.
        QCOMPARE(ticksFromFlags("1x1"), expected); // only "1" ticks
    }
};

// No widgets are used here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestOutput)
#include "test_output.moc"
