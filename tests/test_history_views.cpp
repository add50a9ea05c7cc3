// The history viewer, the employee picker, and the main window's commands that
// open the history windows.
#include "HistoryFixture.h"
#include "MainWindowFixture.h"
#include "common/TextRules.h"
#include "history/UViewRecord.h"
#include "store/EmployeeListModel.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

using namespace hf;

namespace {

// Tests the history record viewer, the employee picker and the main window commands that open
// history windows, each on a fresh Fixture or MainWindowFixture. The titles and column helpers
// read a grid's header texts and one column's cell texts through its model, so each check compares
// a whole list in order. Viewer tests seed rows per kind, open TForm_ViewRecord by title, then
// read f.prompts: confirmAnswers is used up in order by each confirmation, and log records every
// beep, message and question. Main window tests install modal::setHook to see each dialog where it
// would run modally, note what it shows, and reject it.
QStringList titles(const QTableView* grid) {
    QStringList result;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        result << grid->model()->headerData(c, Qt::Horizontal).toString();
    return result;
}

// Collects the display text of column c for every row, top to bottom, so a check can compare a
// whole column against a list in order.
QStringList column(const QTableView* grid, int c) {
    QStringList result;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        result << grid->model()->index(r, c).data().toString();
    return result;
}

} // namespace

// Each *_data slot adds rows that QTest runs through the same-named slot once per row, with QFETCH
// reading that row's columns by name.
class TestHistoryViews : public QObject {
    Q_OBJECT
private slots:
    // ---- history viewer ---------------------------------------------------------

    void viewerListsEveryRecordOfItsKind_data() {
        // Each row ties a viewer title to its record kind and to the exact header titles the grid
        // must show, left to right; the kind is stored as an int and turned back with Kind(kind).
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("family") << "家庭成员" << int(Family)
                                << QStringList{"职工编号", "成员姓名", "出生日期", "工作单位",
                                               "担任职务", "政治面貌", "关系",     "电话"};
        QTest::newRow("leave") << "请假记录" << int(Leave)
                               << QStringList{"职工编号", "请假类型", "请假原因", "开始日期",
                                              "结束日期"};
        QTest::newRow("award") << "奖惩记录" << int(Award)
                               << QStringList{"职工编号", "奖惩类型", "一级部门", "二级部门",
                                              "奖惩日期", "奖惩原因", "解除日期", "解除原因"};
        QTest::newRow("training") << "培训记录" << int(Cultivate)
                                  << QStringList{"职工编号", "培训专业", "培训方式", "开始日期",
                                                 "结束日期", "培训单位", "培训经费", "培训结果"};
        QTest::newRow("moves") << "调动记录" << int(MoveTo)
                               << QStringList{"职工编号",       "调动前一级部门", "调动前二级部门",
                                              "调动后一级部门", "调动后二级部门", "调动理由",
                                              "调动日期",       "调动前薪资",     "调动后薪资"};
        QTest::newRow("employers")
            << "工作单位" << int(WorkStoy)
            << QStringList{"职工编号", "开始日期", "结束日期", "工作单位", "工作部门", "担任职务"};
    }
    void viewerListsEveryRecordOfItsKind() {
        QFETCH(QString, title);
        QFETCH(int, kind);
        QFETCH(QStringList, columns);
        Fixture f;
        // One row per employee, each with its own marker, so the row order and the marker column
        // can both be checked.
        f.seed(Kind(kind), Zhang.id, "甲");
        f.seed(Kind(kind), Li.id, "乙");
        TForm_ViewRecord v(f.db(), title);
        v.show();
        QCOMPARE(titles(v.DBGridViewRecord), columns);
        // Rows come back in seeding order: Zhang's first, then Li's.
        QCOMPARE(column(v.DBGridViewRecord, 0), (QStringList{Zhang.id, Li.id}));
        // The marker's position differs per kind, so it is found by the kind's markerColumn name
        // through the query model rather than by a fixed index.
        const int marker = v.ADOQViewRecord->columnIndex(traits(Kind(kind)).markerColumn);
        QCOMPARE(column(v.DBGridViewRecord, marker), (QStringList{"甲", "乙"}));
        // The delete commands act on deleteTable(), so it must be the table the kind's traits
        // name.
        QCOMPARE(v.deleteTable(), traits(Kind(kind)).table);
        QCOMPARE(f.prompts.log, QStringList());

        // SpeedButton1 sets the widths again: 65 for the number column and 100 for every other
        // column the kind lists.
        v.SpeedButton1->click();
        QCOMPARE(v.DBGridViewRecord->columnWidth(0), 65);
        for (int c = 1; c < columns.size(); ++c)
            QCOMPARE(v.DBGridViewRecord->columnWidth(c), 100);
    }

