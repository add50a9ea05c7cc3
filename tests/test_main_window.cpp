// The main window: start-up, the department tree and its clicks, the record
// commands, search, filters, sorting, deletion and transfer.
#include "MainWindowFixture.h"

#include "app/Application.h"
#include "app/IconList.h"
#include "app/QtPrompts.h"
#include "app/StatusLine.h"
#include "app/UTransfer.h"
#include "common/Clock.h"
#include "common/Modal.h"
#include "common/TextRules.h"
#include "store/EmployeeListModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Object names of the record commands, in pairs: the tool-bar or pop-up name, then the main-menu
// name. "Cultivate" pairs with "MainMenu_Plant". enabledStates looks up each name as an action.
// emptyListChecks triggers some of these names on an empty list.
const QStringList kRecordItems = {"AddNewEmployee",
                                  "MainMenu_AddNewEmployee",
                                  "EditEmployee",
                                  "MainMenu_EditEmployee",
                                  "DeleteEmployee",
                                  "MainMenu_DeleteEmployee",
                                  "MoveOtherDept",
                                  "MainMenu_MoveOtherDept",
                                  "Family",
                                  "MainMenu_Family",
                                  "Leave",
                                  "MainMenu_Leave",
                                  "Award",
                                  "MainMenu_Award",
                                  "Cultivate",
                                  "MainMenu_Plant",
                                  "MoveToDept",
                                  "MainMenu_MoveToDept",
                                  "WorkStoy",
                                  "MainMenu_WorkStoy",
                                  "AllEmployeeNumber",
                                  "MainMenu_AllEmployeeNumber",
                                  "OutTxt",
                                  "MainMenu_OutTxt",
                                  "OutEXCEL",
                                  "MainMenu_OutExcel",
                                  "OutHTML",
                                  "MainMenu_OutHtml"};

// The fixture's company: two first-level departments, one with two children, a
// second-level row whose parent is gone, and employees of every kind.
struct Company : MainWindowFixture {
    // Ids returned by addDept. The constructor fills them. secondLevelViewShowsItsOwnEmployees
    // uses office to hang a second 华东区 under 办公室.
    int office = 0, sales = 0, east = 0, west = 0;
    // The order of the addDept calls sets the tree order: 华东区 comes before 华西区 under 销售部, and
    // treeFromTable relies on that. The orphan row points at parent id 999, which no row has.
    Company() {
        office = addDept("办公室", true);
        sales = addDept("销售部", true);
        east = addDept("华东区", false, sales);
        addDept("孤儿组", false, 999); // parent missing: not shown
        west = addDept("华西区", false, sales);
        // The arguments are id, name, sex, first-level department, second-level department, state,
        // join date and birthday. "无" marks an employee with no second level. The join dates sit
        // around the fixed clock of 2026-12-13. 000001 and 000004 join this month, 000002 joins
        // earlier this year, and the rest join in older years.
        addEmployee("000001", "张三", "男", "办公室", "无", "正式工", "2026-12-01", "1980-03-05");
        addEmployee("000002", "李四", "女", "销售部", "华东区", "合同工", "2026-02-10",
                    "1975-07-01");
        addEmployee("000003", "王五", "男", "销售部", "华东区", "辞职", "2020-01-01", "1990-01-01");
        addEmployee("000004", "赵六", "女", "销售部", "华西区", "离职", "2026-12-11", "1985-11-30");
        addEmployee("000005", "张小明", "男", "办公室", "无", "离休", "2001-06-01", "1950-05-05");
    }
    // Dereferences w, so the window must already exist.
    TForm_Main& win() { return *w; }
    // Returns the first item anywhere in the tree whose text matches exactly, or nullptr. When two
    // departments share a name, only the first is reachable, so tests step through a parent's
    // child() instead.
    QTreeWidgetItem* node(const QString& text) {
        const auto found = part<QTreeWidget>(*w, "dept_Tree")
                               ->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Column 0 of each row of the main list, in display order. Comparisons therefore check the
    // order as well as the contents.
    QStringList ids() const {
        QStringList r;
        for (int i = 0; i < mainList(*w)->rowCount(); ++i)
            r << mainList(*w)->text(i, 0);
        return r;
    }
    // With false, every record command except the two AddNewEmployee entries must be disabled. The
    // add entries are expected enabled in both cases.
    void enabledStates(bool expectAllEnabled) {
        for (const QString& name : kRecordItems) {
            QAction* a = w->action(name);
            QVERIFY2(a, qPrintable(name));
            const bool expected = expectAllEnabled || name.contains("AddNewEmployee");
            QVERIFY2(a->isEnabled() == expected, qPrintable(name));
        }
    }
};

} // namespace

