// The grid export routine, the main window's export commands, the output-choice
// dialog and the export field window.
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/ProgressDialog.h"
#include "output/GridExport.h"
#include "output/RecordGrid.h"
#include "output/UOutFieldSet.h"
#include "output/UOutputFile.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"
#include "store/UserStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the grid export, the main window's list export commands, the output-choice dialog and the
// export field window end to end, writing into temporary folders. ScriptedPrompts supplies the
// file names and filter indexes and logs every message; ScriptedProgress or WatchedProgress takes
// the progress run. Fixture is a small three-column grid and LongList an employee database shown
// in DBGridEhEmployee. Written files are read back with contents() and compared exactly against
// text encoded by gbk(). init() puts the shared dialog's remembered type back to 1 before each
// test, because the grid export both reads it and changes it. The metatype declaration lets
// OutputChoice serve as a QTest data column.
Q_DECLARE_METATYPE(TForm_OutputFile::OutputChoice)

using output::Format;

namespace {

// The field window's two lists: the captions ticked by the user, the hidden field names.
struct FieldLists {
    // Both lists are found by object name. qFatal ends the run at once if either list is missing,
    // instead of letting a later test dereference a null pointer.
    explicit FieldLists(const QWidget& form)
        : names(form.findChild<QListWidget*>("FieldNameList")),
          fields(form.findChild<QListWidget*>("FieldList")) {
        if (!names || !fields)
            qFatal("the field window has lost its lists");
    }
    // Row k of names and row k of fields stand for the same field. Ticking a caption copies the
    // tick to the same row of fields, as fieldWindowSavesTheTicks checks.
    QListWidget* names;
    QListWidget* fields;
};

// A missing button is fatal, so a renamed button fails loudly instead of becoming a null click.
QPushButton* button(const QWidget& window, const char* name) {
    auto* b = window.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// The exports write GBK, so expected texts are encoded the same way and compared byte for byte.
QByteArray gbk(const QString& s) {
    return QStringEncoder("GBK").encode(s);
}

// An unreadable file gives the marker "<missing>", which never equals an expected output, so
// QCOMPARE shows the failure in its message rather than an empty array.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A list window's grid over a small model.
struct Fixture {
    // The model starts with no rows and three columns, so a fresh Fixture is the empty list that
    // emptyListBeepsAndStops needs.
    QStandardItemModel model{0, 3};
    QTableView view;
    Fixture() {
        model.setHorizontalHeaderLabels({"编号", "姓名", "备注"});
        view.setObjectName("DBGridFamily");
        view.setModel(&model);
    }
    // appendRow takes ownership of the new items, so nothing here deletes them.
    void addRow(const QStringList& cells) {
        QList<QStandardItem*> items;
        for (const QString& c : cells)
            items << new QStandardItem(c);
        model.appendRow(items);
    }
};

// Only the id and the name are set; the other columns take the table's defaults, and later tests
// add a sex with a separate UPDATE.
void insertEmployee(store::Database& db, const QString& id, const QString& name) {
    db.exec("INSERT INTO employee (employee_id, employee_name) VALUES (?, ?)", {id, name});
}

// The recursive CTE counts from 1 to count, and each id keeps the last six characters of '00000'
// followed by i. For i = 7 the string '000007' gives '000007'; for i = 30000 the string
// '0000030000' has length 10, so substr starts at 5 and gives '030000'. All rows go in with one
// statement.
void insertEmployees(store::Database& db, int count) {
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO employee (employee_id, employee_name, employee_sex) "
            "SELECT substr('00000' || i, length('00000' || i) - 5), '职工' || i, '男' FROM n",
            {count});
}

// A large employee list in the main window's grid.
struct LongList {
    // Members are built in declaration order, so the database exists before the model takes
    // t.db(), and the model exists before the grid is given it.
    TestDatabase t;
    store::EmployeeListModel model{t.db()};
    QTableView grid;
    // The rows are inserted before model.open, so the opened list already holds every employee.
    explicit LongList(int employees) {
        insertEmployees(t.db(), employees);
        grid.setObjectName("DBGridEhEmployee");
        grid.setModel(&model);
        model.open(store::RecordQuery::all());
    }
    // The grid export or one of the main window's three commands; the file
    // type index of the shared dialog follows the format.
    bool exportAs(const QString& command, Format format) {
        // "grid" takes the shared-dialog grid export; any other command uses the main window's
        // export with the given format.
        return command == "grid" ? output::exportGrid(nullptr, &grid)
                                 : output::exportMainList(nullptr, &grid, format);
    }
};

// The program's progress dialog, showing at once, noting what it showed.
class WatchedProgress : public QtProgress {
public:
    // While this object lives, it is the installed Progress, so any export started in that time
    // reports to it. The destructor uninstalls it so nothing uses it after it is gone.
    WatchedProgress() : QtProgress(0) { Progress::install(this); }
    ~WatchedProgress() override { Progress::install(nullptr); }
    QStringList counts; // the count line each time it was seen
    bool modal = false;

protected:
    // The base class runs first, so the dialog is created and updated before it is looked at. A
    // count text is added only when it differs from the last one, so counts holds each distinct
    // text in order. Returning the base's answer leaves stopping unchanged.
    bool reached(qint64 done) override {
        const bool go = QtProgress::reached(done);
        if (dialog() && dialog()->isVisible()) {
            modal = dialog()->isModal();
            if (counts.isEmpty() || counts.last() != dialog()->ProgressCount->text())
                counts << dialog()->ProgressCount->text();
        }
        return go;
    }
};

} // namespace