    void viewerDeletesTheSelectedRecord() {
        Fixture f;
        for (const char* m : {"甲", "乙", "丙"})
            f.seed(Leave, Zhang.id, m);
        TForm_ViewRecord v(f.db(), "请假记录");
        v.show();
        // Selects the second row, the one marked 乙.
        v.DBGridViewRecord->setCurrentIndex(v.ADOQViewRecord->index(1, 0));
        // The first delete is refused and the second accepted, so one click must remove nothing
        // and the next exactly one row.
        f.prompts.confirmAnswers << false << true;
        v.SBDelete->click();
        QCOMPARE(f.markers(Leave), (QStringList{"甲", "乙", "丙"}));
        v.SBDelete->click();
        QCOMPARE(f.prompts.log, (QStringList{"confirm: 您确定要删除此记录吗？",
                                             "confirm: 您确定要删除此记录吗？"}));
        // Only the selected row is gone, the others keep their order, and the viewer's own list is
        // reloaded to two rows.
        QCOMPARE(f.markers(Leave), (QStringList{"甲", "丙"}));
        QCOMPARE(v.ADOQViewRecord->rowCount(), 2);
    }

    // "全部删除" empties the kind's table, for every employee, and nothing else;
    // afterwards the list is closed and every command treats it as empty.
    void viewerDeletesAllRecordsOfItsKind() {
        Fixture f;
        f.seed(Leave, Zhang.id, "甲");
        f.seed(Leave, Li.id, "乙");
        // A row of another kind that must outlive the delete-all.
        f.seed(Family, Zhang.id, "父");
        TForm_ViewRecord v(f.db(), "请假记录");
        v.show();
        // A refused confirmation leaves both leave rows in place.
        f.prompts.confirmAnswers << false;
        v.SBAllDelete->click();
        QCOMPARE(f.count(store::tables::leave()), 2);
        f.prompts.confirmAnswers << true;
        v.SBAllDelete->click();
        QCOMPARE(f.prompts.log, (QStringList{"confirm: 您确定要删除全部记录吗？",
                                             "confirm: 您确定要删除全部记录吗？"}));
        QCOMPARE(f.count(store::tables::leave()), 0);
        QCOMPARE(f.count(store::tables::family()), 1);
        QCOMPARE(v.ADOQViewRecord->rowCount(), 0);

        // With the list now empty, each of the four commands is clicked once; the log holds three
        // beep-and-message pairs between them, checked as one trace in order.
        f.prompts.clear();
        v.SBDelete->click();
        v.SBAllDelete->click();
        v.SBOutput->click();
        v.SpeedButton1->click();
        QCOMPARE(f.prompts.log, (QStringList{"<beep>", "当前没有记录", "<beep>", "当前没有记录",
                                             "<beep>", "当前没有任何记录！"}));
    }

    // Deleting all runs as one: a failure on one row keeps every row.
    void viewerDeleteFailures() {
        Fixture f;
        f.seed(Family, Zhang.id, "甲");
        // seed returns the new row's id, which the trigger below uses to protect exactly that row.
        const qint64 second = f.seed(Family, Li.id, "乙");
        // The trigger aborts any delete of the second row; since the first row also survives the
        // delete-all, a partial delete is rolled back rather than kept.
        injectFailure(f.db(),
                      QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Family WHEN "
                                     "old.Family_ID = %1 BEGIN SELECT RAISE(ABORT, 'no'); END")
                          .arg(second));
        TForm_ViewRecord v(f.db(), "家庭成员");
        v.show();
        f.prompts.confirmAnswers << true;
        v.SBAllDelete->click();
        QCOMPARE(f.prompts.log,
                 (QStringList{"confirm: 您确定要删除全部记录吗？", "<beep>", "删除失败"}));
        QCOMPARE(f.markers(Family), (QStringList{"甲", "乙"}));

