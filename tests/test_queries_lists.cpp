// The query windows with lists of their own: seniority, birthday and contract
// due lists, and the record statistics.
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include "common/Clock.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "common/TextRules.h"
#include "queries/UAtTerm.h"
#include "queries/UDataRecord.h"
#include "queries/UWorkAge.h"
#include "queries/WorkAgeList.h"
#include "store/RecordListModel.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QDate kToday(2026, 3, 10);

// Builds one INSERT whose column list starts with employee_id and adds one "?" per extra field, so
// every value is a bound parameter and only the column names go into the SQL text. Columns and
// values are appended in the same loop, so they stay paired whatever order the QMap yields its
// keys.
void addEmployee(store::Database& db, const QString& id, const QMap<QString, QString>& fields) {
    QStringList columns{"employee_id"};
    QVariantList values{id};
    QStringList marks{"?"};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        columns << it.key();
        values << it.value();
        marks << "?";
    }
    db.exec(QStringLiteral("INSERT INTO employee (%1) VALUES (%2)")
                .arg(columns.join(", "), marks.join(", ")),
            values);
}

// Collects the display text of column c for every row from top to bottom, so tests can compare the
// order of the rows as well as which rows are present.
QStringList column(const QAbstractItemModel& model, int c) {
    QStringList r;
    for (int row = 0; row < model.rowCount(); ++row)
        r << model.data(model.index(row, c)).toString();
    return r;
}

// Finds the row whose column 1 holds the given id and returns that row's column 0 text. If the id
// is absent it returns "<missing>", so a comparison fails with readable output instead of reading
// row -1.
QString seniorityOfRow(const TForm_WorkAge& w, const QString& id) {
    const QStringList ids = column(*w.ADOQWorkAge, 1);
    const int row = int(ids.indexOf(id));
    return row < 0 ? QStringLiteral("<missing>")
                   : w.ADOQWorkAge->data(w.ADOQWorkAge->index(row, 0)).toString();
}

// Reads the whole exported file and decodes it from GBK. A file that cannot be opened gives an
// empty string, so the line-0 checks fail instead of crashing.
QString exported(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return TextRules::fromGbk(f.readAll());
}

// Birthdays by month and day; each employee's number is his mmdd.
const QStringList kBirthdays = {"1980-03-02", "1980-03-03", "1980-03-05", "1980-03-10",
                                "1980-03-11", "1980-12-24", "1980-12-25", "1981-12-31",
                                "1982-01-01", "1983-01-05", "1983-01-06", "1992-02-29",
                                "1990-02-28", "1990-03-01"};

// Takes characters 5–6 and 8–9 of a zero-padded "yyyy-MM-dd" text, e.g. "1992-02-29" gives "0229".
// No two entries of kBirthdays share a month and day, so these ids are unique.
QString mmdd(const QString& date) {
    return date.mid(5, 2) + date.mid(8, 2);
}

} // namespace