// Each _data slot supplies the rows for the slot of the same name without the suffix.
class TestOutputWindows : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before every test function. Type 1 makes the shared dialog propose filter
    // index 0; choosing index 4 later sets the type to 5, so type equals index + 1.
    void init() { output::setSharedDialogType(1); }

    // The empty list makes the export return false after a beep and a message, and no file name is
    // ever asked for.
    void emptyListBeepsAndStops() {
        ScriptedPrompts prompts;
        Fixture f;
        QVERIFY(!output::exportGrid(nullptr, &f.view));
        QCOMPARE(prompts.log, (QStringList{"<beep>", "当前没有任何记录！"}));
        QVERIFY(prompts.fileRequests.isEmpty());
    }

    void sharedDialogProposesFile1AndRemembersTheType() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        Fixture f;
        f.addRow({"001", "张三", ""});
        f.view.selectRow(0);

        // The name has no extension and filter 0 is text, so the file is written as file1.txt.
        prompts.fileAnswers.enqueue({dir.filePath("file1"), 0});
        QVERIFY(output::exportGrid(nullptr, &f.view));
        QCOMPARE(prompts.fileRequests.size(), 1);
        const auto& first = prompts.fileRequests[0];
        QCOMPARE(first.filters,
                 (QStringList{"Text files (*.txt)", "Comma separated values (*.csv)",
                              "HTML file (*.htm)", "Rich Text Format (*.rtf)",
                              "Microsoft Excel Workbook (*.xls)", "Excel 工作簿 (*.xlsx)"}));
        // The first proposal is the bare name file1 with the first filter and a save dialog.
        QCOMPARE(first.initialPath, QStringLiteral("file1"));
        QCOMPARE(first.initialFilter, 0);
        QVERIFY(first.save);
        // One record: titles, the record, a footer of TABs only.
        QCOMPARE(contents(dir.filePath("file1.txt")),
                 gbk("编号\t姓名\t备注\r\n001\t张三\t\r\n\t\t"));

        // CSV chosen: the next export preselects it, and cancelling keeps it.
        prompts.fileAnswers.enqueue({dir.filePath("data.csv"), 1});
        // Request 1 preselects index 0, left from the first export. Request 2 preselects 1 after
        // CSV was chosen, and the cancel there (an empty answer) keeps 1 for request 3. Choosing
        // index 4 then stores type 5.
        QVERIFY(output::exportGrid(nullptr, &f.view));
        prompts.fileAnswers.enqueue({});
        QVERIFY(!output::exportGrid(nullptr, &f.view));
        prompts.fileAnswers.enqueue({dir.filePath("x"), 4});
        QVERIFY(output::exportGrid(nullptr, &f.view));
        QCOMPARE(prompts.fileRequests[1].initialFilter, 0);
        QCOMPARE(prompts.fileRequests[2].initialFilter, 1);
        QCOMPARE(prompts.fileRequests[3].initialFilter, 1);
        QCOMPARE(output::sharedDialogType(), 5);
        // The CSV title row quotes each title and separates the titles with ';'.
        QVERIFY(contents(dir.filePath("data.csv")).startsWith(gbk("\"编号\";")));
        // Only the first bytes of the .xls file are compared; its cells are not checked here.
        QVERIFY(
            contents(dir.filePath("x.xls")).startsWith(QByteArray::fromHex("0908080000001000")));
        QVERIFY(prompts.log.isEmpty()); // success shows nothing
    }

    // With the grid export, a name that already ends with the extension's letters is kept as is,
    // in any case and even without a dot (mytxt). Any other name gets the extension added, so
    // data.csv saved as text becomes data.csv.txt.
    void namingRuleAppliesToTheChosenName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("written");
        QTest::newRow("DATA.TXT as text") << "DATA.TXT" << 0 << "DATA.TXT";
        QTest::newRow("data.csv as text") << "data.csv" << 0 << "data.csv.txt";
        QTest::newRow("mytxt as text") << "mytxt" << 0 << "mytxt";
        QTest::newRow("two characters") << "ab" << 2 << "ab.htm";
        QTest::newRow("report as rtf") << "report" << 3 << "report.rtf";
    }

    void namingRuleAppliesToTheChosenName() {
        QFETCH(QString, chosen);
        QFETCH(int, index);
        QFETCH(QString, written);
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        Fixture f;
        f.addRow({"001", "张三", "x"});
        prompts.fileAnswers.enqueue({dir.filePath(chosen), index});
        QVERIFY(output::exportGrid(nullptr, &f.view));
        // Exactly one file must exist, so a second file written under another name would also fail
        // the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    }

    void existingFileIsReplacedWithoutAQuestion() {
        ScriptedPrompts prompts; // fails the test on any question
        QTemporaryDir dir;
        Fixture f;
        f.addRow({"1", "a", "b"});
        QFile old(dir.filePath("file1.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        // file1.txt already exists with other content; the export must replace it without asking,
        // because any question would fail the test.
        prompts.fileAnswers.enqueue({dir.filePath("file1"), 0});
        QVERIFY(output::exportGrid(nullptr, &f.view));
        QCOMPARE(contents(dir.filePath("file1.txt")), gbk("编号\t姓名\t备注\r\n1\ta\tb\r\n\t\t"));
    }

    void visibleColumnsInScreenOrder() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        Fixture f;
        f.addRow({"001", "张三", "memo"});
        // moveSection changes only the on-screen order, so name comes before id in the file. The
        // hidden memo column is left out, which leaves a single TAB in the footer for two columns.
        f.view.horizontalHeader()->moveSection(1, 0); // 姓名 first on screen
        f.view.setColumnHidden(2, true);
        prompts.fileAnswers.enqueue({dir.filePath("v.txt"), 0});
        QVERIFY(output::exportGrid(nullptr, &f.view));
        QCOMPARE(contents(dir.filePath("v.txt")), gbk("姓名\t编号\r\n张三\t001\r\n\t"));
    }

    void writeFailureNamesFileAndCause() {
        ScriptedPrompts prompts;
        QTemporaryDir dir;
        Fixture f;
        f.addRow({"1", "a", "b"});
        // The chosen folder does not exist, so the write fails.
        const QString path = dir.filePath("no/such/folder/out");
        prompts.fileAnswers.enqueue({path, 0});
        QVERIFY(!output::exportGrid(nullptr, &f.view));
        QCOMPARE(prompts.log.size(), 1);
        // The message names the native path with the .txt that was added. Only its start is
        // compared, and the cause that follows is not.
        QVERIFY2(prompts.log[0].startsWith("error: 无法写入文件 " + QDir::toNativeSeparators(path) +
                                           ".txt：文件夹“"),
                 qPrintable(prompts.log[0]));
    }

    // A list that cannot be read whole (a damaged page) writes no file, from either
    // export command, and the general error report says why.
    void readFailureWritesNoFile() {
        // This test is skipped when the database is on a server, since it needs a damaged page of
        // the database file.
        SQLITE_ONLY("a damaged page of the database file");
        ScriptedPrompts prompts;
        TestDatabase t;
        QTemporaryDir dir;
        // 300 rows with 100-character memos give the employee table data pages for
        // overwriteDataPage to damage.
        t.db().transaction([&] {
            for (int i = 1; i <= 300; ++i)
                t.db().exec(
                    "INSERT INTO employee (employee_id, employee_name, employee_memo) "
                    "VALUES (?, ?, ?)",
                    {QString::asprintf("%06d", i), QString("员工%1").arg(i), QString(100, 'm')});
        });
        t.overwriteDataPage("employee");
        store::EmployeeListModel model(t.db());
        model.open(store::RecordQuery::all());
        QTableView grid;
        grid.setModel(&model);
        prompts.fileAnswers.enqueue({dir.filePath("list"), 0});
        // Both commands fail, main list as text and grid export with index 1 (CSV). Each logs its
        // own error, and no file, not even a partial one, remains.
        QVERIFY(!output::exportMainList(nullptr, &grid, Format::Text));
        prompts.fileAnswers.enqueue({dir.filePath("list"), 1});
        QVERIFY(!output::exportGrid(nullptr, &grid));
        QCOMPARE(prompts.log.size(), 2);
        for (const QString& entry : prompts.log)
            QVERIFY2(entry.startsWith("error: 数据库文件已损坏"), qPrintable(entry));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // The filters a main list command offers depend on its format: the spreadsheet command also
    // offers the workbook, the others offer one type. Unlike the grid export, a name that already
    // has an extension is kept (list.html, list.csv), and only a bare name gets one.
    void mainListCommandsWriteEveryEmployee_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("spreadsheet") << int(Format::Xls) << "EXCEL文件(*.xls)|Excel 工作簿 (*.xlsx)"
                                     << "list"
                                     << "list.xls";
        QTest::newRow("web page") << int(Format::Html) << "网页文件(*.htm)"
                                  << "list.html"
                                  << "list.html";
        QTest::newRow("text") << int(Format::Text) << "文本文件(*.txt)"
                              << "list"
                              << "list.txt";
        QTest::newRow("text, other extension") << int(Format::Text) << "文本文件(*.txt)"
                                               << "list.csv"
                                               << "list.csv";
    }

    void mainListCommandsWriteEveryEmployee() {
        QFETCH(int, format);
        QFETCH(QString, filter);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        ScriptedPrompts prompts;
        TestDatabase t;
        QTemporaryDir dir;
        store::EmployeeListModel model(t.db());
        QTableView grid;
        grid.setObjectName("DBGridEhEmployee");
        grid.setModel(&model);
        model.open(store::RecordQuery::all());

        // The empty list makes the command fail with a message and no beep, unlike the grid
        // export.
        QVERIFY(!output::exportMainList(nullptr, &grid, Format(format)));
        QCOMPARE(prompts.log, QStringList{"当前没有记录"}); // no beep
        prompts.clear();

        insertEmployee(t.db(), "000001", "张三");
        insertEmployee(t.db(), "000002", "李四");
        // reopen picks up the two rows inserted after the list was opened.
        model.reopen();
        grid.selectRow(1); // the commands write every row, not the selected one
        prompts.fileAnswers.enqueue({dir.filePath(chosen), 0});
        QVERIFY(output::exportMainList(nullptr, &grid, Format(format)));
        QCOMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(prompts.fileRequests[0].filters, filter.split('|'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        const QByteArray bytes = contents(dir.filePath(written));
        QVERIFY(bytes.contains(gbk("张三")));
        QVERIFY(bytes.contains(gbk("李四")));
        // 职工编号 is one of the employee list's column titles, which the export writes first.
        QVERIFY(bytes.contains(gbk("职工编号")));
        if (Format(format) == Format::Text)
            QCOMPARE(bytes.count("\r\n"), 3); // titles, two employees, footer
        if (Format(format) == Format::Html)
            QVERIFY(bytes.contains("<TITLE>DBGridEhEmployee</TITLE>"));
    }

    void mainListFollowsItsConditionAndOrder() {
        ScriptedPrompts prompts;
        TestDatabase t;
        QTemporaryDir dir;
        for (const auto& [id, name, sex] :
             {std::tuple{"000001", "甲", "男"}, std::tuple{"000002", "乙", "女"},
              std::tuple{"000003", "丙", "男"}}) {
            t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex) "
                        "VALUES (?, ?, ?)",
                        {id, name, sex});
        }
        store::EmployeeListModel model(t.db());
        store::RecordQuery men =
            store::RecordQuery().where("employee_sex", store::Condition::Equal, "男");
        // With true in the order entry, 000003 is listed before 000001, as the expected file
        // shows.
        men.order = {{"employee_id", true}};
        model.open(men);
        QTableView grid;
        grid.setModel(&model);
        // Only the first three columns stay visible: id, name and sex.
        for (int c = 3; c < model.columnCount(); ++c)
            grid.setColumnHidden(c, true);
        prompts.fileAnswers.enqueue({dir.filePath("men"), 0});
        QVERIFY(output::exportMainList(nullptr, &grid, Format::Text));
        QCOMPARE(contents(dir.filePath("men.txt")),
                 gbk("职工编号\t姓名\t性别\r\n000003\t丙\t男\r\n000001\t甲\t男\r\n\t\t"));

        // Rows may be read again from the start (the RTF writer samples first).
        const output::Grid g = output::gridFromRecordList(model, {1}, "g");
        QList<output::Cell> cells(1);
        g.readRow(1, cells);
        QCOMPARE(cells[0].text, QStringLiteral("甲"));
        g.readRow(0, cells);
        QCOMPARE(cells[0].text, QStringLiteral("丙"));
        // A row deleted since the list was opened reads as empty cells.
        t.db().exec("DELETE FROM employee WHERE employee_id = '000001'");
        const output::Grid after = output::gridFromRecordList(model, {1}, "g");
        QCOMPARE(after.rowCount, 2);
        after.readRow(0, cells);
        QCOMPARE(cells[0].text, QStringLiteral("丙"));
        after.readRow(1, cells);
        QVERIFY(cells[0].null && cells[0].text.isEmpty());

        // Tied names keep table order in the file as in the list, also sorted
        // descending, where the name index read backwards would reverse them.
        insertEmployee(t.db(), "000004", "丙");
        t.db().exec("UPDATE employee SET employee_sex = '男' WHERE employee_id = '000004'");
        store::RecordQuery byName;
        // No condition is given, so the three remaining employees are listed; the grid keeps its
        // hidden columns across the new open.
        byName.order = {{"employee_name", true}};
        model.open(byName);
        const QString rows = "000002\t乙\t女\r\n000003\t丙\t男\r\n000004\t丙\t男\r\n";
        QString listed;
        // The rows are built from the model's own texts, so the file is checked against what the
        // list shows, tie order included.
        for (int r = 0; r < model.rowCount(); ++r)
            listed += model.text(r, 0) + "\t" + model.text(r, 1) + "\t" + model.text(r, 2) + "\r\n";
        QCOMPARE(listed, rows);
        prompts.fileAnswers.enqueue({dir.filePath("names"), 0});
        QVERIFY(output::exportMainList(nullptr, &grid, Format::Text));
        QCOMPARE(contents(dir.filePath("names.txt")),
                 gbk("职工编号\t姓名\t性别\r\n" + rows + "\t\t"));
    }

    void stoppedExportShowsNothingAndKeepsTheOldFile_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("grid export, text") << "grid" << int(Format::Text) << "list.txt";
        QTest::newRow("grid export, RTF") << "grid" << int(Format::Rtf) << "list.rtf";
        QTest::newRow("grid export, workbook") << "grid" << int(Format::Xlsx) << "list.xlsx";
        QTest::newRow("main list, spreadsheet") << "main" << int(Format::Xls) << "list.xls";
        QTest::newRow("main list, web page") << "main" << int(Format::Html) << "list.htm";
        QTest::newRow("main list, text") << "main" << int(Format::Text) << "list.txt";
    }

    void stoppedExportShowsNothingAndKeepsTheOldFile() {
        QFETCH(QString, command);
        QFETCH(int, format);
        QFETCH(QString, name);
        ScriptedPrompts prompts;
        ScriptedProgress progress;
        // The scripted progress stops the run at row 20,000 of 30,000.
        progress.stopAfter = 20000;
        LongList list(30000);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("kept");
        old.close();

        // The index is format - 1, the dialog's filter position for that format.
        prompts.fileAnswers.enqueue({path, format - 1});
        QVERIFY(!list.exportAs(command, Format(format)));
        QVERIFY(prompts.log.isEmpty()); // nothing further shown
        QCOMPARE(contents(path), QByteArray("kept"));
        // Hidden files are listed too, so a leftover partial or temporary file would also fail the
        // test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].text, "正在导出到 " + name);
        QCOMPARE(progress.runs[0].unit, QStringLiteral("行"));
        QCOMPARE(progress.runs[0].total, 30000);
        // The run is recorded with its text, unit and total, stopped at 20,000 and ended.
        QCOMPARE(progress.runs[0].done, 20000);
        QVERIFY(progress.runs[0].ended);
    }

    void exportWithTheDialogWritesTheSameBytes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("format");
        QTest::newRow("grid export, CSV") << "grid" << int(Format::Csv);
        QTest::newRow("main list, web page") << "main" << int(Format::Html);
        QTest::newRow("main list, spreadsheet") << "main" << int(Format::Xls);
    }

    void exportWithTheDialogWritesTheSameBytes() {
        QFETCH(QString, command);
        QFETCH(int, format);
        ScriptedPrompts prompts;
        LongList list(20000);
        QTemporaryDir dir;
        const QString ext = output::extension(Format(format));
        prompts.fileAnswers.enqueue({dir.filePath("plain." + ext), format - 1});
        // The first export runs with no dialog installed and gives the reference bytes.
        QVERIFY(list.exportAs(command, Format(format)));

        // From here on the watched dialog is installed, so the second export shows and records it.
        WatchedProgress progress;
        prompts.fileAnswers.enqueue({dir.filePath("dialog." + ext), format - 1});
        QVERIFY(list.exportAs(command, Format(format)));
        QVERIFY(prompts.log.isEmpty());
        QVERIFY(progress.counts.size() >= 1);
        QVERIFY(progress.modal);
        // The total in the count line carries a thousands separator.
        QVERIFY2(progress.counts.last().endsWith(" / 20,000 行"),
                 qPrintable(progress.counts.last()));
        QVERIFY(!progress.dialog()); // gone when the export is done
        const QByteArray plain = contents(dir.filePath("plain." + ext));
        // More than 200,000 bytes shows the reference is a real export before it is compared with
        // the dialog export.
        QVERIFY(plain.size() > 20000 * 10);
        QCOMPARE(contents(dir.filePath("dialog." + ext)), plain);
    }

    void spreadsheetRefusesALongListBeforeWriting_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("asksForAName");
        QTest::addColumn<QString>("instead");
        QTest::newRow("grid export")
            << "grid" << true << "请改选文本文件（*.txt）或CSV文件（*.csv）。";
        // The main window's command offers the workbook as well, so it asks for
        // the type first and refuses the old spreadsheet type; it offers no CSV.
        QTest::newRow("main list") << "main" << true << "请改为导出文本文件（*.txt）。";
    }

    void spreadsheetRefusesALongListBeforeWriting() {
        QFETCH(QString, command);
        QFETCH(bool, asksForAName);
        QFETCH(QString, instead);
        ScriptedPrompts prompts;
        ScriptedProgress progress;
        // 65,535 rows is one more than the 65,534 records the message allows.
        LongList list(65535);
        QTemporaryDir dir;
        if (asksForAName)
            prompts.fileAnswers.enqueue(
                {dir.filePath("big"), command == "grid" ? int(Format::Xls) - 1 : 0});
        QVERIFY(!list.exportAs(command, Format::Xls));
        QCOMPARE(prompts.log,
                 QStringList{"这个列表有65,535行记录，XLS电子表格文件最多容纳65,534行记录"
                             "（另有标题行和表尾行），不能导出为XLS文件。" +
                             instead});
        QCOMPARE(prompts.fileRequests.size(), asksForAName ? 1 : 0);
        // No progress run and no file show the refusal comes before any writing.
        QVERIFY(progress.runs.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void outputChoiceAnswers_data() {
        using Choice = TForm_OutputFile::OutputChoice;
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("item");
        QTest::addColumn<Choice>("answer");
        QTest::newRow("确定 on HTML") << "ok" << 0 << Choice::Html;
        QTest::newRow("确定 on PDF") << "ok" << 1 << Choice::Pdf;
        QTest::newRow("确定 on RTF") << "ok" << 2 << Choice::Rtf;
        QTest::newRow("取消") << "cancel" << 2 << Choice::Nothing;
        // Closing the window after selecting item 2 still answers Html, while Escape answers
        // Nothing.
        QTest::newRow("close box") << "close" << 2 << Choice::Html;
        QTest::newRow("Escape") << "escape" << 1 << Choice::Nothing;
    }

    void outputChoiceAnswers() {
        QFETCH(QString, action);
        QFETCH(int, item);
        QFETCH(TForm_OutputFile::OutputChoice, answer);
        TForm_OutputFile dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("TForm_OutputFile"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("导出文件"));
        QVERIFY(dialog.findChild<QRadioButton*>("RadioGroup1Item0")->isChecked());
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto radio = dialog.findChild<QRadioButton*>(QString("RadioGroup1Item%1").arg(item));
        // The click at x = 8, halfway down, lands near the radio's left edge.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        if (action == "ok")
            QTest::mouseClick(dialog.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        else if (action == "cancel")
            QTest::mouseClick(dialog.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        else if (action == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        // Every action, including the close box, leaves the dialog hidden.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.outputChoice(), answer);
    }

    void fieldWindowSavesTheTicks() {
        ScriptedPrompts prompts;
        TestDatabase t;
        TForm_OutFieldSet form(t.db(), "admin");
        QCOMPARE(form.objectName(), QStringLiteral("TForm_OutFieldSet"));
        form.show();
        const FieldLists lists(form);
        // For a fresh database, every one of the 35 captions starts unticked, and the last one is
        // 基本收入.
        for (int k = 0; k < 35; ++k)
            QCOMPARE(lists.names->item(k)->checkState(), Qt::Unchecked);
        QCOMPARE(lists.names->item(34)->text(), QStringLiteral("基本收入"));
        lists.names->item(0)->setCheckState(Qt::Checked);
        lists.names->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(lists.fields->item(1)->checkState(), Qt::Checked); // the click is copied
        QTest::mouseClick(button(form, "SelectOk"), Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"设置成功"});
        QVERIFY(!form.isVisible());
        QVERIFY(form.savedChoice());
        // The flags hold one character per field, '1' for ticked. The fields list joins the ticked
        // field names with commas, in list order.
        QCOMPARE(form.savedChoice()->flags, "11" + QString(33, '0'));
        QCOMPARE(form.savedChoice()->fields, QStringLiteral("Employee_id,Employee_Name"));
        // The choice saved for admin in the user store matches the form's own.
        const auto stored = store::UserStore(t.db()).fieldChoice("admin");
        QCOMPARE(stored.flags, "11" + QString(33, '0'));
        QCOMPARE(stored.columns, QStringLiteral("Employee_id,Employee_Name"));
    }

    void allYesAndAllNo() {
        ScriptedPrompts prompts;
        TestDatabase t;
        TForm_OutFieldSet form(t.db(), "admin");
        form.show();
        const FieldLists lists(form);
        QTest::mouseClick(button(form, "AllYes"), Qt::LeftButton);
        for (int k = 0; k < 35; ++k)
            QVERIFY(lists.fields->item(k)->checkState() == Qt::Checked &&
                    lists.names->item(k)->checkState() == Qt::Checked);
        QTest::mouseClick(button(form, "AllNo"), Qt::LeftButton);
        // AllNo clears every tick set by AllYes, so the stored choice is 35 zeros with no columns.
        QTest::mouseClick(button(form, "SelectOk"), Qt::LeftButton);
        const auto stored = store::UserStore(t.db()).fieldChoice("admin");
        QCOMPARE(stored.flags, QString(35, '0'));
        QCOMPARE(stored.columns, QString());
    }

    void missingUserOrTableWritesNothing() {
        ScriptedPrompts prompts;
        TestDatabase t;
        {
            // For an unknown user nothing is shown and nothing is stored, yet the form still
            // reports its 35 ticks, and admin's stored flags stay empty.
            TForm_OutFieldSet form(t.db(), "nobody");
            form.show();
            QTest::mouseClick(button(form, "AllYes"), Qt::LeftButton);
            QTest::mouseClick(button(form, "SelectOk"), Qt::LeftButton);
            QVERIFY(prompts.log.isEmpty());
            QCOMPARE(form.savedChoice()->flags, QString(35, '1'));
            QCOMPARE(store::UserStore(t.db()).fieldChoice("admin").flags, QString());
        }
        // With the user table dropped, saving shows 无法打开用户表, closes the form and leaves the choice
        // at all zeros.
        t.db().exec("DROP TABLE TabUser");
        TForm_OutFieldSet form(t.db(), "admin");
        form.show();
        QTest::mouseClick(button(form, "SelectOk"), Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"无法打开用户表"});
        QVERIFY(!form.isVisible());
        QCOMPARE(form.savedChoice()->flags, QString(35, '0'));
    }

    void commandHandsTheChoiceInAndBack() {
        ScriptedPrompts prompts;
        TestDatabase t;
        QString list, sql;
        // First opening: tick 姓名 and 基本收入, save.
        QTimer::singleShot(0, [] {
            auto form = qobject_cast<TForm_OutFieldSet*>(QApplication::activeModalWidget());
            QVERIFY(form);
            const FieldLists lists(*form);
            lists.names->item(1)->setCheckState(Qt::Checked);
            lists.names->item(34)->setCheckState(Qt::Checked);
            button(*form, "SelectOk")->click();
        });
        output::runOutFieldSet(t.db(), "admin", list, sql, nullptr);
        // Ticks at rows 1 and 34 of 35 give "01", 32 zeros and a final "1"; row 34's field name is
        // Employee_number.
        const QString flags = "01" + QString(32, '0') + "1";
        QCOMPARE(list, flags);
        QCOMPARE(store::UserStore(t.db()).fieldChoice("admin").flags, flags);
        QCOMPARE(sql, QStringLiteral("Employee_Name,Employee_number"));

        // Second opening shows those ticks on their own fields; closing
        // without saving leaves the copies alone.
        QTimer::singleShot(0, [] {
            auto form = qobject_cast<TForm_OutFieldSet*>(QApplication::activeModalWidget());
            QVERIFY(form);
            const FieldLists lists(*form);
            for (int k = 0; k < 35; ++k) {
                const bool on = k == 1 || k == 34;
                QCOMPARE(lists.names->item(k)->checkState() == Qt::Checked, on);
                QCOMPARE(lists.fields->item(k)->checkState() == Qt::Checked, on);
            }
            lists.names->item(0)->setCheckState(Qt::Checked);
            // The form is closed without SelectOk, so list and sql must keep the values from the
            // first opening.
            form->close();
        });
        output::runOutFieldSet(t.db(), "admin", list, sql, nullptr);
        QCOMPARE(list, flags);
        QCOMPARE(sql, QStringLiteral("Employee_Name,Employee_number"));
    }
};

QTEST_MAIN(TestOutputWindows)
#include "test_output_windows.moc"