        // "删除" of the protected record fails the same way.
        TForm_ViewRecord again(f.db(), "家庭成员");
        again.show();
        again.DBGridViewRecord->setCurrentIndex(again.ADOQViewRecord->index(1, 0));
        f.prompts.clear();
        f.prompts.confirmAnswers << true;
        again.SBDelete->click();
        QCOMPARE(f.prompts.log,
                 (QStringList{"confirm: 您确定要删除此记录吗？", "<beep>", "删除失败"}));
        QCOMPARE(f.markers(Family), (QStringList{"甲", "乙"}));
    }

    void viewerWithAnEmptyOrUnreadableList() {
        Fixture f;
        {
            TForm_ViewRecord v(f.db(), "奖惩记录");
            v.show();
            v.SBDelete->click();
            v.SBAllDelete->click();
            QCOMPARE(f.prompts.log,
                     (QStringList{"<beep>", "当前没有记录", "<beep>", "当前没有记录"}));
        }
        f.prompts.clear();
        // Renaming the training table makes the training viewer's query fail on opening.
        f.db().exec("ALTER TABLE Cultivate RENAME TO gone");
        TForm_ViewRecord v(f.db(), "培训记录");
        v.show();
        v.SBAllDelete->click();
        // The failed open reports itself once; after that the viewer treats its list as empty, so
        // delete-all beeps with the no-record message.
        QCOMPARE(f.prompts.log, (QStringList{"<beep>", "打开培训记录表失败，请检查数据库是否存在",
                                             "<beep>", "当前没有记录"}));
    }

    void viewerExportsWithChineseTitles() {
        Fixture f;
        QTemporaryDir dir;
        f.seed(Leave, Zhang.id, "病假");
        TForm_ViewRecord v(f.db(), "请假记录");
        v.show();
        // The answer gives a path without extension and filter 0; the file is then found with
        // ".txt" added.
        f.prompts.fileAnswers.enqueue({dir.filePath("leave"), 0}); // text
        v.SBOutput->click();
        QFile file(dir.filePath("leave.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The text file is read back as GBK and split on CRLF line ends.
        const QStringList lines = TextRules::fromGbk(file.readAll()).split("\r\n");
        QCOMPARE(lines.value(0),
                 QStringLiteral("职工编号\t请假类型\t请假原因\t开始日期\t结束日期"));
        // Beside the marker, used here as the leave type, the seeded row carries the reason and
        // dates shown, tab-separated.
        QCOMPARE(lines.value(1), Zhang.id + "\t病假\t看病\t2024-01-02\t2024-01-03");
        QCOMPARE(f.prompts.log, QStringList());
    }

    // ---- employee picker -------------------------------------------------------

    void pickerChoosesByDoubleClick() {
        Fixture f;
        // A departed employee with only a number and a type, so its name is null.
        f.db().exec("INSERT INTO employee (employee_id, employee_type) VALUES ('000003', '离职')");
        TForm_SelectEmployee picker(f.db());
        // A preset number that the double click must replace.
        picker.Edit1->setText(Zhang.id);
        picker.show();
        QCOMPARE(titles(picker.DBGrid1),
                 (QStringList{"职工编号", "姓名", "性别", "一级部门", "二级部门"}));
        // Every employee, departed ones included, in table order.
        QCOMPARE(column(picker.DBGrid1, 0), (QStringList{Zhang.id, Li.id, "000003"}));
        // A double click: the press and release of its first click, then the second.
        const QPoint row =
            picker.DBGrid1->visualRect(picker.ADOQSelectEmployee->index(2, 1)).center();
        QTest::mouseClick(picker.DBGrid1->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(picker.DBGrid1->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.Edit1->text(), QStringLiteral("000003"));
        QCOMPARE(picker.Edit2->text(), QString()); // a null name comes back empty
        QCOMPARE(f.prompts.log, QStringList());
    }

    // Without any employee the picker refuses to close: the button gives a message, the dialog
    // stays shown and the preset number is left as it was.
    void pickerWithoutEmployees() {
        Fixture f;
        f.db().exec("DELETE FROM employee");
        TForm_SelectEmployee picker(f.db());
        picker.Edit1->setText(Zhang.id);
        picker.show();
        picker.SpeedButton1->click();
        QCOMPARE(f.prompts.log, QStringList{"请选择一条员工记录"});
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.Edit1->text(), Zhang.id);
    }

    // ---- opening from the main window ------------------------------------------

    // Each command opens its window on the current employee (the messages on an
    // empty list are the main window's tests).
    void commandsOpenTheHistoryWindows_data() {
        // item is the action's object name, window the opened dialog's objectName, title the
        // window title naming the current employee.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("family") << "MainMenu_Family"
                                << "TForm_Family"
                                << "编辑职工：张三 的家庭成员";
        QTest::newRow("leave") << "MainMenu_Leave"
                               << "TForm_Leave"
                               << "编辑职工：张三 的假期表";
        QTest::newRow("award") << "MainMenu_Award"
                               << "TForm_AwardAndPenalize"
                               << "编辑职工：张三 的奖惩记录";
        QTest::newRow("training") << "Cultivate"
                                  << "TForm_Cultivate"
                                  << "编辑职工：张三 的培训记录";
        QTest::newRow("moves") << "MainMenu_MoveToDept"
                               << "TForm_MoveTo"
                               << "编辑职工：张三 的调动表";
        QTest::newRow("employers") << "MainMenu_WorkStoy"
                                   << "TForm_WorkStoy"
                                   << "编辑职工：张三 的工作单位记录";
    }
    void commandsOpenTheHistoryWindows() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, title);
        // 王五 is added before 张三, so the current employee is set by the row clicked, not by
        // insertion order.
        MainWindowFixture f;
        f.addEmployee("000009", "王五", "男", "销售部", "二科");
        f.addEmployee("000001", "张三", "男", "生产部", "一车间");
        QVERIFY(f.start());
        // Confirms that row 1 holds 000001 before clicking it, so the current employee is 张三.
        QCOMPARE(mainList(*f.w)->text(1, 0), QStringLiteral("000001"));
        clickRow(*f.w, 1);
        QStringList opened;
        QStringList seen; // title, number and the departments where the window shows them
        // Runs in place of each modal dialog: records its object name and, for a HistoryWindow,
        // its title, number and any departments it shows; returning Rejected closes it without
        // saving.
        modal::setHook([&](QDialog& d) {
            opened << d.objectName();
            if (auto* w = qobject_cast<HistoryWindow*>(&d)) {
                seen << w->windowTitle() << w->Edit1->text();
                // Edit2 and Edit3 are recorded only when Edit2 is disabled, that is, shown for
                // reading.
                if (auto* e = w->findChild<QLineEdit*>("Edit2"); e && !e->isEnabled())
                    seen << e->text() << w->findChild<QLineEdit*>("Edit3")->text();
                if (auto* c = w->findChild<QComboBox*>("ComboBox2"))
                    seen << w->findChild<QComboBox*>("ComboBox1")->currentText()
                         << c->currentText();
            }
            return int(QDialog::Rejected);
        });
        f.w->action(item)->trigger();
        QCOMPARE(opened, QStringList{window});
        QStringList expected{title, "000001"};
        // Only the award and move windows show the employee's departments, 生产部 and 一车间 for 张三.
        if (window == "TForm_AwardAndPenalize" || window == "TForm_MoveTo")
            expected << "生产部"
                     << "一车间";
        QCOMPARE(seen, expected);
        QCOMPARE(f.prompts.log, QStringList());
    }

    void viewMenuItemsOpenTheViewer_data() {
        // Each View menu item opens the viewer on the title given here.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("family") << "MainMenu_ViewRecord2"
                                << "家庭成员";
        QTest::newRow("leave") << "MainMenu_ViewRecord3"
                               << "请假记录";
        QTest::newRow("award") << "MainMenu_ViewRecord4"
                               << "奖惩记录";
        QTest::newRow("training") << "MainMenu_ViewRecord5"
                                  << "培训记录";
        QTest::newRow("moves") << "MainMenu_ViewRecord6"
                               << "调动记录";
        QTest::newRow("employers") << "MainMenu_ViewRecord7"
                                   << "工作单位";
    }
    // The viewer is not tied to the current employee: it opens on an empty list too.
    void viewMenuItemsOpenTheViewer() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        MainWindowFixture f;
        QVERIFY(f.start());
        QStringList opened;
        // Showing the viewer inside the hook makes it load, so the hook can record whether its
        // query opened.
        modal::setHook([&](QDialog& d) {
            auto* viewer = qobject_cast<TForm_ViewRecord*>(&d);
            opened << (viewer ? viewer->windowTitle() : d.objectName());
            if (viewer) {
                viewer->show();
                opened << (viewer->ADOQViewRecord->isOpen() ? "open" : "closed");
            }
            return int(QDialog::Rejected);
        });
        f.w->action(item)->trigger();
        // One dialog opened, titled by kind, with its list open although no employee exists.
        QCOMPARE(opened, (QStringList{title, "open"}));
        QCOMPARE(f.prompts.log, QStringList());
    }
};

// Builds the test program's main, which creates the application object and runs every slot of
// TestHistoryViews.
QTEST_MAIN(TestHistoryViews)
#include "test_history_views.moc"