// Each slot builds its own fixture, so the database, window and prompt log start fresh in every
// test.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // A fixed time makes the this-year and this-month filters and the join dates in Company
    // deterministic.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 0))); }
    // A null QDateTime clears the fixed time, including the January override set by
    // monthFilterInJanuary.
    void cleanup() { Clock::setFixed({}); }

    // One row creates no file. The other writes 8192 bytes that do not form a database.
    void unusableDatabaseEndsTheProgram_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("random bytes") << QByteArray(8192, '\x17');
    }
    // Create must fail before any dialog opens. It reports the failure with a beep and a message,
    // and it must not create a file where none existed.
    void unusableDatabaseEndsTheProgram() {
        SQLITE_ONLY("a missing or unusable database file (an unreachable server: test_connection)");
        QFETCH(QByteArray, content);
        MainWindowFixture f;
        // The fixture's connection is closed before its file is removed. Create then finds either
        // nothing or the bytes written next.
        f.t.close();
        QFile::remove(f.t.path());
        if (!content.isNull()) {
            QFile file(f.t.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        bool loginShown = false;
        f.w = std::make_unique<TForm_Main>();
        // Any modal dialog would set the flag. Returning 0 rejects it, so a login reached by
        // mistake would not block the test.
        modal::setHook([&](QDialog&) {
            loginShown = true;
            return 0;
        });
        QVERIFY(!f.w->Create());
        QVERIFY(!loginShown);
        QCOMPARE(f.prompts.log, (QStringList{"<beep>", "数据库连接失败，程序即将关闭"}));
        QCOMPARE(QFile::exists(f.t.path()), !content.isNull()); // never created
    }

    // The hook rejects every dialog, so the login ends without success and Create returns false.
    void failedLoginEndsTheProgram() {
        MainWindowFixture f;
        f.w = std::make_unique<TForm_Main>();
        modal::setHook([](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(!f.w->Create());
    }

    // The settings row is changed before start, so the title and the company panel read the new
    // values.
    void startShowsEveryEmployeeAndStatus() {
        Company f;
        f.t.db().exec("UPDATE systemSet SET systemname = '测试系统', CorpName = '青禾公司'");
        QVERIFY(f.start());
        QCOMPARE(f.win().windowTitle(), QStringLiteral("测试系统"));
        // The start-up list includes 000003, whose state is 辞职. Department views in treeClicks
        // leave that row out.
        QCOMPARE(f.ids().size(), 5); // resigned included
        // The start-up count line puts full-width spaces around the number. Later department
        // counts use ASCII spaces, and the tests check each form.
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("本单位现总共有　5　位职工"));
        QCOMPARE(part<StatusLine>(f.win(), "StatusBar1")->panelText(0),
                 QStringLiteral("青禾人事档案管理"));
        QCOMPARE(part<StatusLine>(f.win(), "StatusBar1")->panelText(2),
                 QStringLiteral("当前用户：admin"));
        QCOMPARE(part<StatusLine>(f.win(), "StatusBar1")->panelText(4),
                 QStringLiteral("当前公司： 青禾公司"));
        // The load time changes from run to run, so only its format is matched.
        QVERIFY(QRegularExpression("^载入程序耗时： \\d+ 毫秒$")
                    .match(part<StatusLine>(f.win(), "StatusBar1")->panelText(5))
                    .hasMatch());
        QCOMPARE(f.win().currentUser(), QStringLiteral("admin"));
        QCOMPARE(part<QComboBox>(f.win(), "ComboBox1")->currentText(),
                 QStringLiteral("按工号查询"));
        // Only two modes are listed. The search test sets other texts through setEditText, which
        // works only if the combo box is editable.
        QCOMPARE(part<QComboBox>(f.win(), "ComboBox1")->count(), 2);
        // No row has been clicked yet, so every record command except add is disabled.
        f.enabledStates(false);

        // The grid shows 33 columns. The identity-number and personal-remark columns have fixed
        // widths of 130 and 150.
        auto* grid = part<QTableView>(f.win(), "DBGridEhEmployee");
        QCOMPARE(grid->model()->columnCount(), 33);
        QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(),
                 QStringLiteral("身份证号"));
        QCOMPARE(grid->columnWidth(7), 130);
        QCOMPARE(grid->model()->headerData(32, Qt::Horizontal).toString(),
                 QStringLiteral("个人备注"));
        QCOMPARE(grid->columnWidth(32), 150);
        // At least 21 tool buttons, matching the 21 captioned buttons that menusAndToolBar lists.
        QCOMPARE(f.win().findChildren<QToolButton*>().size() >= 21, true);
    }

    void treeFromTable() {
        Company f;
        QVERIFY(f.start());
        QTreeWidget* tree = part<QTreeWidget>(f.win(), "dept_Tree");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        // 某某单位 is the fixture's default company name, shown on the single root item.
        QCOMPARE(root->text(0), QStringLiteral("某某单位"));
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 2);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("办公室"));
        // The root and 销售部 are checked here: the root is open, 销售部 holds its two children in
        // insertion order and stays collapsed.
        QCOMPARE(root->child(1)->childCount(), 2);
        QCOMPARE(root->child(1)->child(1)->text(0), QStringLiteral("华西区"));
        QVERIFY(!root->child(1)->isExpanded());
        // The row whose parent id 999 does not exist never appears in the tree.
        QVERIFY(!f.node("孤儿组"));
    }

    // With no department rows the tree still has its root, and the root is expanded.
    void emptyDeptTableGivesRootAlone() {
        MainWindowFixture f;
        QVERIFY(f.start());
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItemCount(), 1);
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItem(0)->childCount(), 0);
        QVERIFY(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItem(0)->isExpanded());
    }

    void treeClicks() {
        Company f;
        QVERIFY(f.start());
        TForm_Main& w = f.win();

        // Clicking the root lists the employed staff across all departments: 5 employees minus
        // 000003 (辞职) gives 4. The click also enables the record commands.
        clickNode(w, part<QTreeWidget>(w, "dept_Tree")->topLevelItem(0));
        QCOMPARE(f.ids(), (QStringList{"000001", "000002", "000004", "000005"}));
        QCOMPARE(part<QLabel>(w, "Label2")->text(), QStringLiteral("本单位现总共有 4 位职工"));
        QVERIFY(
            part<StatusLine>(w, "StatusBar1")->panelText(5).startsWith("载入全体在职职工耗时： "));
        f.enabledStates(true);

        // 000002 and 000003 both sit in 华东区, but only 000002 is listed.
        clickNode(w, f.node("华东区"));
        QCOMPARE(f.ids(), QStringList{"000002"}); // the resigned one is left out
        // chosenDepts holds the first-level and second-level names of the last department clicked.
        QCOMPARE(w.chosenDepts().first, QStringLiteral("销售部"));
        QCOMPARE(w.chosenDepts().second, QStringLiteral("华东区"));
        // A second-level label joins both names with a full-width dash and ends with a full-width
        // space. A first-level label uses one ASCII space instead.
        QCOMPARE(part<QLabel>(w, "Label2")->text(),
                 QStringLiteral("销售部－华东区　现总共有 1 位职工"));
        QVERIFY(part<StatusLine>(w, "StatusBar1")
                    ->panelText(5)
                    .startsWith("载入销售部－华东区职工耗时： "));

        clickNode(w, f.node("办公室"));
        QCOMPARE(f.ids(), (QStringList{"000001", "000005"}));
        QCOMPARE(w.chosenDepts().first, QStringLiteral("办公室"));
        // A first-level click replaces only the first name.
        QCOMPARE(w.chosenDepts().second, QStringLiteral("华东区")); // left as it was
        QCOMPARE(part<QLabel>(w, "Label2")->text(), QStringLiteral("办公室 现总共有 2 位职工"));
        QVERIFY(
            part<StatusLine>(w, "StatusBar1")->panelText(5).startsWith("载入办公室职工耗时： "));

        // A department without employees empties the list and disables the commands.
        f.t.db().exec(
            "UPDATE employee SET employee_firstdept = '别处' WHERE employee_firstdept = '办公室'");
        clickNode(w, f.node("办公室"));
        QCOMPARE(mainList(w)->rowCount(), 0);
        QCOMPARE(part<QLabel>(w, "Label2")->text(), QStringLiteral("办公室 现总共有 0 位职工"));
        // An empty result disables the record commands again.
        f.enabledStates(false);
        // Clicking in an empty list does not enable them.
        clickRow(w);
        f.enabledStates(false);
    }

    // A second-level view lists its own employees only: the same name under
    // another first-level department is another department.
    void secondLevelViewShowsItsOwnEmployees() {
        // A second 华东区 is hung under 办公室 with its own employee. A filter on the second-level name
        // alone would list both 000002 and 000006.
        Company f;
        f.addDept("华东区", false, f.office);
        f.addEmployee("000006", "钱七", "男", "办公室", "华东区");
        QVERIFY(f.start());
        // node("华东区") would return only the first match, so the child is taken from its parent.
        clickNode(f.win(), f.node("销售部")->child(0));
        QCOMPARE(f.ids(), QStringList{"000002"});
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("销售部－华东区　现总共有 1 位职工"));
        clickNode(f.win(), f.node("办公室")->child(0));
        QCOMPARE(f.ids(), QStringList{"000006"});
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("办公室－华东区　现总共有 1 位职工"));
    }

    // A damaged database never passes for a shorter list: the start reports it.
    void damagedDatabaseIsReportedAtStart() {
        // The SQLITE_ONLY guard limits this case to the database file.
        SQLITE_ONLY("a damaged page of the database file");
        Company f;
        // The transaction inserts 300 extra employees. Their 60-character second-level names
        // spread the table over several pages, so overwriteDataPage can damage one of them.
        f.t.db().transaction([&] {
            for (int i = 10; i < 310; ++i)
                f.addEmployee(QString::asprintf("%06d", i), QString("员工%1").arg(i), "男",
                              "办公室", QString(60, 'x'));
        });
        f.t.overwriteDataPage("employee");
        QVERIFY(f.start());
        // QTRY_COMPARE polls, so the report may arrive after start returns. Exactly one prompt is
        // expected.
        QTRY_COMPARE(f.prompts.log.size(), 1);
        QVERIFY2(f.prompts.log[0].startsWith("error: 数据库文件已损坏"),
                 qPrintable(f.prompts.log[0]));
        // 305 is the 5 Company employees plus the 300 added here. The count line shows the full
        // total, not the rows read before the damage.
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("本单位现总共有　305　位职工"));
    }

    // The apostrophe in the department name must reach the query as plain text. Then the click
    // lists the employee and no error is logged.
    void quoteInDepartmentNameWorks() {
        Company f;
        f.addDept("O'Neil部", true);
        f.addEmployee("000009", "奥尼尔", "男", "O'Neil部", "无");
        QVERIFY(f.start());
        clickNode(f.win(), f.node("O'Neil部"));
        QCOMPARE(f.ids(), QStringList{"000009"});
        QVERIFY(f.prompts.log.isEmpty());
    }

    // N21 reloads every employee, 000003 included, giving 5 rows. It leaves the 华东区 count line and
    // the enabled commands as they were.
    void fullReloadKeepsCountLineAndStates() {
        Company f;
        QVERIFY(f.start());
        clickNode(f.win(), f.node("华东区"));
        const QString count = part<QLabel>(f.win(), "Label2")->text();
        f.win().action("N21")->trigger();
        QCOMPARE(f.ids().size(), 5);
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(), count);
        f.enabledStates(true);
    }

    // Traced cases: "   " trims to empty and leaves the list as it was. " 000002 " trims to an
    // exact number. "2" does not match "000002", because the number must match whole. "张" matches
    // 张三 and 张小明. "%" and "'" are searched as plain characters. An unknown mode leaves the list
    // unchanged.
    void search_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("countLine"); // empty: unchanged
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty text")
            << "按工号查询"
            << "   " << QStringList{"000001", "000002", "000003", "000004", "000005"} << ""
            << QStringList{"请输入内容后再进行查询"};
        QTest::newRow("number, initial mode") << "按工号查询"
                                              << " 000002 " << QStringList{"000002"}
                                              << "共有 1 位符合查询条件的职工" << QStringList{};
        QTest::newRow("number must be whole")
            << "按职工编号 查询"
            << "2" << QStringList{} << "共有 0 位符合查询条件的职工"
            << QStringList{"没找到职工编号为：2 的职工"};
        QTest::newRow("name part") << "按姓名模糊查询"
                                   << "张" << QStringList{"000001", "000005"}
                                   << "共有 2 位符合查询条件的职工" << QStringList{};
        QTest::newRow("name not found") << "按姓名模糊查询"
                                        << "钱" << QStringList{} << "共有 0 位符合查询条件的职工"
                                        << QStringList{"没找到姓名包含：钱 的职工"};
        QTest::newRow("wildcards are literal")
            << "按姓名模糊查询"
            << "%" << QStringList{} << "共有 0 位符合查询条件的职工"
            << QStringList{"没找到姓名包含：% 的职工"};
        QTest::newRow("quote is just a character")
            << "按姓名模糊查询"
            << "'" << QStringList{} << "共有 0 位符合查询条件的职工"
            << QStringList{"没找到姓名包含：' 的职工"};
        QTest::newRow("other mode text")
            << "随便"
            << "张" << QStringList{"000001", "000002", "000003", "000004", "000005"} << ""
            << QStringList{"请选择查询方式"};
    }
    // Each row starts from a fresh Company, so "before" is the start-up count line.
    void search() {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QFETCH(QString, countLine);
        QFETCH(QStringList, messages);
        Company f;
        QVERIFY(f.start());
        const QString before = part<QLabel>(f.win(), "Label2")->text();
        part<QComboBox>(f.win(), "ComboBox1")->setEditText(mode);
        part<QLineEdit>(f.win(), "Edit1")->setText(text);
        // The key press goes to Edit1 itself, so the search runs through the line edit's return
        // handling.
        QTest::keyClick(part<QLineEdit>(f.win(), "Edit1"),
                        Qt::Key_Return); // Enter is the same as "查找"
        QCOMPARE(f.ids(), ids);
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(), countLine.isEmpty() ? before : countLine);
        QCOMPARE(f.prompts.log, messages);
    }

    // Against 2026-12-13: this year gives 000001 (12-01), 000002 (02-10) and 000004 (12-11). This
    // month keeps only 000001 and 000004. Departed gives 000004 (离职) and 000005 (离休), but not
    // 000003 (辞职). N78 is a drop-down entry with the same result as Allmen.
    void filters_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("countLine");
        QTest::newRow("men") << "Allmen" << QStringList{"000001", "000003", "000005"}
                             << "本单位共有 3 位男职工";
        QTest::newRow("women") << "AllWomen" << QStringList{"000002", "000004"}
                               << "本单位共有 2 位女职工";
        QTest::newRow("this year") << "ALLJoinThisYear" << QStringList{"000001", "000002", "000004"}
                                   << "本年度新增 3 位职工";
        QTest::newRow("this month")
            << "ALLJoinThisMonth" << QStringList{"000001", "000004"} << "本月度新增 2 位职工";
        QTest::newRow("departed") << "AllOut" << QStringList{"000004", "000005"}
                                  << "共有 2 位离职职工";
        QTest::newRow("all") << "AllEmployee"
                             << QStringList{"000001", "000002", "000003", "000004", "000005"}
                             << "本单位共有 5 位职工";
        QTest::newRow("drop-down men")
            << "N78" << QStringList{"000001", "000003", "000005"} << "本单位共有 3 位男职工";
    }
    void filters() {
        QFETCH(QString, item);
        QFETCH(QStringList, ids);
        QFETCH(QString, countLine);
        Company f;
        QVERIFY(f.start());
        // Each item is looked up by object name as an action and triggered directly.
        f.win().action(item)->trigger();
        QCOMPARE(f.ids(), ids);
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(), countLine);
        QVERIFY(f.prompts.log.isEmpty());
        // No row was clicked, so the record commands are still disabled after the filter.
        f.enabledStates(false); // filters leave the states alone
    }

    // Both new employees joined in January. Only 000006 joined in January 2027, so the month
    // filter compares the year as well as the month.
    void monthFilterInJanuary() {
        Company f;
        f.addEmployee("000006", "一月", "男", "办公室", "无", "正式工", "2027-01-15");
        f.addEmployee("000007", "去年一月", "男", "办公室", "无", "正式工", "2026-01-15");
        // This override comes after init and is cleared by cleanup.
        Clock::setFixed(QDateTime(QDate(2027, 1, 20), QTime(8, 0)));
        QVERIFY(f.start());
        f.win().action("ALLJoinThisMonth")->trigger();
        QCOMPARE(f.ids(), QStringList{"000006"});
    }

    // 张 (U+5F20) < 李 (U+674E) < 王 (U+738B) < 赵 (U+8D75). 三 (U+4E09) < 小 (U+5C0F) puts 张三 before
    // 张小明.
    void sortingReversesOnRepeat() {
        Company f;
        QVERIFY(f.start());
        QAction* byName = f.win().action("MainMenu_Compositor2");
        QAction* byBirthday = f.win().action("MainMenu_Compositor3");
        byName->trigger();
        QCOMPARE(f.ids(),
                 (QStringList{"000001", "000005", "000002", "000003",
                              "000004"})); // 张三 < 张小明 < 李四 < 王五 < 赵六 by code point
        // sortMark gives the column's direction: 1 is ascending, -1 is descending. A repeated
        // trigger flips it, and the header text gains a mark after "姓名 ".
        QCOMPARE(mainList(f.win())->sortMark(1), 1);
        byName->trigger();
        QCOMPARE(f.ids(), (QStringList{"000004", "000003", "000002", "000005", "000001"}));
        QCOMPARE(mainList(f.win())->sortMark(1), -1);
        QVERIFY(mainList(f.win())->headerData(1, Qt::Horizontal).toString().startsWith("姓名 "));
        // Birthdays run 1950 (000005), 1975 (000002), 1980 (000001), 1985 (000004) and 1990
        // (000003), so this first birthday sort is ascending.
        byBirthday->trigger();
        QCOMPARE(f.ids(), (QStringList{"000005", "000002", "000001", "000004", "000003"}));
        QCOMPARE(mainList(f.win())->sortMark(1), -1); // other marks stay
        // The name mark was -1, so this trigger flips it back to ascending.
        byName->trigger();
        QCOMPARE(f.ids(), (QStringList{"000001", "000005", "000002", "000003", "000004"}));
        // A sort works on the current filter only.
        f.win().action("AllWomen")->trigger();
        // The birthday mark flips from ascending to descending, so 赵六 (1985) comes before 李四
        // (1975).
        byBirthday->trigger();
        QCOMPARE(f.ids(), (QStringList{"000004", "000002"})); // birthday mark was ascending
    }

    // Each command reports the empty list in its own words. Viewing beeps first, and counting
    // states zero.
    void emptyListChecks_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("edit") << "MainMenu_EditEmployee" << QStringList{"当前没有选中记录"};
        QTest::newRow("delete") << "MainMenu_DeleteEmployee"
                                << QStringList{"当前没有选中的员工记录！"};
        QTest::newRow("transfer") << "MainMenu_MoveOtherDept"
                                  << QStringList{"当前没有选中的员工记录！"};
        QTest::newRow("leave") << "MainMenu_Leave" << QStringList{"当前没有选中的员工记录！"};
        QTest::newRow("moves") << "MainMenu_MoveToDept" << QStringList{"当前没有选中的员工记录！"};
        QTest::newRow("family") << "MainMenu_Family" << QStringList{"当前没有选中职工"};
        QTest::newRow("awards") << "MainMenu_Award" << QStringList{"当前没有选中职工"};
        QTest::newRow("training") << "Cultivate" << QStringList{"当前没有选中职工"};
        QTest::newRow("employers") << "MainMenu_WorkStoy" << QStringList{"当前没有选中职工"};
        QTest::newRow("view") << "MainMenu_ViewRecord1" << QStringList{"<beep>", "当前没有记录"};
        QTest::newRow("count") << "MainMenu_AllEmployeeNumber" << QStringList{"当前共有职工0 人"};
        QTest::newRow("export text") << "MainMenu_OutTxt" << QStringList{"当前没有记录"};
        QTest::newRow("export xls") << "OutEXCEL" << QStringList{"当前没有记录"};
        QTest::newRow("export html drop-down") << "HTML1" << QStringList{"当前没有记录"};
        QTest::newRow("training in main menu is inert") << "MainMenu_Plant" << QStringList{};
    }
    // After the click the record commands are enabled. A number search for "none" then empties the
    // list, so each command meets its own empty-list check.
    void emptyListChecks() {
        QFETCH(QString, item);
        QFETCH(QStringList, log);
        Company f;
        QVERIFY(f.start());
        // A click enables the record commands; a search that finds nothing
        // empties the list and leaves them enabled.
        clickRow(f.win());
        part<QComboBox>(f.win(), "ComboBox1")->setEditText("按工号查询");
        part<QLineEdit>(f.win(), "Edit1")->setText("none");
        part<QPushButton>(f.win(), "BBSeach")->click();
        QCOMPARE(mainList(f.win())->rowCount(), 0);
        // Clearing the log drops the search's not-found message, so only the command's output is
        // compared.
        f.prompts.clear();
        f.w->action(item)->trigger();
        QCOMPARE(f.prompts.log, log);
    }

    // The count reads the filtered list: 2 women, not the 5 employees loaded at start.
    void countShowsCurrentList() {
        Company f;
        QVERIFY(f.start());
        clickRow(f.win());
        f.win().action("AllWomen")->trigger();
        f.win().action("AllEmployeeNumber")->trigger();
        QCOMPARE(f.prompts.log, QStringList{"当前共有职工2 人"});
    }

    // Seven tables keyed by employee id each get one row for 000002 and one for 000004. Deleting
    // 000002 must clear its rows in every table and leave those of 000004.
    void deleteAsksThenRemovesEverything() {
        Company f;
        const char* tables[][2] = {
            {"Leave", "Leave_EmployeeID"},        {"MoveTo", "MT_EmployeeID"},
            {"Family", "Family_EmployeeID"},      {"WorkStoy", "WS_EmployeeID"},
            {"Abdicate", "Abdicate_EmployeeID"},  {"AwardAndPenalize", "AP_EmployeeID"},
            {"Cultivate", "Cultivate_EmployeeID"}};
        for (const auto& t : tables)
            for (const char* id : {"000002", "000004"})
                f.t.db().exec(QString("INSERT INTO %1 (%2) VALUES (?)").arg(t[0], t[1]), {id});
        QVERIFY(f.start());
        TForm_Main& w = f.win();
        // Row 1 of the start-up list is 000002 (李四). The click enables the delete command.
        part<QTableView>(w, "DBGridEhEmployee")->setCurrentIndex(mainList(w)->index(1, 0)); // 李四
        clickRow(w);

        // The first answer is no: the question names the employee, and nothing changes in the list
        // or the tables.
        f.prompts.confirmAnswers << false;
        w.action("MainMenu_DeleteEmployee")->trigger();
        QCOMPARE(f.prompts.confirmTexts,
                 QStringList{"删除职工：李四 将会删除其关联的一些数据，您确实要如此操作吗？"});
        QCOMPARE(f.ids().size(), 5);
        QCOMPARE(f.t.db().scalar("SELECT COUNT(*) FROM Leave").toInt(), 2);

        f.prompts.confirmAnswers << true;
        w.action("MainMenu_DeleteEmployee")->trigger();
        QCOMPARE(f.ids(), (QStringList{"000001", "000003", "000004", "000005"}));
        for (const auto& t : tables) {
            QCOMPARE(
                f.t.db()
                    .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = '000002'").arg(t[0], t[1]))
                    .toInt(),
                0);
            QCOMPARE(
                f.t.db()
                    .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = '000004'").arg(t[0], t[1]))
                    .toInt(),
                1);
        }
        // A successful delete shows no message.
        QCOMPARE(f.prompts.messages(), QStringList{}); // success shows nothing
    }

    // The trigger aborts any delete on Cultivate. Family's row is deleted before Cultivate's, so
    // Family still holding its row shows that the whole cascade was undone.
    void failedDeleteLeavesEverything() {
        Company f;
        f.t.db().exec("INSERT INTO Family (Family_EmployeeID) VALUES ('000001')");
        f.t.db().exec("INSERT INTO Cultivate (Cultivate_EmployeeID) VALUES ('000001')");
        // The last statement of the cascade fails.
        injectFailure(f.t.db(), "CREATE TRIGGER refuse BEFORE DELETE ON Cultivate "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY(f.start());
        clickRow(f.win());
        f.prompts.confirmAnswers << true;
        f.win().action("MainMenu_DeleteEmployee")->trigger();
        // Only the entries after the first are compared: a beep and the failure message.
        QCOMPARE(f.prompts.log.mid(1), (QStringList{"<beep>", "删除资料失败"}));
        QCOMPARE(
            f.t.db().scalar("SELECT COUNT(*) FROM employee WHERE employee_id = '000001'").toInt(),
            1);
        QCOMPARE(f.t.db().scalar("SELECT COUNT(*) FROM Family").toInt(), 1);
    }

    // secondRow indexes the second-level list of the chosen first-level department. second is the
    // value expected in employee_seconddept afterwards.
    void transfer_data() {
        QTest::addColumn<int>("secondRow"); // -1: none chosen
        QTest::addColumn<bool>("reclick");  // the chosen first-level entry clicked again
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("with second level")
            << 1 << false << "华西区" << QStringList{"李四 已经成功转移到销售部 华西区"};
        QTest::newRow("first level only")
            << -1 << false << "无"
            << QStringList{"请选择要转移到的一级部门", "李四 已经成功转移到销售部 无"};
        QTest::newRow("first level clicked again empties the second choice")
            << 1 << true << "无"
            << QStringList{"请选择要转移到的一级部门", "李四 已经成功转移到销售部 无"};
    }
    // The hook drives the transfer dialog. Negative return codes mark which check inside it
    // failed, and those codes make the later comparisons fail.
    void transfer() {
        QFETCH(int, secondRow);
        QFETCH(bool, reclick);
        QFETCH(QString, second);
        QFETCH(QStringList, messages);
        Company f;
        QVERIFY(f.start());
        TForm_Main& w = f.win();
        clickNode(w, f.node("华东区"));
        QCOMPARE(f.ids(), QStringList{"000002"});
        int moveRowsBefore = f.t.db().scalar("SELECT COUNT(*) FROM MoveTo").toInt();
        // A dialog that is not a transfer dialog is rejected with 0.
        modal::setHook([&](QDialog& d) {
            auto* dlg = qobject_cast<TForm_Transfer*>(&d);
            if (!dlg)
                return 0;
            // The dialog opens with the selected employee's number, and its current departments
            // are joined by six dashes.
            if (dlg->windowTitle() != "职工转移" || dlg->Edit1->text() != "000002" ||
                dlg->Edit3->text() != "销售部------华东区")
                return -1;
            dlg->Button1->click(); // nothing chosen yet
            // Row 1 of the first-level list is 销售部. Selecting it must fill the second-level list
            // with its two children.
            dlg->FirstDeptList->setCurrentRow(1);
            if (dlg->SecondDeptList->count() != 2)
                return -2;
            if (secondRow >= 0)
                dlg->SecondDeptList->setCurrentRow(secondRow);
            // The dialog is shown so clickRow can deliver a real click. Clicking the chosen
            // first-level row again reloads the two children with no current item.
            if (reclick) {
                dlg->show();
                clickRow(dlg->FirstDeptList, 1);
                if (dlg->SecondDeptList->count() != 2 || dlg->SecondDeptList->currentItem())
                    return -3;
            }
            dlg->Button1->click();
            return dlg->result();
        });
        w.action("MainMenu_MoveOtherDept")->trigger();
        // The first prompt comes from the Button1 click before anything was chosen. With no
        // second-level choice, the same prompt appears again, and the transfer still saves "无".
        QCOMPARE(f.prompts.messages(), QStringList{"请选择要转移到的一级部门"} + messages);
        QCOMPARE(
            f.t.db()
                .scalar("SELECT employee_seconddept FROM employee WHERE employee_id = '000002'")
                .toString(),
            second);
        // 000002 has left 华东区, so the view, run again under its filter, is empty.
        QCOMPARE(f.ids(), QStringList{}); // the view is run again under its filter
        // The transfer adds no row to MoveTo.
        QCOMPARE(f.t.db().scalar("SELECT COUNT(*) FROM MoveTo").toInt(), moveRowsBefore);
    }

    void transferOfAnUnknownNumberSaysSo() {
        Company f;
        QVERIFY(f.start());
        clickRow(f.win());
        // The hook overwrites the prefilled number and picks the first department, so the failure
        // can only come from the employee lookup.
        modal::setHook([&](QDialog& d) {
            auto* dlg = qobject_cast<TForm_Transfer*>(&d);
            dlg->Edit1->setText("999999");
            dlg->FirstDeptList->setCurrentRow(0);
            dlg->Button1->click();
            return dlg->result();
        });
        f.win().action("MainMenu_MoveOtherDept")->trigger();
        QCOMPARE(f.prompts.messages(),
                 (QStringList{"请选择要转移到的一级部门", "没找到职工编号为：999999 的职工"}));
    }

    // Menu titles keep their mnemonics and trailing spaces exactly.
    void menusAndToolBar() {
        MainWindowFixture f;
        QVERIFY(f.start());
        QStringList titles;
        for (QAction* a : f.w->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&F程序 ", "&S设置 ", "&E编辑 ", "&V查看", "&T统计 ",
                                      "&P图表 ", "&D数据库", "&H帮助"}));
        // OutFieldSet and the N82 separator exist but are hidden.
        QVERIFY(!f.w->action("OutFieldSet")->isVisible());
        auto* n82 = f.w->findChild<QAction*>("N82");
        QVERIFY(n82 && n82->isSeparator() && !n82->isVisible());
        QCOMPARE(f.w->action("MainMenu_DeleteEmployee")->shortcut(), QKeySequence("Ctrl+D"));
        QCOMPARE(f.w->action("OpenHelpChm")->shortcut(), QKeySequence("F1"));
        QStringList captions;
        // Only direct children with a caption count, so unlabeled tool-bar buttons are skipped.
        for (auto* b : part<QToolBar>(*f.w, "ToolBar1")
                           ->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!b->text().isEmpty())
                captions << b->text();
        QCOMPARE(captions, (QStringList{"系统", "列表", "设置", "新增", "查看", "编辑", "删除",
                                        "转移", "家庭", "奖惩", "培训", "调动", "工作", "查找",
                                        "输出", "统计", "图表", "备份", "还原", "帮助", "退出"}));
        for (auto* b : part<QToolBar>(*f.w, "ToolBar1")
                           ->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (!b->text().isEmpty())
                QVERIFY2(!b->icon().isNull(), qPrintable(b->text()));
        // Every entry of IconList loads, not only the ones the tool bar uses.
        for (int i = 0; i < IconList::Count; ++i)
            QVERIFY2(!IconList::icon(i).isNull(), qPrintable(QString::number(i)));
        // ToolButton22 logs the help prompt.
        f.w->findChild<QToolButton*>("ToolButton22")->click();
        QCOMPARE(f.prompts.log, QStringList{"显示帮助"});
    }

    // The names starting with TB are not actions. The test falls back to a tool button of that
    // name. The edit and view titles name 张三, the row selected by clickRow.
    void commandsOpenTheirWindows_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title"); // empty: the window's own
        QTest::newRow("system settings") << "N1"
                                         << "TForm_Systemset"
                                         << "";
        QTest::newRow("system settings button") << "TBsystemset"
                                                << "TForm_Systemset"
                                                << "";
        QTest::newRow("departments") << "N5"
                                     << "TForm_DeptSet"
                                     << "";
        QTest::newRow("presets") << "N6"
                                 << "TForm_PrepSet"
                                 << "";
        QTest::newRow("presets button") << "TBPrepSet"
                                        << "TForm_PrepSet"
                                        << "";
        QTest::newRow("auto-saved") << "N9"
                                    << "TForm_AutoSave"
                                    << "";
        QTest::newRow("users") << "N70"
                               << "TForm_UserSet"
                               << "";
        QTest::newRow("add") << "MainMenu_AddNewEmployee"
                             << "TForm_Employee"
                             << "加入新职工";
        QTest::newRow("add button") << "TBNewEmployee"
                                    << "TForm_Employee"
                                    << "加入新职工";
        QTest::newRow("edit") << "MainMenu_EditEmployee"
                              << "TForm_Employee"
                              << "当前编辑职工：张三";
        QTest::newRow("view") << "MainMenu_ViewRecord1"
                              << "TForm_ViewEmployee"
                              << "张三";
        QTest::newRow("transfer") << "MainMenu_MoveOtherDept"
                                  << "TForm_Transfer"
                                  << "职工转移";
    }
    // The hook records the class of each modal dialog and rejects it. Exactly one window must open
    // per command.
    void commandsOpenTheirWindows() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, title);
        Company f;
        QVERIFY(f.start());
        clickRow(f.win());
        QStringList opened;
        QString shownTitle;
        modal::setHook([&](QDialog& d) {
            opened << d.metaObject()->className();
            shownTitle = d.windowTitle();
            return int(QDialog::Rejected);
        });
        // If no action has the name, the name is taken as a tool button.
        if (QAction* a = f.win().action(item))
            a->trigger();
        else
            f.win().findChild<QToolButton*>(item)->click();
        QCOMPARE(opened, QStringList{window});
        if (!title.isEmpty())
            QCOMPARE(shownTitle, title);
    }

    // The hook runs for each settings window. It renames the company, inserts a first-level
    // department and accepts.
    void settingsWindowsRebuildTheTree() {
        Company f;
        QVERIFY(f.start());
        modal::setHook([&](QDialog&) {
            f.t.db().exec("UPDATE systemSet SET CorpName = '新公司'");
            f.t.db().exec(
                "INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('新部门', 1, 0)");
            return int(QDialog::Accepted);
        });
        f.win().action("N1")->trigger();
        QCOMPARE(part<QTreeWidget>(f.win(), "dept_Tree")->topLevelItem(0)->text(0),
                 QStringLiteral("新公司"));
        QVERIFY(f.node("新部门"));
        f.t.db().exec("DELETE FROM dept WHERE dept_name = '新部门'");
        // N5 runs the hook again, which reinserts 新部门. The tree then has 办公室, 销售部 and 新部门: 3
        // children.
        f.win().action("N5")->trigger();
        QCOMPARE(part<QTreeWidget>(f.win(), "dept_Tree")->topLevelItem(0)->childCount(), 3);
        // Panel 4 keeps the old name until the next showing.
        QCOMPARE(part<StatusLine>(f.win(), "StatusBar1")->panelText(4),
                 QStringLiteral("当前公司： 某某单位"));
    }

    // The edit form is rejected, yet the list still reloads every employee and the count line
    // takes its start-up form.
    void entryFormResetsTheList() {
        Company f;
        QVERIFY(f.start());
        clickNode(f.win(), f.node("华东区"));
        modal::setHook([](QDialog&) { return int(QDialog::Rejected); });
        f.win().action("MainMenu_EditEmployee")->trigger();
        QCOMPARE(f.ids().size(), 5); // every employee, the resigned one too
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("本单位现总共有　5　位职工"));

        // After a search that found nobody, the count line follows the list too.
        part<QComboBox>(f.win(), "ComboBox1")->setEditText("按工号查询");
        part<QLineEdit>(f.win(), "Edit1")->setText("none");
        part<QPushButton>(f.win(), "BBSeach")->click();
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("共有 0 位符合查询条件的职工"));
        f.win().action("MainMenu_AddNewEmployee")->trigger();
        QCOMPARE(f.ids().size(), 5);
        QCOMPARE(part<QLabel>(f.win(), "Label2")->text(),
                 QStringLiteral("本单位现总共有　5　位职工"));
    }

    void mainListExportWritesTheCurrentList() {
        Company f;
        QVERIFY(f.start());
        f.win().action("AllWomen")->trigger();
        QTemporaryDir dir;
        const QString path = dir.path() + "/women.txt";
        // The queued answer supplies the file path and the choice index 0 for the next file
        // request.
        f.prompts.fileAnswers << Prompts::FileChoice{path, 0};
        f.win().action("N19")->trigger(); // the tool bar's drop-down is always enabled
        QCOMPARE(f.prompts.fileRequests.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is read as GBK text with CRLF line ends. Its rows are the filtered women only,
        // in list order.
        const QStringList lines = TextRules::fromGbk(file.readAll()).split("\r\n");
        QVERIFY(lines.first().startsWith("职工编号\t姓名\t性别"));
        QVERIFY(lines.at(1).startsWith("000002\t李四\t女"));
        QVERIFY(lines.at(2).startsWith("000004\t赵六\t女"));
        QCOMPARE(lines.size(), 4); // titles, two employees, the empty footer row
    }

    // Qt's own dialogs speak Chinese: the application loads their translations.
    void standardDialogsSpeakChinese() {
        // "是(&Y)" reads 是 with its key.
        const auto plain = [](QString text) {
            // Strips an accelerator suffix such as "(&Y)", then any remaining ampersand, so labels
            // compare as bare words.
            return text.remove(QRegularExpression("\\(&[A-Za-z]\\)")).remove('&');
        };
        QMessageBox box(QMessageBox::Question, "t", "x",
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                            QMessageBox::Save);
        QStringList buttons;
        // The buttons are read in this fixed order, not in the order of the box's layout.
        for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Save,
                       QMessageBox::Cancel})
            buttons << plain(box.button(b)->text());
        QCOMPARE(buttons, (QStringList{"确定", "是", "否", "保存", "取消"}));
        QFileDialog save(nullptr, "另存为");
        // A non-native dialog builds Qt widgets, so its labels and button box can be found with
        // findChild.
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (auto* l : save.findChildren<QLabel*>())
            labels << plain(l->text());
        QVERIFY2(labels.contains(QStringLiteral("文件名称：")), qPrintable(labels.join('|')));
        QStringList saveButtons;
        for (auto* b : save.findChild<QDialogButtonBox*>()->buttons())
            saveButtons << plain(b->text());
        QCOMPARE(saveButtons, (QStringList{"保存", "取消"}));
    }

    // A message box leaves room for its whole title beside the title bar's icon and
    // buttons: a window manager cuts a title that does not fit ("青禾…理").
    void messageBoxKeepsItsTitleWhole() {
        QtPrompts boxes;
        int width = 0;
        QTimer poll;
        poll.setInterval(10);
        // Every 10 ms the poll checks for a modal message box. When it finds one, it records the
        // width and closes the box, which lets message return.
        connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                width = box->width();
                box->done(0);
            }
        });
        poll.start();
        // If no box ever appears, the window open after 5 seconds is closed so the test cannot
        // hang.
        QTimer::singleShot(5000, [] { // never wait for ever
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        boxes.message("删除资料失败");
        const int title = QFontMetrics(QApplication::font()).horizontalAdvance("青禾人事档案管理");
        // The box must be at least 150 pixels wider than the title text measured in the
        // application font.
        QVERIFY2(width >= title + 150, qPrintable(QString("%1 / %2").arg(width).arg(title)));
    }

    void uncaughtFailureReachesErrorReport() {
        Company f;
        QVERIFY(f.start());
        // Renaming the table makes the next read of the settings fail.
        f.t.db().exec("ALTER TABLE systemSet RENAME TO gone");
        // Rebuilding the tree after the department settings close is not guarded
        // by any handler; the application's report shows the database's own text.
        modal::setHook([](QDialog&) { return int(QDialog::Rejected); });
        // The trigger is posted to the event loop, and qWait processes it. An escaping error
        // therefore goes through the application's report instead of the test's stack.
        QTimer::singleShot(0, f.w.get(), [&] { f.w->action("N5")->trigger(); });
        QTest::qWait(20);
        // Exactly one report is logged. It carries the "error: " prefix and the database's text
        // naming systemSet.
        QCOMPARE(f.prompts.log.size(), 1);
        QVERIFY2(f.prompts.log.first().startsWith("error: ") &&
                     f.prompts.log.first().contains("systemSet"),
                 qPrintable(f.prompts.log.first()));
        QVERIFY(f.w->isVisible()); // the program goes on
    }
};

int main(int argc, char** argv) {
    // Application is used in place of a bare QApplication, so the tests run with the program's own
    // set-up, which loads the translations that standardDialogsSpeakChinese checks.
    Application app(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
