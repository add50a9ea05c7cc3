// System settings, departments, input presets, the value editor and the auto-saved lists.
#include "ScriptedDialogs.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "Widgets.h"
#include "settings/SettingsRules.h"
#include "settings/UAutoSaveClear.h"
#include "settings/UDeptSet.h"
#include "settings/UPrepSet.h"
#include "settings/Ueditform.h"
#include "settings/UpDown.h"
#include "settings/Usystemset.h"
#include "store/DeptStore.h"
#include "store/PrepSetStore.h"
#include "store/SystemSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

QString chinese(int count) {
    // Repeats U+90E8 count times. In the test data 25 such characters pass where 50 ASCII letters
    // do, and 25 of them plus one letter count as 51 bytes, so each one weighs as two.
    return QString(count, QChar(0x90e8));
} // 部

// Rows of dept as "name/level/parent name" in table order.
QStringList deptRows(store::Database& db) {
    // Takes all rows once and matches parents within that same list.
    const auto all = store::DeptStore(db).all();
    QStringList result;
    for (const auto& d : all) {
        QString parent;
        // Looks up the parent name by upId; rows with no matching id (first-level rows) get an
        // empty parent, and if ids repeated, the last match would win.
        for (const auto& p : all)
            if (p.id == d.upId)
                parent = p.name;
        // The level is written as 1 for first-level rows and 2 otherwise, e.g. "b1/2/B".
        result << QStringLiteral("%1/%2/%3").arg(d.name, d.firstLevel ? "1" : "2", parent);
    }
    return result;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // --- shared text check -------------------------------------------------

    void settingText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("25 Chinese") << chinese(25) << true;
        QTest::newRow("26 Chinese") << chinese(26) << false;
        QTest::newRow("50 ASCII") << QString(50, 'a') << true;
        QTest::newRow("51 ASCII") << QString(51, 'a') << false;
        // Blanks around the text are not counted, so 25 Chinese characters with spaces around them
        // still pass.
        QTest::newRow("blanks around 25") << "  " + chinese(25) + " " << true;
        // Empty text and blanks only both fail: a name needs at least one non-blank character.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
    }
    void settingText() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(settings::isValidSettingText(text), valid);
    }

    // --- system settings ---------------------------------------------------

    void systemsetWidth_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("saved");
        // The employee number width must be between 3 and 12 inclusive; 2 and 13 are the first
        // values outside.
        QTest::newRow("2") << "2" << false;
        QTest::newRow("3") << "3" << true;
        QTest::newRow("12") << "12" << true;
        QTest::newRow("13") << "13" << false;
        QTest::newRow("empty") << "" << false;
        // setText skips the key filter that keyClicks meets, so letters can reach the save check.
        QTest::newRow("pasted letters") << "x9" << false;
    }
    void systemsetWidth() {
        QFETCH(QString, width);
        QFETCH(bool, saved);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Systemset w(t.db());
        w.show();
        w.Edit3->setText(width);
        // Button2 is the save button.
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        const auto s = store::SystemSettings::load(t.db());
        if (saved) {
            QCOMPARE(prompts.log, QStringList());
            // A valid width closes the dialog with Accepted and shows no message.
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(s.employeeNumberWidth, width.toInt());
        } else {
            QCOMPARE(prompts.log, QStringList{"员工编号限定在 3 至 12 位之间"});
            QVERIFY(w.isVisible());
            // A refused width keeps the dialog open with focus back in the width box, and the
            // stored width stays 6.
            QCOMPARE(w.focusWidget(), w.Edit3);
            QCOMPARE(s.employeeNumberWidth, 6);
        }
    }

    void systemsetDefaultsKeepOpeningNames() {
        TestDatabase t;
        // Every field is set to a non-default value, so the defaults button can be seen to change
        // them.
        auto s = store::SystemSettings::load(t.db());
        s.systemName = "甲系统";
        s.corpName = "乙公司";
        s.employeeNumberWidth = 9;
        s.endEmployeeId = 42;
        s.showOutEmployee = false;
        s.newEmployeeInCurrentDept = true;
        s.showLoginAtStart = false;
        s.save(t.db());

        ScriptedPrompts prompts;
        TForm_Systemset w(t.db());
        w.show();
        QCOMPARE(w.Edit3->text(), QStringLiteral("9"));
        // CheckBox2 shows newEmployeeInCurrentDept.
        QVERIFY(w.CheckBox2->isChecked());
        w.Edit1->setText("别的名称");
        w.Edit2->setText("别的公司");
        // Button1 only refills the window; the database is untouched until Button2.
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(store::SystemSettings::load(t.db()).employeeNumberWidth, 9); // not saved yet
        QTest::mouseClick(w.Button2, Qt::LeftButton);

        const auto after = store::SystemSettings::load(t.db());
        // Both names stay as stored even though the boxes were edited: the defaults button puts
        // back the names the window opened with.
        QCOMPARE(after.systemName, QStringLiteral("甲系统"));
        QCOMPARE(after.corpName, QStringLiteral("乙公司"));
        // The defaults are width 6, showOutEmployee true, newEmployeeInCurrentDept false and
        // showLoginAtStart true. endEmployeeId is not on the window and keeps 42.
        QCOMPARE(after.employeeNumberWidth, 6);
        QCOMPARE(after.endEmployeeId, 42);
        QCOMPARE(after.showOutEmployee, true);
        QCOMPARE(after.newEmployeeInCurrentDept, false);
        QCOMPARE(after.showLoginAtStart, true);
        QCOMPARE(prompts.log, QStringList()); // the system name is the one it opened with
    }

    // The department option is stored in show_login, the login option in autoset.
    void systemsetFlagPairing_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("outEmployee");
        QTest::addColumn<bool>("showLogin");
        QTest::addColumn<bool>("autoSet");
        // Checking only CheckBox1 stores showOutEmployee as true; each row checks one box and
        // expects only its own setting set.
        QTest::newRow("hide departed") << 1 << true << false << false;
        QTest::newRow("current department") << 2 << false << true << false;
        QTest::newRow("login at start") << 3 << false << false << true;
    }
    void systemsetFlagPairing() {
        QFETCH(int, box);
        QFETCH(bool, outEmployee);
        QFETCH(bool, showLogin);
        QFETCH(bool, autoSet);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Systemset w(t.db());
        w.show();
        QCheckBox* boxes[] = {w.CheckBox1, w.CheckBox2, w.CheckBox3};
        // All three boxes are cleared first, so only the chosen one is saved as checked.
        for (QCheckBox* b : boxes)
            b->setChecked(false);
        boxes[box - 1]->setChecked(true);
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        const auto s = store::SystemSettings::load(t.db());
        QCOMPARE(s.showOutEmployee, outEmployee);
        QCOMPARE(s.newEmployeeInCurrentDept, showLogin);
        QCOMPARE(s.showLoginAtStart, autoSet);

        // A new window on the saved settings must check the same box.
        TForm_Systemset again(t.db());
        QCOMPARE(again.CheckBox1->isChecked(), outEmployee);
        QCOMPARE(again.CheckBox2->isChecked(), showLogin);
        QCOMPARE(again.CheckBox3->isChecked(), autoSet);
    }

    void systemsetNameMessages() {
        TestDatabase t;
        ScriptedPrompts prompts;
        {
            TForm_Systemset w(t.db());
            w.show();
            // The company name is saved with its spaces, untrimmed.
            w.Edit2->setText(" 新公司 ");
            QTest::mouseClick(w.Button2, Qt::LeftButton);
            QCOMPARE(prompts.log, QStringList());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QCOMPARE(store::SystemSettings::load(t.db()).corpName, QStringLiteral(" 新公司 "));
        {
            TForm_Systemset w(t.db());
            w.show();
            // The apostrophe is stored intact, and a changed system name brings the next-start
            // message.
            w.Edit1->setText("O'Neil 系统");
            QTest::mouseClick(w.Button2, Qt::LeftButton);
            QCOMPARE(prompts.log, QStringList{"您已经修改的系统名称将在下次启动时显示！"});
        }
        QCOMPARE(store::SystemSettings::load(t.db()).systemName, QStringLiteral("O'Neil 系统"));
        {
            TForm_Systemset w(t.db());
            w.show();
            w.Edit1->setText("不会保存");
            w.close(); // the close box saves nothing
        }
        QCOMPARE(store::SystemSettings::load(t.db()).systemName, QStringLiteral("O'Neil 系统"));
    }

    void systemsetWidthBoxTakesDigitsAndArrows() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Systemset w(t.db());
        w.show();
        w.Edit3->setFocus();
        w.Edit3->clear();
        // Only the digits of "a1-b 2." are taken, giving "12".
        QTest::keyClicks(w.Edit3, "a1-b 2.");
        QCOMPARE(w.Edit3->text(), QStringLiteral("12"));
        // Backspace is expected to leave "12" as it is.
        QTest::keyClick(w.Edit3, Qt::Key_Backspace);
        QCOMPARE(w.Edit3->text(), QStringLiteral("12"));
        // 12 is the top of the range, so the up arrow changes nothing, while the down arrow goes
        // to 11.
        QTest::mouseClick(w.UpDown1->upButton(), Qt::LeftButton);
        QCOMPARE(w.Edit3->text(), QStringLiteral("12"));
        QTest::mouseClick(w.UpDown1->downButton(), Qt::LeftButton);
        QCOMPARE(w.Edit3->text(), QStringLiteral("11"));
    }

    // --- department store --------------------------------------------------

    void deptDeleteWithChildren() {
        TestDatabase t;
        store::DeptStore d(t.db());
        // InsertDept takes the parent id (0 for a first-level row), the level flag and the name,
        // and returns the new row's id.
        const int a1 = d.InsertDept(0, true, "A");
        const int b = d.InsertDept(0, true, "B");
        d.InsertDept(a1, false, "a1");
        const int b1 = d.InsertDept(b, false, "b1");
        d.InsertDept(b, false, "A"); // a second-level namesake
        const int a2 = d.InsertDept(0, true, "A");
        d.InsertDept(a2, false, "a2");

        // Deleting by id removes that A and its child a1, but neither the second-level A under B
        // nor the later first-level A.
        d.DeleteDept(a1, true); // that row and its children, no namesake
        QCOMPARE(deptRows(t.db()), (QStringList{"B/1/", "b1/2/B", "A/2/B", "A/1/", "a2/2/A"}));
        // An id that matches no row deletes nothing.
        d.DeleteDept(999, true);
        QCOMPARE(deptRows(t.db()).size(), 5);
        // Without children only b1 itself goes.
        d.DeleteDept(b1, false);
        QCOMPARE(deptRows(t.db()), (QStringList{"B/1/", "A/2/B", "A/1/", "a2/2/A"}));
    }

    void deptRenameAndSecondList() {
        TestDatabase t;
        store::DeptStore d(t.db());
        const int a1 = d.InsertDept(0, true, "A");
        d.InsertDept(a1, false, "x");
        const int a2 = d.InsertDept(0, true, "A");
        d.InsertDept(a2, false, "y");
        // The first list holds every first-level name in insertion order, namesakes included.
        QCOMPARE(d.FillFirstDeptList(), (QStringList{"A", "A"}));
        // A lookup by name takes the last first-level row of that name, so y is returned and not
        // x.
        QCOMPARE(d.FillSecondDeptList("A"), QStringList{"y"}); // the last A counts
        QCOMPARE(d.FillSecondDeptList("none"), QStringList());

        // Renaming goes by id, so only the second A changes, and the lookup by "A" then finds the
        // first one with x.
        QVERIFY(d.ChangeDeptName(a2, "O'Brien"));
        QCOMPARE(d.FillFirstDeptList(), (QStringList{"A", "O'Brien"})); // that row only
        QCOMPARE(d.FillSecondDeptList("O'Brien"), QStringList{"y"});
        QCOMPARE(d.FillSecondDeptList("A"), QStringList{"x"});
        // An unknown id returns false.
        QVERIFY(!d.ChangeDeptName(999, "z"));
    }

    // --- department window -------------------------------------------------

    void deptAddFirst_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("25 Chinese") << chinese(25) << chinese(25);
        QTest::newRow("26 Chinese") << chinese(26) << "";
        // Blanks around a new name are trimmed before it is stored.
        QTest::newRow("trimmed") << "  销售部 "
                                 << "销售部";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("quote") << "O'Neil"
                               << "O'Neil";
    }
    void deptAddFirst() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_DeptSet w(t.db());
        w.show();
        w.Edit1->setText(typed);
        // Return in the first box adds the same way as the button.
        QTest::keyClick(w.Edit1, Qt::Key_Return); // Enter adds like "添加"
        if (stored.isEmpty()) {
            QCOMPARE(prompts.log, QStringList{"请输入正确的部门名称(不能超过25个字)"});
            QCOMPARE(deptRows(t.db()), QStringList());
            // A refused name stays in the box for correction; an accepted one clears it.
            QCOMPARE(w.Edit1->text(), typed);
        } else {
            QCOMPARE(prompts.log, QStringList());
            QCOMPARE(deptRows(t.db()), QStringList{stored + "/1/"});
            QCOMPARE(texts(w.FirstDeptList), QStringList{stored});
            QCOMPARE(w.Edit1->text(), QString());
        }
    }

    void deptAddSecondGoesUnderLastNamesake() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::DeptStore d(t.db());
        d.InsertDept(0, true, "A");
        d.InsertDept(0, true, "A");
        TForm_DeptSet w(t.db());
        w.show();
        w.Edit2->setText("组");
        // Without a first-level choice the add is refused with a prompt.
        QTest::mouseClick(w.addsecond, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请选择要添加到的一级部门！"});

        // Row 0, the first A, is clicked, yet both children go under all[1], the second A: the
        // parent is found by name and the last namesake wins.
        clickRow(w.FirstDeptList, 0);
        // Adds 组, which is still in Edit2 from before.
        QTest::mouseClick(w.addsecond, Qt::LeftButton);
        w.Edit2->setText(" 组二 ");
        // Return adds the trimmed 组二 under the same parent.
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QCOMPARE(texts(w.SecondDeptList), (QStringList{"组", "组二"}));
        const auto all = d.all();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all[2].upId, all[1].id);
        QCOMPARE(all[3].upId, all[1].id);
        QCOMPARE(all[3].name, QStringLiteral("组二"));
        QCOMPARE(prompts.log.size(), 1);
    }

    void deptRenameFirstLeavesEmployees() {
        TestDatabase t;
        ScriptedPrompts prompts;
        ScriptedDialogs dialogs;
        store::DeptStore d(t.db());
        const int a = d.InsertDept(0, true, "A");
        d.InsertDept(a, false, "a1");
        d.InsertDept(0, true, "B");
        // The employee names department A as text.
        t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_firstdept) "
                    "VALUES ('000001', '张三', 'A')");
        TForm_DeptSet w(t.db());
        w.show();
        clickRow(w.FirstDeptList, 0);
        QCOMPARE(texts(w.SecondDeptList), QStringList{"a1"});

        dialogs.expect<TForm_Edit>([](TForm_Edit& e) {
            QCOMPARE(e.Edit1->text(), QStringLiteral("A"));
            e.Edit1->setText("甲");
            e.close(); // the close box hands over a valid text
        });
        QTest::mouseClick(w.EditFirst, Qt::LeftButton);
        QCOMPARE(texts(w.FirstDeptList), (QStringList{"甲", "B"}));
        // The second list keeps a1 after the first list is refilled.
        QCOMPARE(texts(w.SecondDeptList), QStringList{"a1"}); // keeps its entries
        // Renaming a department leaves the employees' department text as it was.
        QCOMPARE(t.db().scalar("SELECT employee_firstdept FROM employee").toString(),
                 QStringLiteral("A"));

        // Renaming an entry of the kept second list stores it and leaves that list
        // empty: no first-level entry is chosen after the first list was refilled.
        clickRow(w.SecondDeptList, 0);
        dialogs.expect<TForm_Edit>([](TForm_Edit& e) {
            e.Edit1->setText("甲一");
            QTest::mouseClick(e.Button1, Qt::LeftButton);
        });
        // BitBtn2 renames the chosen second-level entry.
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(deptRows(t.db()), (QStringList{"甲/1/", "甲一/2/甲", "B/1/"}));
        QCOMPARE(texts(w.SecondDeptList), QStringList());
        QCOMPARE(prompts.log, QStringList());
    }

    void deptRenameRefusedKeepsName() {
        TestDatabase t;
        ScriptedPrompts prompts;
        ScriptedDialogs dialogs;
        store::DeptStore(t.db()).InsertDept(0, true, "A");
        TForm_DeptSet w(t.db());
        w.show();
        // With nothing chosen the rename asks for a choice first.
        QTest::mouseClick(w.EditFirst, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请先选择要修改的部门！"});
        prompts.clear();

        clickRow(w.FirstDeptList, 0);
        dialogs.expect<TForm_Edit>([](TForm_Edit& e) {
            // An emptied text handed over by the close box is refused, and the stored name stays.
            e.Edit1->clear();
            e.close();
        });
        QTest::mouseClick(w.EditFirst, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"你的编辑不成功，设定值不能为空或超过25个字"});
        QCOMPARE(deptRows(t.db()), QStringList{"A/1/"});
    }

    void deptDeleteFirst_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deptDeleteFirst() {
        QFETCH(bool, answer);
        TestDatabase t;
        ScriptedPrompts prompts;
        store::DeptStore d(t.db());
        const int a = d.InsertDept(0, true, "A");
        d.InsertDept(a, false, "a1");
        d.InsertDept(a, false, "a2");
        d.InsertDept(0, true, "B");
        // The employee is in A and a1, to show that deleting departments leaves employees alone.
        t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_firstdept, "
                    "employee_seconddept) VALUES ('000001', '张三', 'A', 'a1')");
        TForm_DeptSet w(t.db());
        w.show();
        // Both delete buttons refuse with the same prompt while nothing is chosen.
        QTest::mouseClick(w.delectFirst, Qt::LeftButton);
        QTest::mouseClick(w.deleteSecond, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList(2, "请先选择要删除的部门！"));
        prompts.clear();

        clickRow(w.FirstDeptList, 0);
        prompts.confirmAnswers.enqueue(answer);
        // Deleting a first-level department asks first; the queued answer decides.
        QTest::mouseClick(w.delectFirst, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"confirm: 确实要删除当前部门以及部门中所有记录吗？"});
        if (answer) {
            // Yes removes A with both children, leaves the second list empty and the first list
            // with no selection (index -1).
            QCOMPARE(deptRows(t.db()), QStringList{"B/1/"});
            QCOMPARE(texts(w.FirstDeptList), QStringList{"B"});
            QCOMPARE(texts(w.SecondDeptList), QStringList());
            QCOMPARE(w.firstIndex(), -1);
        } else {
            // No keeps all four rows and the second list as shown.
            QCOMPARE(deptRows(t.db()).size(), 4);
            QCOMPARE(texts(w.SecondDeptList), (QStringList{"a1", "a2"}));
        }
        // In both cases the employee keeps a1.
        QCOMPARE(t.db().scalar("SELECT employee_seconddept FROM employee").toString(),
                 QStringLiteral("a1"));
    }

    void deptDeleteSecond() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::DeptStore d(t.db());
        const int a = d.InsertDept(0, true, "A");
        d.InsertDept(a, false, "a1");
        d.InsertDept(a, false, "a2");
        TForm_DeptSet w(t.db());
        w.show();
        clickRow(w.FirstDeptList, 0);
        // Row 1 is a2.
        clickRow(w.SecondDeptList, 1);
        prompts.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.deleteSecond, Qt::LeftButton);
        // Only a2 is removed; its parent and sibling stay.
        QCOMPARE(deptRows(t.db()), (QStringList{"A/1/", "a1/2/A"}));
        QCOMPARE(texts(w.SecondDeptList), QStringList{"a1"});
        QCOMPARE(prompts.log.size(), 1); // the question only

        // The neighbour of a deleted entry is not chosen in its place.
        prompts.clear();
        // After a delete no neighbouring entry is chosen, so a second press is refused.
        QTest::mouseClick(w.deleteSecond, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请先选择要删除的部门！"});
    }

    // Renaming and deleting act on the chosen entry's own row: a namesake under
    // another first-level department, or at the other level, stays as it is.
    void deptActsOnTheChosenRowOnly_data() {
        QTest::addColumn<QString>("action"); // the button pressed
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("secondRow"); // -1: none clicked
        QTest::addColumn<QStringList>("rows");
        // Each row starts from the rows 财务部, 市场部, 综合科 under each of them, and a first-level 综合科;
        // first-list rows 0, 1 and 2 are 财务部, 市场部 and 综合科.
        QTest::newRow("delete second under the other first")
            << "deleteSecond" << 1 << 0
            << QStringList{"财务部/1/", "市场部/1/", "综合科/2/财务部", "综合科/1/"};
        QTest::newRow("rename second under the other first")
            << "BitBtn2" << 1 << 0
            << QStringList{"财务部/1/", "市场部/1/", "综合科/2/财务部", "新名/2/市场部",
                           "综合科/1/"};
        QTest::newRow("delete first-level namesake")
            << "delectFirst" << 2 << -1
            << QStringList{"财务部/1/", "市场部/1/", "综合科/2/财务部", "综合科/2/市场部"};
        // Only the first-level 综合科 becomes 新名; both second-level namesakes keep their name.
        QTest::newRow("rename first-level namesake")
            << "EditFirst" << 2 << -1
            << QStringList{"财务部/1/", "市场部/1/", "综合科/2/财务部", "综合科/2/市场部",
                           "新名/1/"};
        QTest::newRow("delete first with its own children")
            << "delectFirst" << 0 << -1 << QStringList{"市场部/1/", "综合科/2/市场部", "综合科/1/"};
    }
    void deptActsOnTheChosenRowOnly() {
        QFETCH(QString, action);
        QFETCH(int, firstRow);
        QFETCH(int, secondRow);
        QFETCH(QStringList, rows);
        TestDatabase t;
        ScriptedPrompts prompts;
        ScriptedDialogs dialogs;
        store::DeptStore d(t.db());
        const int finance = d.InsertDept(0, true, "财务部");
        const int market = d.InsertDept(0, true, "市场部");
        d.InsertDept(finance, false, "综合科");
        d.InsertDept(market, false, "综合科");
        d.InsertDept(0, true, "综合科");
        TForm_DeptSet w(t.db());
        w.show();
        clickRow(w.FirstDeptList, firstRow);
        if (secondRow >= 0)
            clickRow(w.SecondDeptList, secondRow);
        // The delete buttons' names begin with "de" and ask for confirmation; the other two open
        // the value editor instead.
        if (action.startsWith("de"))
            prompts.confirmAnswers.enqueue(true);
        else
            dialogs.expect<TForm_Edit>([](TForm_Edit& e) {
                e.Edit1->setText("新名");
                QTest::mouseClick(e.Button1, Qt::LeftButton);
            });
        // The button is looked up by its object name, the same string as in the data rows.
        QTest::mouseClick(w.findChild<QPushButton*>(action), Qt::LeftButton);
        // No message may appear; the confirmation question the delete rows answer is not counted
        // by messages().
        QCOMPARE(prompts.messages(), QStringList());
        QCOMPARE(deptRows(t.db()), rows);
    }

    // --- value editor ------------------------------------------------------

    void valueEditor_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("viaButton"); // else the close box
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("messages");
        const QString refused = "你的编辑不成功，设定值不能为空或超过25个字";
        const QString retry = "请输入设定值,不能超过25个字";
        // The close box with empty text puts the old value back and reports the refusal.
        QTest::newRow("close box, empty") << "" << false << "旧值" << QStringList{refused};
        QTest::newRow("close box, valid") << "新值" << false << "新值" << QStringList();
        QTest::newRow("close box, 26 Chinese")
            << chinese(26) << false << "旧值" << QStringList{refused};
        // The button keeps the typed blanks: the editor does not trim.
        QTest::newRow("button, untrimmed") << " 新值 " << true << " 新值 " << QStringList();
        // Blanks through the button bring the retry prompt and keep the editor open; the close box
        // then refuses and puts the old value back, giving two messages.
        QTest::newRow("button, blanks then close box")
            << "  " << true << "旧值" << QStringList{retry, refused};
    }
    void valueEditor() {
        QFETCH(QString, typed);
        QFETCH(bool, viaButton);
        QFETCH(QString, result);
        QFETCH(QStringList, messages);
        ScriptedPrompts prompts;
        TForm_Edit e;
        e.Edit1->setText("旧值");
        e.show();
        // The value present when the editor is shown is kept as its initial value.
        QCOMPARE(e.initialValue(), QStringLiteral("旧值"));
        e.Edit1->setText(typed);
        if (viaButton)
            QTest::mouseClick(e.Button1, Qt::LeftButton);
        // Buttons that accept close the editor themselves; otherwise the close box is used.
        if (e.isVisible())
            e.close();
        QVERIFY(!e.isVisible());
        QCOMPARE(e.Edit1->text(), result);
        QCOMPARE(prompts.log, messages);
    }

    void valueEditorEnterChecks() {
        ScriptedPrompts prompts;
        ScriptedDialogs dialogs;
        dialogs.expect<TForm_Edit>([](TForm_Edit& e) {
            // 26 characters entered with Return keep the editor open with the retry prompt; 25 are
            // then accepted, and editValue returns them.
            e.Edit1->setText(chinese(26));
            QTest::keyClick(e.Edit1, Qt::Key_Return);
            QVERIFY(e.isVisible());
            e.Edit1->setText(chinese(25));
            QTest::keyClick(e.Edit1, Qt::Key_Return);
        });
        QCOMPARE(TForm_Edit::editValue("旧值"), chinese(25));
        QCOMPARE(prompts.log, QStringList{"请输入设定值,不能超过25个字"});
    }

    // --- input presets -----------------------------------------------------

    void prepsetShowsOnlyItsCategories() {
        TestDatabase t;
        ScriptedPrompts prompts;
        {
            TForm_PrepSet empty(t.db());
            // On an empty table every list is empty and no message appears.
            for (QListWidget* list : empty.ListBox)
                QCOMPARE(list->count(), 0);
        }
        store::PrepSetStore p(t.db());
        // Each category number is also the list's index; 8, 11 and -1 have no list in this window.
        for (int category : {7, 0, 8, 11, -1, 0, 3})
            p.add(category, QStringLiteral("项%1").arg(category));
        p.add(0, "在职");
        TForm_PrepSet w(t.db());
        QCOMPARE(texts(w.ListBox[0]), (QStringList{"项0", "项0", "在职"}));
        QCOMPARE(texts(w.ListBox[3]), QStringList{"项3"});
        QCOMPARE(texts(w.ListBox[7]), QStringList{"项7"});
        int shown = 0;
        for (QListWidget* list : w.ListBox)
            shown += list->count();
        QCOMPARE(shown, 5); // 8, 11 and -1 nowhere
        // The arrays are indexed from zero while the object names count differently: Add[7] is
        // add8 and Delete[7] is BitBtn16.
        QCOMPARE(w.Add[7]->objectName(), QStringLiteral("add8"));
        QCOMPARE(w.Delete[7]->objectName(), QStringLiteral("BitBtn16"));
        // The named members and the arrays refer to the same widgets that findChild finds.
        QCOMPARE(w.findChild<QPushButton*>("BitBtn10"), w.BitBtn10);
        QCOMPARE(w.findChild<QListWidget*>("ListBox5"), w.ListBox5);
        QCOMPARE(w.findChild<QLineEdit*>("Edit8"), w.Edit8);
        QCOMPARE(prompts.log, QStringList());
    }

    void prepsetAdd_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::addColumn<QString>("message");
        // An empty name and a blank one get different messages.
        QTest::newRow("type, empty") << 0 << ""
                                     << ""
                                     << "请输入名称";
        QTest::newRow("title, blanks") << 1 << "   "
                                       << ""
                                       << "请输入正确的名称";
        // 25 Chinese characters plus one letter make 51 bytes, one over the limit; 25 alone make
        // exactly 50 and are stored.
        QTest::newRow("contract, 51 bytes") << 7 << chinese(25) + "x"
                                            << ""
                                            << "请输入正确的名称";
        QTest::newRow("contract, 50 bytes") << 7 << chinese(25) << chinese(25) << "";
        QTest::newRow("folk, trimmed") << 4 << " 汉 "
                                       << "汉"
                                       << "";
        QTest::newRow("duty, quote") << 2 << "O'Neil"
                                     << "O'Neil"
                                     << "";
    }
    void prepsetAdd() {
        QFETCH(int, group);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_PrepSet w(t.db());
        w.show();
        w.Edit[group]->setText(typed);
        QTest::mouseClick(w.Add[group], Qt::LeftButton);
        QCOMPARE(prompts.log, message.isEmpty() ? QStringList() : QStringList{message});
        // Focus returns to the group's box whether the add succeeded or not.
        QCOMPARE(w.focusWidget(), w.Edit[group]);
        const QStringList expected = stored.isEmpty() ? QStringList() : QStringList{stored};
        QCOMPARE(store::PrepSetStore(t.db()).names(group), expected);
        QCOMPARE(texts(w.ListBox[group]), expected);
    }

    void prepsetAddTwiceDeleteBoth() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // The same text in category 2 must survive the delete in category 1.
        store::PrepSetStore(t.db()).add(2, "工程师"); // same text in another category
        TForm_PrepSet w(t.db());
        w.show();
        // Adding the same name twice keeps both rows.
        for (int i = 0; i < 2; ++i) {
            w.Edit[1]->setText("工程师");
            QTest::keyClick(w.Edit[1], Qt::Key_Return);
        }
        QCOMPARE(texts(w.ListBox[1]), (QStringList{"工程师", "工程师"}));
        // Deleting the second of two equal entries removes both rows of that text in category 1,
        // and only there.
        clickRow(w.ListBox[1], 1);
        QTest::mouseClick(w.Delete[1], Qt::LeftButton);
        QCOMPARE(texts(w.ListBox[1]), QStringList());
        QCOMPARE(store::PrepSetStore(t.db()).names(1), QStringList());
        QCOMPARE(store::PrepSetStore(t.db()).names(2), QStringList{"工程师"});
        QCOMPARE(prompts.log, QStringList());
    }

    void prepsetDeleteWithoutSelectionReloads() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_PrepSet w(t.db());
        w.show();
        // The entry is stored after the window has loaded, so it shows only if the window reloads.
        store::PrepSetStore(t.db()).add(5, "大学");
        // A delete with nothing chosen prompts and reloads the list, which then shows 大学.
        QTest::mouseClick(w.Delete[5], Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请选择你要删除的类型"});
        QCOMPARE(texts(w.ListBox[5]), QStringList{"大学"});
    }

    // --- auto-saved lists --------------------------------------------------

    void autosavePagesInOrder() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::PrepSetStore p(t.db());
        // Categories 8, 10 and 9 fill the bank, school and native-place pages in that order;
        // category 0 belongs to none of them.
        p.add(9, "广东");
        p.add(8, "工商银行");
        p.add(10, "清华大学");
        p.add(0, "在职");
        p.add(8, "农业银行");
        TForm_AutoSave w(t.db());
        QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("银行类型"));
        QCOMPARE(w.PageControl1->tabText(1), QStringLiteral("毕业院校"));
        QCOMPARE(w.PageControl1->tabText(2), QStringLiteral("籍贯"));
        QCOMPARE(texts(w.ListBox1), (QStringList{"工商银行", "农业银行"}));
        QCOMPARE(texts(w.ListBox2), QStringList{"清华大学"});
        QCOMPARE(texts(w.ListBox3), QStringList{"广东"});
        QCOMPARE(w.page(), 0);
    }

    void autosaveClear_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("message");
        QTest::newRow("banks") << 0 << 8 << "银行类型已经清空";
        QTest::newRow("schools") << 1 << 10 << "毕业院校已经清空";
        QTest::newRow("native places") << 2 << 9 << "籍贯已经清空";
    }
    void autosaveClear() {
        QFETCH(int, page);
        QFETCH(int, category);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedPrompts prompts;
        store::PrepSetStore p(t.db());
        // One entry in each of the categories 0, 8, 9 and 10, so clearing can be seen to touch
        // only one of them.
        for (int c : {0, 8, 9, 10})
            p.add(c, QStringLiteral("项%1").arg(c));
        TForm_AutoSave w(t.db());
        w.show();
        w.PageControl1->setCurrentIndex(page);
        // Button2 clears the current page's category and reports which one was cleared.
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{message});
        QListWidget* lists[] = {w.ListBox1, w.ListBox2, w.ListBox3};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lists[i]->count(), i == page ? 0 : 1);
        for (int c : {0, 8, 9, 10})
            QCOMPARE(p.names(c).size(), c == category ? 0 : 1);
    }

    void autosaveDeleteStaysInItsCategory() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::PrepSetStore p(t.db());
        p.add(8, "中国银行");
        p.add(8, "O'Bank");
        p.add(8, "中国银行");
        p.add(0, "中国银行");
        p.add(9, "中国银行");
        TForm_AutoSave w(t.db());
        w.show();
        // With nothing chosen, Button1 asks for a bank name.
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请选择你要删除的银行名称"});
        prompts.clear();

        clickRow(w.ListBox1, 0);
        // Deleting 中国银行 removes both of its rows in category 8 and leaves O'Bank.
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(texts(w.ListBox1), QStringList{"O'Bank"});
        // A second press deletes nothing: the next entry was not chosen.
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请选择你要删除的银行名称"});
        prompts.clear();
        clickRow(w.ListBox1, 0);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(texts(w.ListBox1), QStringList());
        QCOMPARE(p.names(8), QStringList());
        // Equal names in categories 0 and 9 stay.
        QCOMPARE(p.names(0), QStringList{"中国银行"});
        QCOMPARE(p.names(9), QStringList{"中国银行"});
        QCOMPARE(prompts.log, QStringList());

        w.PageControl1->setCurrentIndex(1);
        // On page 1 the prompt names schools instead.
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"请选择你要删除的毕业院校名称"});
    }

    // --- database failures ----------------------------------------------------

    // A rejected write shows the handler's own message and leaves the lists as they were;
    // a failing first-level add reaches the general error report.
    void deptWriteFailures_data() {
        QTest::addColumn<QString>("refused"); // INSERT or DELETE, and on which rows
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message"); // empty: the general error report
        QTest::newRow("add first") << "INSERT"
                                   << "addFirst"
                                   << "";
        QTest::newRow("add second") << "INSERT"
                                    << "addsecond"
                                    << "您的操作有误，请选择要添加到的一级部门";
        QTest::newRow("delete first") << "DELETE"
                                      << "delectFirst"
                                      << "您的操作有误，请选择您要删除的部门";
        QTest::newRow("delete second") << "DELETE"
                                       << "deleteSecond"
                                       << "您的操作有误，请选择您要删除的部门";
        // The children go first; the parent's failure must take that back.
        QTest::newRow("delete first, parent refused") << "DELETE ON dept WHEN OLD.dept_type <> 0"
                                                      << "delectFirst"
                                                      << "您的操作有误，请选择您要删除的部门";
    }
    void deptWriteFailures() {
        QFETCH(QString, refused);
        QFETCH(QString, action);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedPrompts prompts;
        store::DeptStore(t.db()).InsertDept(store::DeptStore(t.db()).InsertDept(0, true, "A"),
                                            false, "a1");
        // A bare INSERT or DELETE is aimed at dept. The last row already names its table and adds
        // a WHEN, so only rows whose dept_type is not 0 are refused, and the other deletions can
        // run before that one fails.
        if (!refused.contains(" ON "))
            refused += " ON dept";
        // A SQLite trigger that aborts the chosen statement makes the write fail inside the
        // database.
        injectFailure(t.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE %1 "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                  .arg(refused));
        TForm_DeptSet w(t.db());
        w.show();
        // Both lists are chosen and both boxes filled, so every action has what it needs and
        // reaches the database.
        clickRow(w.FirstDeptList, 0);
        clickRow(w.SecondDeptList, 0);
        w.Edit1->setText("B");
        w.Edit2->setText("b1");
        // The delete buttons ask first; the add buttons leave the answer unused.
        prompts.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.findChild<QPushButton*>(action), Qt::LeftButton);
        QStringList messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        if (message.isEmpty())
            QVERIFY(messages[0].startsWith("error: "));
        else
            QCOMPARE(messages[0], message);
        // Database and lists must be unchanged, even where some rows were deleted before the
        // refusal.
        QCOMPARE(deptRows(t.db()), (QStringList{"A/1/", "a1/2/A"}));
        QCOMPARE(texts(w.FirstDeptList), QStringList{"A"});
        QCOMPARE(texts(w.SecondDeptList), QStringList{"a1"});
    }

    void failuresShowTheirMessages() {
        TestDatabase t;
        ScriptedPrompts prompts;
        ScriptedDialogs dialogs;
        store::DeptStore(t.db()).InsertDept(0, true, "A");
        TForm_DeptSet dept(t.db());
        dept.show();
        TForm_AutoSave autoSave(t.db());
        autoSave.show();
        TForm_Systemset system(t.db());
        system.show();

        t.db().exec("DROP TABLE PrepSet");
        {
            TForm_PrepSet w(t.db());
            // A missing PrepSet table makes opening the preset window report its failure.
            QCOMPARE(prompts.log, QStringList{"打开预设表失败，请重启程序、"});
        }
        prompts.clear();
        // Clearing with the table gone reaches the general error report.
        QTest::mouseClick(autoSave.Button2, Qt::LeftButton);
        QCOMPARE(prompts.log.size(), 1);
        QVERIFY(prompts.log[0].startsWith("error: "));

        prompts.clear();
        t.db().exec("DROP TABLE dept");
        clickRow(dept.FirstDeptList, 0);
        prompts.clear(); // the click's own report of the missing table
        // The editor closes with its text unchanged, so the rename is tried against the missing
        // dept table.
        dialogs.expect<TForm_Edit>([](TForm_Edit& e) { e.close(); });
        QTest::mouseClick(dept.EditFirst, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"您的操作有误，请选择您要修改的部门"});

        prompts.clear();
        t.db().exec("DROP TABLE systemSet");
        // Saving with systemSet gone reports an error and keeps the window open.
        QTest::mouseClick(system.Button2, Qt::LeftButton);
        QCOMPARE(prompts.log.size(), 1);
        QVERIFY(prompts.log[0].startsWith("error: "));
        QVERIFY(system.isVisible());
    }
};

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