// Each private slot is one test, and every test builds its own TestDatabase and ScriptedPrompts.
// No state carries over between tests except what init and cleanup set.
class TestQueryLists : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. It pins the clock to 9:00 on kToday, so
    // all seniority texts and default spans are computed from 10 March 2026.
    void init() { Clock::setFixed(QDateTime(kToday, QTime(9, 0))); }
    // Clears the fixed clock and the modal hook, so a hook installed by one test does not catch
    // the dialogs of the next.
    void cleanup() {
        Clock::setFixed({});
        modal::setHook({});
    }

    // ---- seniority ----

    void seniorityTexts_data() {
        // The expected texts fit a split into 365-day years and 30-day months, e.g. 700 = 365 +
        // 11×30 + 5 gives "1 年11 月5 日". "零" appears only when months are zero but days are not
        // (380 = 365 + 15). Zero and negative service both give an empty cell.
        QTest::addColumn<int>("days"); // service days; negative: a start date to come
        QTest::addColumn<QString>("text");
        QTest::newRow("started today") << 0 << "";
        QTest::newRow("15") << 15 << "15 日";
        QTest::newRow("30") << 30 << "1 月";
        QTest::newRow("365") << 365 << "1 年";
        QTest::newRow("380") << 380 << "1 年 零15 日";
        QTest::newRow("395") << 395 << "1 年1 月";
        QTest::newRow("400") << 400 << "1 年1 月5 日";
        QTest::newRow("3650") << 3650 << "10 年";
        QTest::newRow("more than half a year over") << 700 << "1 年11 月5 日";
        QTest::newRow("more than half a month over") << 59 << "1 月29 日";
        QTest::newRow("future") << -10 << "";
    }
    // Adds one employee whose start date lies the given number of days before today, opens the
    // list and reads that employee's seniority cell. processEvents runs any queued prompts before
    // the log is checked for emptiness.
    void seniorityTexts() {
        QFETCH(int, days);
        QFETCH(QString, text);
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), "000001",
                    {{"employee_startworkdate", TextRules::dateText(kToday.addDays(-days))}});
        TForm_WorkAge w(t.db());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("职工工龄统计"));
        QCOMPARE(seniorityOfRow(w, "000001"), text);
        QCoreApplication::processEvents();
        QCOMPARE(prompts.log, QStringList());
    }

    // The boxes are Edit1, Edit2 and Edit3, in that order. The expected ids fit a rule that lists
    // an employee only when service days strictly exceed years×365 + months×30 + days. So d000 and
    // e-10 never appear, and b365 drops out at one year.
    void thresholds_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("ids");
        // Started 364, 365 and 366 days ago, today, and in ten days.
        QTest::newRow("all empty")
            << QStringList{"", "", ""} << QStringList{"a364", "b365", "c366"};
        // One year is 365 days: b365 is not above it, so only c366 remains.
        QTest::newRow("one year") << QStringList{"1", "0", "0"} << QStringList{"c366"};
        // Twelve months come to 360 days, which all three employees exceed.
        QTest::newRow("twelve months")
            << QStringList{"", "12", ""} << QStringList{"a364", "b365", "c366"};
        QTest::newRow("one day") << QStringList{"0", "0", "1"}
                                 << QStringList{"a364", "b365", "c366"};
        QTest::newRow("99 days") << QStringList{"", "", "99"}
                                 << QStringList{"a364", "b365", "c366"};
        // 99 years is far beyond any start date here, so the list becomes empty.
        QTest::newRow("years only") << QStringList{"99", "", ""} << QStringList();
    }
    void thresholds() {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, ids);
        TestDatabase t;
        ScriptedPrompts prompts;
        // Each id carries its own day count, so the expected lists can be read directly against
        // the data rows.
        for (const auto& [id, days] :
             {std::pair{"a364", 364}, {"b365", 365}, {"c366", 366}, {"d000", 0}, {"e-10", -10}})
            addEmployee(t.db(), id,
                        {{"employee_startworkdate", TextRules::dateText(kToday.addDays(-days))}});
        TForm_WorkAge w(t.db());
        w.show();
        // All five rows are listed before any filtering, including the future start date.
        QCOMPARE(w.ADOQWorkAge->rowCount(), 5);
        QLineEdit* edits[] = {w.Edit1, w.Edit2, w.Edit3};
        for (int i = 0; i < 3; ++i)
            edits[i]->setText(boxes[i]);
        // Runs the filter with the current box texts.
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        for (QLineEdit* e : edits)
            QVERIFY(!e->text().isEmpty()); // empty boxes read "0"
        // Compares the order of the rows as well as their ids.
        QCOMPARE(column(*w.ADOQWorkAge, 1), ids);
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton); // 显示全部记录
        QCOMPARE(w.ADOQWorkAge->rowCount(), 5);
        QCOMPARE(prompts.log, QStringList());
    }

    // Types through real key events so that the box's input rules apply. Three digits are typed
    // but the expected text "12" holds only two, and the letter and minus never appear.
    void thresholdBoxesTakeTwoDigits() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_WorkAge w(t.db());
        w.show();
        w.Edit2->setFocus();
        QTest::keyClicks(w.Edit2, "a1-");
        QTest::keyClick(w.Edit2, Qt::Key_Backspace);
        QTest::keyClicks(w.Edit2, "23");
        QCOMPARE(w.Edit2->text(), QStringLiteral("12"));
        // Moves the cursor to the end and one step left, so Delete removes the last digit "2".
        w.Edit2->end(false);
        QTest::keyClick(w.Edit2, Qt::Key_Left);
        QTest::keyClick(w.Edit2, Qt::Key_Delete); // keys that type nothing keep their use
        QCOMPARE(w.Edit2->text(), QStringLiteral("1"));
    }

    // A start date that is no date: its cell stays empty, the message comes once
    // per opening of the list, however often the cell is painted.
    void badDateReportedOncePerRefresh() {
        // Two bad start dates (an impossible day and plain text) and one good one. Two grabs paint
        // the grid twice, but only one message may be logged per loading of the list.
        TestDatabase t;
        ScriptedPrompts prompts;
        // Rows come back in id order, which is why the expected column reads empty, empty, "1 年".
        addEmployee(t.db(), "000001", {{"employee_startworkdate", "2026-02-30"}});
        addEmployee(t.db(), "000002", {{"employee_startworkdate", "去年"}});
        addEmployee(t.db(), "000003", {{"employee_startworkdate", "2025-03-10"}});
        TForm_WorkAge w(t.db());
        w.show();
        w.grab();
        w.grab();
        // Prompts appear to be posted for a later turn of the event loop, so the log is checked
        // only after processEvents.
        QCoreApplication::processEvents();
        const QStringList once{queries::WorkAgeList::badDateMessage()};
        QCOMPARE(prompts.log, once);
        // 2025-03-10 is exactly 365 days before kToday, giving "1 年" with no remainder.
        QCOMPARE(column(*w.ADOQWorkAge, 0), (QStringList{"", "", "1 年"}));
        QCoreApplication::processEvents();
        QCOMPARE(prompts.log, once);
        // Reloading the whole list reports the bad dates again, so the log then holds the message
        // twice.
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        w.grab();
        QCoreApplication::processEvents();
        QCOMPARE(prompts.log, once + once);
    }

    void inPlaceEdits_data() {
        // Model column 2 is the name, 3 the first department, 4 the second department and 5 the
        // start date. Column 0 is the seniority and column 1 the id.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::addColumn<QString>("stored");
        const QString nameMessage = "姓名不能为空或超过10个字，请输入正确的姓名！";
        // Surrounding spaces are trimmed before storing. An all-space name counts as empty and is
        // refused.
        QTest::newRow("name") << 2 << " 李雷 "
                              << ""
                              << "李雷";
        QTest::newRow("name empty") << 2 << "  " << nameMessage << "张三";
        // Eleven copies of one character exceed the ten-character limit for names.
        QTest::newRow("name 11 characters")
            << 2 << QString(11, QChar(0x738b)) << nameMessage << "张三";
        QTest::newRow("first dept") << 3 << "销售部"
                                    << ""
                                    << "销售部";
        // Only rows with dept_type 1 count as first-level departments. A name missing from dept
        // and a second-level name are both refused.
        QTest::newRow("first dept unknown") << 3 << "后勤部"
                                            << "请选择一级部门！"
                                            << "办公室";
        QTest::newRow("first dept of second level") << 3 << "华东区"
                                                    << "请选择一级部门！"
                                                    << "办公室";
        // "无" is accepted as a second department. Otherwise the name must be a child of the
        // employee's first department: 文印室 shares 秘书科's dept_upid, while 华东区 has another and is
        // refused.
        QTest::newRow("second dept none") << 4 << "无"
                                          << ""
                                          << "无";
        QTest::newRow("second dept elsewhere") << 4 << "华东区"
                                               << "请选择二级部门！"
                                               << "秘书科";
        QTest::newRow("second dept own") << 4 << "文印室"
                                         << ""
                                         << "文印室";
        // A date without leading zeros is accepted and stored zero-padded.
        QTest::newRow("start date") << 5 << "2020-2-3"
                                    << ""
                                    << "2020-02-03";
        // An impossible day and plain text are both refused, and the old date stays.
        QTest::newRow("start date impossible") << 5 << "2020-02-30"
                                               << "请输入正确的参加工作日期！"
                                               << "2025-03-10";
        QTest::newRow("start date text") << 5 << "去年"
                                         << "请输入正确的参加工作日期！"
                                         << "2025-03-10";
    }
    // setData returns true only when the value was stored. A refusal logs "<beep>" followed by the
    // message, and both the database and the model keep the old value.
    void inPlaceEdits() {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestDatabase t;
        ScriptedPrompts prompts;
        // Each data row gets a fresh database, so these department rows are inserted anew for
        // every case.
        t.db().exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES "
                    "('办公室', 1, 0), ('销售部', 1, 0), ('秘书科', 0, 1), ('文印室', 0, 1), "
                    "('华东区', 0, 2)");
        addEmployee(t.db(), "000001",
                    {{"employee_name", "张三"},
                     {"employee_firstdept", "办公室"},
                     {"employee_seconddept", "秘书科"},
                     {"employee_startworkdate", "2025-03-10"}});
        TForm_WorkAge w(t.db());
        w.show();
        const QModelIndex cell = w.ADOQWorkAge->index(0, column);
        QVERIFY(w.ADOQWorkAge->flags(cell) & Qt::ItemIsEditable);
        QCOMPARE(w.ADOQWorkAge->setData(cell, value), message.isEmpty());
        QCoreApplication::processEvents();
        const QStringList expected =
            message.isEmpty() ? QStringList() : QStringList{"<beep>", message};
        QCOMPARE(prompts.log, expected);
        // shownColumns is indexed with column - 1, so its first entry matches model column 1, and
        // the stored value is read back under that column's database name.
        const QString name = w.ADOQWorkAge->shownColumns().at(column - 1).name;
        QCOMPARE(t.db().scalar("SELECT " + name + " FROM employee").toString(), stored);
        QCOMPARE(w.ADOQWorkAge->data(cell).toString(), stored);
    }

    // Through the grid's own editor; the number and the seniority stay read-only.
    void editorWritesStartDate() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), "000001", {{"employee_startworkdate", "2025-03-10"}});
        TForm_WorkAge w(t.db());
        w.show();
        QVERIFY(!(w.ADOQWorkAge->flags(w.ADOQWorkAge->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(w.ADOQWorkAge->flags(w.ADOQWorkAge->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(!w.ADOQWorkAge->setData(w.ADOQWorkAge->index(0, 1), "999999"));
        QCOMPARE(t.db().scalar("SELECT employee_id FROM employee").toString(), "000001");

        // Opens the grid's own editor on the start-date cell, as a user double-click would, and
        // finds its QLineEdit inside the viewport.
        const QModelIndex date = w.ADOQWorkAge->index(0, 5);
        w.DBGridWorkAge->setCurrentIndex(date);
        w.DBGridWorkAge->edit(date);
        auto* editor = w.DBGridWorkAge->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("2025-2-23");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits on the next turn
        QCOMPARE(t.db().scalar("SELECT employee_startworkdate FROM employee").toString(),
                 "2025-02-23");
        // 2025-02-23 is 365 + 15 days before 2026-03-10 (February 2026 has 28 days), so the
        // seniority cell is recomputed after the edit.
        QCOMPARE(seniorityOfRow(w, "000001"), QStringLiteral("1 年 零15 日"));
        QCoreApplication::processEvents();
        QCOMPARE(prompts.log, QStringList());
    }

    void exportKeepsTheSeniorityColumn() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), "000001",
                    {{"employee_name", "张三"}, {"employee_startworkdate", "2025-02-23"}});
        QTemporaryDir dir;
        TForm_WorkAge w(t.db());
        w.show();
        // The queued answer gives the path without an extension, and the file is read back as
        // "age.txt". The export is GBK text with tab-separated fields and CRLF line ends, headed
        // by the column titles with the seniority first.
        prompts.fileAnswers.enqueue({dir.filePath("age"), 0});
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        const QStringList fileLines = exported(dir.filePath("age.txt")).split("\r\n");
        QCOMPARE(fileLines.value(0),
                 QStringLiteral("工龄\t职工编号\t姓名\t一级部门\t二级部门\t参加工作日期"));
        // Department fields that were never set are written as empty fields between tabs.
        QCOMPARE(fileLines.value(1), QStringLiteral("1 年 零15 日\t000001\t张三\t\t\t2025-02-23"));

        // An empty list says so and writes nothing.
        w.Edit1->setText("99");
        // With 99 years no row passes the filter, so the following export finds an empty list.
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // Clearing the log first leaves only the export's own prompts to compare.
        prompts.clear();
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        QCOMPARE(prompts.log, (QStringList{"<beep>", "当前没有任何记录！"}));
    }

    // ---- birthday and contract due lists ----

    void birthdaySpans_data() {
        // Rows are listed in insertion order (the order of kBirthdays), not calendar order, so the
        // expected ids follow that order. The default span runs from 3 March to 10 March, the week
        // ending on kToday.
        QTest::addColumn<QDate>("first"); // invalid: as the window opens
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("opened on 10 March")
            << QDate() << QDate() << QStringList{"0303", "0305", "0310"};
        QTest::newRow("inside a year")
            << QDate(2026, 3, 3) << QDate(2026, 3, 10) << QStringList{"0303", "0305", "0310"};
        // A span that crosses the new year covers the end of one year and the start of the next by
        // month and day.
        QTest::newRow("over the new year") << QDate(2026, 12, 25) << QDate(2027, 1, 5)
                                           << QStringList{"1225", "1231", "0101", "0105"};
        QTest::newRow("equal dates")
            << QDate(2026, 3, 5) << QDate(2026, 3, 5) << QStringList{"0305"};
        // In a common year a 29 February birthday is listed for a span touching 28 February, and
        // also for one touching 1 March. In a leap year it is listed only on 29 February itself.
        QTest::newRow("28 February, common year")
            << QDate(2027, 2, 28) << QDate(2027, 2, 28) << QStringList{"0229", "0228"};
        QTest::newRow("28 February, leap year")
            << QDate(2028, 2, 28) << QDate(2028, 2, 28) << QStringList{"0228"};
        QTest::newRow("from 1 March, common year") << QDate(2027, 3, 1) << QDate(2027, 3, 3)
                                                   << QStringList{"0302", "0303", "0229", "0301"};
        QTest::newRow("from 1 March, leap year")
            << QDate(2028, 3, 1) << QDate(2028, 3, 3) << QStringList{"0302", "0303", "0301"};
        QTest::newRow("29 February itself")
            << QDate(2028, 2, 29) << QDate(2028, 2, 29) << QStringList{"0229"};
        // Whether 29 February is listed depends on the year in which the span's February falls:
        // 2027 and 2029 are common years and list it, 2028 does not.
        QTest::newRow("ending 28 February over the new year")
            << QDate(2026, 12, 31) << QDate(2027, 2, 28)
            << QStringList{"1231", "0101", "0105", "0106", "0229", "0228"};
        QTest::newRow("from a common December to 28 February of a leap year")
            << QDate(2027, 12, 31) << QDate(2028, 2, 28)
            << QStringList{"1231", "0101", "0105", "0106", "0228"};
        QTest::newRow("from a leap December to 28 February of a common year")
            << QDate(2028, 12, 31) << QDate(2029, 2, 28)
            << QStringList{"1231", "0101", "0105", "0106", "0229", "0228"};
        // When the first date comes after the last, the span wraps round the year: from 11 March
        // through the year end and back to 2 March, both ends included. Only 0303, 0305 and 0310
        // are left out.
        QTest::newRow("first after last")
            << QDate(2026, 3, 11) << QDate(2026, 3, 2)
            << QStringList{"0302", "0311", "1224", "1225", "1231", "0101",
                           "0105", "0106", "0229", "0228", "0301"};
    }
    // The ids are mmdd of each birthday, so column 0 reads directly as the matched dates. The
    // query runs only when dates are given; otherwise the list shown on opening is checked.
    void birthdaySpans() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, ids);
        TestDatabase t;
        ScriptedPrompts prompts;
        for (const QString& b : kBirthdays)
            addEmployee(t.db(), mmdd(b), {{"employee_birthday", b}});
        TForm_AtTerm w(t.db(), TForm_AtTerm::Page::Birthday);
        w.show();
        QCOMPARE(w.page(), TForm_AtTerm::Page::Birthday);
        if (first.isValid()) {
            w.StartDateTime->setDate(first);
            w.StopDateTime->setDate(last);
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        }
        QCOMPARE(column(*w.ADOQAtTerm, 0), ids);
        QCOMPARE(prompts.log, QStringList());
    }

    void contractSpans_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("listed");
        // The contract runs through 2004. The four rows fit a listing only when the span starts
        // strictly before the contract's end and ends strictly after its start: touching either
        // end day alone is not enough.
        QTest::newRow("inside") << QDate(2004, 6, 1) << QDate(2004, 6, 30) << true;
        QTest::newRow("over its start") << QDate(2003, 12, 1) << QDate(2004, 1, 2) << true;
        QTest::newRow("from its last day") << QDate(2004, 12, 31) << QDate(2005, 1, 31) << false;
        QTest::newRow("up to its first day") << QDate(2003, 12, 1) << QDate(2004, 1, 1) << false;
    }
    void contractSpans() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, listed);
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(
            t.db(), "000001",
            {{"employee_bargainstart", "2004-01-01"}, {"employee_bargainstop", "2004-12-31"}});
        TForm_AtTerm w(t.db(), TForm_AtTerm::Page::Bargain);
        w.show();
        QCOMPARE(w.PageControl1->currentWidget(), w.TabSheet2);
        w.StartDateTime->setDate(first);
        w.StopDateTime->setDate(last);
        QCOMPARE(w.ADOQAtTerm->rowCount(), 0); // nothing runs before 确 定
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.ADOQAtTerm->rowCount(), listed ? 1 : 0);
        QCOMPARE(prompts.log, QStringList());
    }

    // Opens on the birthday page, whose boxes show month and day only. The one employee, born on 5
    // March, falls within the default span of 3 to 10 March.
    void pagesDateTextsAndExport() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addEmployee(t.db(), "000001",
                    {{"employee_name", "张三"},
                     {"employee_birthday", "1980-03-05"},
                     {"employee_bargainstart", "2026-01-01"},
                     {"employee_bargainstop", "2026-12-31"}});
        TForm_AtTerm w(t.db(), TForm_AtTerm::Page::Birthday);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("职工生日、合同到期提醒"));
        QCOMPARE(w.Edit1->text(), QStringLiteral("3 月3 日"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("3 月10 日"));
        QCOMPARE(w.ADOQAtTerm->rowCount(), 1);

        // A new date rewrites its box only.
        w.StartDateTime->setDate(QDate(2026, 3, 6));
        QCOMPARE(w.Edit1->text(), QStringLiteral("3 月6 日"));
        // Changing the date alone does not rerun the query; the row stays until 确 定 is clicked.
        QCOMPARE(w.ADOQAtTerm->rowCount(), 1);
        QTemporaryDir dir;
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // With the span now starting 6 March, the 5 March birthday drops out.
        QCOMPARE(w.ADOQAtTerm->rowCount(), 0);
        QCOMPARE(prompts.log, QStringList());
        QTest::mouseClick(w.SBOutputExcel, Qt::LeftButton);
        QCOMPARE(prompts.log, (QStringList{"<beep>", "当前没有任何记录！"}));
        // No file answer is queued and the empty list refuses to export, so no file appears.
        QVERIFY(!QFile::exists(dir.filePath("b.txt")));
        prompts.clear();

        // The contract page runs its own query and writes its own date texts.
        w.PageControl1->setCurrentIndex(1);
        QCOMPARE(w.Edit1->text(), QStringLiteral("2026 年3 月6 日"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("2026 年3 月10 日"));
        QCOMPARE(w.ADOQAtTerm->rowCount(), 1);
        prompts.fileAnswers.enqueue({dir.filePath("b.txt"), 0});
        QTest::mouseClick(w.SBOutputExcel, Qt::LeftButton);
        const QStringList fileLines = exported(dir.filePath("b.txt")).split("\r\n");
        QCOMPARE(
            fileLines.value(0),
            QStringLiteral("编号\t姓名\t一级部门\t二级部门\t职务\t合同开始日期\t合同结束日期"));
        // The export has seven tab-separated fields; unset departments and the unset post come out
        // empty.
        QCOMPARE(fileLines.value(1), QStringLiteral("000001\t张三\t\t\t\t2026-01-01\t2026-12-31"));
    }

    // ---- record statistics ----

    void statisticsOfEmptyDatabase() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_DataRecord w(t.db());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("数据库记录统计"));
        // Expected texts are pinned exactly, including the space after the colon in the two
        // department counts and its absence in the total.
        QCOMPARE(w.FirstDeptNumber->text(), QStringLiteral("一级部门： 0"));
        QCOMPARE(w.SecondDeptNumber->text(), QStringLiteral("二级部门： 0"));
        QCOMPARE(w.AllRecord->text(), QStringLiteral("职工总人数：0"));
        QCOMPARE(w.HeadCounts->rowCount(), 0);
        QCOMPARE(prompts.log, QStringList());
    }

    void headCountsOncePerEmployee() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // A second-level department bears the name of a first-level one.
        t.db().exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES "
                    "('销售部', 1, 0), ('华东区', 0, 1), ('办公室', 1, 0), ('销售部', 0, 3)");
        // Employee 4 names a department absent from dept. It counts in the total but gets no row
        // in HeadCounts.
        for (const auto& [id, dept] :
             {std::pair{"1", "销售部"}, {"2", "销售部"}, {"3", "办公室"}, {"4", "外包组"}})
            addEmployee(t.db(), id, {{"employee_firstdept", dept}});
        // The program in a deep folder: the path column is cut after 50 bytes.
        const QString deep = t.folder() + "/程序/青禾人事档案管理/安装目录/第二版";
        // Moves the program folder so that the database path, deep + "/data/adjt.mdb" with native
        // separators, is longer than 50 GBK bytes.
        ProgramFolder::setPath(deep);
        TForm_DataRecord w(t.db());
        w.show();
        QCOMPARE(w.FirstDeptNumber->text(), QStringLiteral("一级部门： 2"));
        QCOMPARE(w.SecondDeptNumber->text(), QStringLiteral("二级部门： 2"));
        QCOMPARE(w.AllRecord->text(), QStringLiteral("职工总人数：4"));
        // 销售部 is counted 2, not 4, although two dept rows bear its name: each employee counts
        // once.
        QCOMPARE(column(*w.HeadCounts, 0), (QStringList{"办公室", "销售部"}));
        QCOMPARE(column(*w.HeadCounts, 1), (QStringList{"1", "2"}));
        const QString full = QDir::toNativeSeparators(deep + "/data/adjt.mdb");
        const QString shown = w.HeadCounts->item(0, 2)->text();
        QVERIFY(TextRules::toGbk(full).size() > 50);
        QVERIFY(full.startsWith(shown));
        // The shown path is a prefix of the full one. It may be 49 bytes as well as 50, since a
        // two-byte GBK character straddling byte 50 cannot be kept whole.
        QVERIFY(TextRules::toGbk(shown).size() >= 49 && TextRules::toGbk(shown).size() <= 50);
        QCOMPARE(prompts.log, QStringList());
    }

    // ---- the main window's commands ----

    void commandsOpenTheirWindows() {
        MainWindowFixture f;
        f.t.close();
        // start must succeed before any action can be triggered.
        QVERIFY(f.start());
        QStringList opened;
        // The hook stands in for running each dialog: it records the dialog's objectName, plus the
        // page for TForm_AtTerm, and returns Rejected so that nothing blocks. cleanup removes the
        // hook afterwards.
        modal::setHook([&](QDialog& d) {
            QString name = d.objectName();
            if (auto* a = qobject_cast<TForm_AtTerm*>(&d))
                name += a->page() == TForm_AtTerm::Page::Birthday ? "/birthday" : "/bargain";
            opened << name;
            return int(QDialog::Rejected);
        });
        // The actions come in pairs, each pair opening the same window, except the last one, which
        // opens the statistics window.
        for (const char* action : {"MainMemu_WorkAge", "N87", "BirthdayEmployee", "N18",
                                   "BargainEmployee", "N17", "N67"})
            f.w->action(QString::fromLatin1(action))->trigger();
        QCOMPARE(opened, (QStringList{"TForm_WorkAge", "TForm_WorkAge", "TForm_AtTerm/birthday",
                                      "TForm_AtTerm/birthday", "TForm_AtTerm/bargain",
                                      "TForm_AtTerm/bargain", "TForm_DataRecord"}));
    }
};

// Creates the application object and runs each private slot in turn. The moc include is required
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestQueryLists)
#include "test_queries_lists.moc"
