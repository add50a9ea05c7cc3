// The employee entry form: pick lists, typing filters and the save checks.
#include "EmployeeFormFill.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "app/Application.h"
#include "common/Clock.h"
#include "employees/EmployeeNumber.h"
#include "store/PrepSetStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// TestEmployees drives TForm_Employee against a fresh TestDatabase in each test. ScriptedPrompts
// records the beeps and messages the form raises, so a test can compare their exact sequence as a
// QStringList.
class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    // The clock is pinned before each test so the form's date fields open on a known day.
    // opensWithDefaultsAndPresets expects DateTime3 to show 2024-05-06, and that date comes from
    // here.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    // An empty QDateTime releases the pinned clock, so the next test does not inherit it.
    void cleanup() { Clock::setFixed({}); }

    // Each row gives a numbering width, the last number issued and the expected proposal. An empty
    // proposal marks the case where the next number needs more digits than the width allows.
    void formatsNumbers_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("proposed"); // empty: width too short
        QTest::newRow("first") << 6 << qint64(0) << "000001";
        QTest::newRow("padded") << 6 << qint64(41) << "000042";
        // 999 + 1 = 1000 has four digits, exactly filling width 4, so it is still proposed.
        QTest::newRow("fills width") << 4 << qint64(999) << "1000";
        // With width 3 the same 1000 no longer fits, so the proposal is empty and flagged as too
        // short.
        QTest::newRow("too short") << 3 << qint64(999) << "";
        // Large values are padded the same way: 123456788 + 1 = 123456789, padded with three zeros
        // to twelve digits.
        QTest::newRow("twelve") << 12 << qint64(123456788) << "000123456789";
    }
    void formatsNumbers() {
        QFETCH(int, width);
        QFETCH(qint64, last);
        QFETCH(QString, proposed);
        // The expected proposal in each row is last + 1, padded with leading zeros to the width.
        const NumberProposal p = proposeNextNumber(last, width);
        QCOMPARE(p.number, proposed);
        // The flag and the string must agree: a proposal is flagged too short exactly when it
        // carries no number.
        QCOMPARE(p.widthTooShort, proposed.isEmpty());
        // Never cut a number longer than the width.
        QCOMPARE(FormatEmployeeNumber(12345, 3), QStringLiteral("12345"));
    }

    // Add mode opens with both department names passed in, two presets in each category but the
    // bank, and numbering at width 6 with 41 as the last number.
    void opensWithDefaultsAndPresets() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        store::PrepSetStore presets(t.db());
        // Categories 0 to 10 each get "甲n" and then "乙n", so a test can tell which entry a pick
        // list selected. The bank is skipped to see how a list with no entries opens.
        for (int category = 0; category <= 10; ++category) {
            if (category == store::PrepSetStore::Bank)
                continue;
            presets.add(category, QStringLiteral("甲%1").arg(category));
            presets.add(category, QStringLiteral("乙%1").arg(category));
        }
        // Width 6 and last number 41 must make the number box propose 000042, as in the
        // formatsNumbers "padded" row.
        setNumbering(t.db(), 6, 41);
        TForm_Employee f(t.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        f.show();
        // Opening on a complete database must raise no prompt at all.
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(f.windowTitle(), QStringLiteral("加入新职工"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("000042"));
        // In add mode the form proposes the number itself and the box cannot be edited.
        QVERIFY(!f.Edit1->isEnabled());
        QCOMPARE(f.Csex->currentText(), QStringLiteral("男"));
        QCOMPARE(f.CEmployee_marriage->currentText(), QStringLiteral("已婚"));
        QCOMPARE(f.CEmployee_FirstDept->currentText(), QStringLiteral("生产部"));
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("一车间"));
        QCOMPARE(f.Edit15->text(), QStringLiteral("NULL"));
        QCOMPARE(f.DateTime3->date(), QDate(2024, 5, 6));
        // Every category but the type shows its last entry; the bank without entries "无".
        QCOMPARE(f.CEmployee_type->currentText(), QStringLiteral(" "));
        QCOMPARE(f.CEmployee_type->count(), 2);
        QCOMPARE(f.CEmployee_post->currentText(), QStringLiteral("乙1"));
        QCOMPARE(f.CEmployee_folk->currentText(), QStringLiteral("乙4"));
        QCOMPARE(f.CEmployee_city->currentText(), QStringLiteral("乙9"));
        QCOMPARE(f.CEmployee_school->currentText(), QStringLiteral("乙10"));
        // The bank list has no items, yet its edit text reads 无.
        QCOMPARE(f.CEmployee_banktype->currentText(), QStringLiteral("无"));
        QCOMPARE(f.CEmployee_banktype->count(), 0);
        // addDepts supplies two first-level departments, and 销售部 is the second.
        QCOMPARE(f.CEmployee_FirstDept->count(), 2);
        QCOMPARE(f.CEmployee_FirstDept->itemText(1), QStringLiteral("销售部"));
    }

    // At the program's own font, in both modes: every label shows its whole text
    // in the form's font, keeps clear of the frame and of every control, every
    // control lies inside its group box, and a long value shows its beginning.
    void labelsFitBesideTheirControls_data() {
        // Each row picks the mode. In edit mode the record inserted below loads its long values
        // into the boxes.
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("edit, long values") << true;
    }
    void labelsFitBesideTheirControls() {
        QFETCH(bool, edit);
        // The application font is swapped for the program's own font here and restored at the end,
        // so other tests keep the default.
        const QFont before = QApplication::font();
        QApplication::setFont(Application::programFont());
        TestDatabase t;
        ScriptedPrompts prompts;
        // This contract preset is longer than its box, so it checks that a long value shows its
        // beginning.
        const QString contract = QStringLiteral("以完成一定工作任务为期限");
        store::PrepSetStore(t.db()).add(store::PrepSetStore::Contract, contract);
        // One record carries a long city name and a 19-digit bank number, so edit mode loads
        // values near the widths' limits. The three ? placeholders take contract, city and bank
        // number in that order.
        t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_bargain, "
                    "employee_city, employee_banknumber, employee_birthday, "
                    "employee_startworkdate, employee_joindate, employee_bargainstart, "
                    "employee_bargainstop) VALUES ('000001', '张三', ?, ?, ?, '1980-01-01', "
                    "'2000-01-01', '2001-01-01', '2001-01-01', '2004-01-01')",
                    {contract, QStringLiteral("内蒙古自治区呼和浩特市"),
                     QStringLiteral("6222021234567890123")});
        TForm_Employee f(t.db(), edit ? Mode::Edit : Mode::Add, "", "", "000001", nullptr);
        f.show();
        // Labels are compared with the form by pixel size, which catches a label that set its own
        // font size.
        const int formPixels = f.font().pixelSize();
        QStringList problems;
        // Only the direct children of the three group boxes are checked. Widgets nested deeper are
        // not examined.
        for (QGroupBox* g : {f.GroupBox1, f.GroupBox2, f.GroupBox3}) {
            const auto children = g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* w : children) {
                // A child's geometry is in its group box's coordinates, so containment in rect()
                // means the child lies wholly inside the box.
                if (!g->rect().contains(w->geometry()))
                    problems << w->objectName() + " outside its group";
                auto* l = qobject_cast<QLabel*>(w);
                if (!l)
                    continue;
                if (l->font().pixelSize() != formPixels)
                    problems << l->text() + " in another font";
                // A label counts as cut when its text's advance, measured in the label's own font,
                // exceeds the label's width.
                if (l->fontMetrics().horizontalAdvance(l->text()) > l->width())
                    problems << l->text() + " cut";
                // A label must start at least 6 pixels from the group box's left edge.
                if (l->x() < 6)
                    problems << l->text() + " touches the frame";
                // Each label is widened by 2 pixels on the left and 1 on the right before the
                // overlap test. It must therefore keep that gap from every visible control that is
                // not a label; hidden controls are ignored.
                for (QWidget* other : children)
                    if (!qobject_cast<QLabel*>(other) && other->isVisibleTo(&f) &&
                        l->geometry().adjusted(-2, 0, 1, 0).intersects(other->geometry()))
                        problems << l->text() + " touches " + other->objectName();
            }
        }
        // Problems are collected rather than failing on the first one, so a single run lists every
        // misplaced widget.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // The longest numbers are shown whole: an ID card, a bank card of 19 digits.
        for (QLineEdit* e : {f.Edit3, f.Edit4}) {
            // The room for text is the contents width less both text margins and a further 4
            // pixels that the line edit keeps for itself.
            const int room = e->contentsRect().width() - e->textMargins().left() -
                             e->textMargins().right() - 4; // the line edit's own margins
            QVERIFY2(e->fontMetrics().horizontalAdvance(QString(19, '8')) <= room,
                     qPrintable(e->objectName()));
        }
        // A value longer than its box shows from its first character.
        QCOMPARE(f.CEmployee_bargain->currentText(), contract);
        // Cursor position 0 keeps the start of the contract text in view rather than its end.
        QCOMPARE(f.CEmployee_bargain->lineEdit()->cursorPosition(), 0);
        QApplication::setFont(before);
    }

    void secondLevelListFollowsTheFirst() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        // The form starts with a first level and an empty second level.
        TForm_Employee f(t.db(), Mode::Add, "生产部", "", {}, nullptr);
        f.show();
        // Leaving the name box with an empty second level fills it.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f.Edit2, &out);
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("无"));
        QStringList items;
        for (int i = 0; i < f.CEmployee_SecondDept->count(); ++i)
            items << f.CEmployee_SecondDept->itemText(i);
        // The list begins with 无, followed by the second levels under 生产部 in order.
        QCOMPARE(items, (QStringList{"无", "一车间", "二车间"}));
        // Picking another first level replaces the list.
        f.CEmployee_FirstDept->setCurrentIndex(1);
        emit f.CEmployee_FirstDept->textActivated(f.CEmployee_FirstDept->currentText());
        // The other first-level department has no second levels, so only 无 remains.
        QCOMPARE(f.CEmployee_SecondDept->count(), 1);
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("无"));
    }

    // Each row names a line edit by object name, what is typed into it and what should remain.
    void typingFilters_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The ID card box keeps digits only, so the trailing x is dropped and 17 digits remain.
        QTest::newRow("id card") << "Edit3"
                                 << "11010119800309001x"
                                 << "11010119800309001";
        // The bank box drops dashes, blanks and letters: "62-22 a" becomes 6222.
        QTest::newRow("bank") << "Edit4"
                              << "62-22 a"
                              << "6222";
        // Edit11 drops the decimal point: 1.5 becomes 15.
        QTest::newRow("custom number") << "Edit11"
                                       << "1.5"
                                       << "15";
        // The telephone box also keeps dashes, but drops the blank and the letter.
        QTest::newRow("telephone") << "Edit7"
                                   << "010-1234 x"
                                   << "010-1234";
        QTest::newRow("mobile") << "Edit14"
                                << "138-0a"
                                << "138-0";
        // Edit2 has no filter, so letters, dashes and digits all stay.
        QTest::newRow("name is free") << "Edit2"
                                      << "Ann-1"
                                      << "Ann-1";
    }
    void typingFilters() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        // The box is found by object name, so each row's name must match a QLineEdit on the form.
        auto* e = f.findChild<QLineEdit*>(box);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), shown);
        // Backspace is discarded in the filtered boxes only.
        QTest::keyClick(e, Qt::Key_Backspace);
        // A backspace leaves a filtered box unchanged but removes the last character from Edit2.
        const QString kept = box == "Edit2" ? shown.chopped(1) : shown;
        QCOMPARE(e->text(), kept);
        // Text an input method commits is filtered alike.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("张"));
        QApplication::sendEvent(e, &composed);
        QCOMPARE(e->text(), box == "Edit2" ? kept + QStringLiteral("张") : kept);
    }

    // Each row breaks one box after fillValid and gives the exact message the save must show.
    void refusesWithMessageAndFocus_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Names of 11 Chinese characters or 21 letters are refused, while acceptsBoundaryValues
        // accepts 10 and 20. This is consistent with a limit of 20 where a Chinese character
        // counts as two.
        const QString name = "姓名不能为空或超过10个字，请输入正确的姓名！";
        QTest::newRow("name empty") << "Edit2"
                                    << "" << name;
        // A name of blanks only is treated like an empty one.
        QTest::newRow("name blanks") << "Edit2"
                                     << "   " << name;
        QTest::newRow("name 11 chinese") << "Edit2" << QString(11, QChar(0x5f20)) << name;
        QTest::newRow("name 21 letters") << "Edit2" << QString(21, 'a') << name;
        QTest::newRow("no first dept") << "CEmployee_FirstDept"
                                       << ""
                                       << "请选择一级部门！";
        // ID numbers of 16, 19 or 0 digits are refused, and the message names the count.
        // acceptsBoundaryValues accepts 15 and 18.
        QTest::newRow("id 16") << "Edit3"
                               << "1234567890123456"
                               << "你输入的号码位数：16位，请输入正确的身份证号码！";
        QTest::newRow("id 19") << "Edit3"
                               << "1101011980030900123"
                               << "你输入的号码位数：19位，请输入正确的身份证号码！";
        QTest::newRow("id empty") << "Edit3"
                                  << ""
                                  << "你输入的号码位数：0位，请输入正确的身份证号码！";
        QTest::newRow("educate blank") << "CEmployee_educate"
                                       << " "
                                       << "请选择教育程度！";
        // 51 single-byte characters are enough to refuse the education field.
        QTest::newRow("educate 51 bytes")
            << "CEmployee_educate" << QString(51, 'e') << "请选择教育程度！";
        QTest::newRow("polity") << "CEmployee_polity"
                                << ""
                                << "请选择政治面貌！";
        // A blank bank type is refused, and the message asks the user to pick 无 when there is
        // none.
        QTest::newRow("bank type") << "CEmployee_banktype"
                                   << " "
                                   << "请填入/选择银行类型！如果没有请选择\"无\"";
        QTest::newRow("bargain") << "CEmployee_bargain"
                                 << " "
                                 << "请选择合同类型！";
        QTest::newRow("duty empty") << "CEmployee_duty"
                                    << ""
                                    << "请选择职务类型！";
        QTest::newRow("post 26 chinese") << "CEmployee_post" << QString(26, QChar(0x5f20))
                                         << "请选择职称类型！如果没有请选择\"无\"";
        QTest::newRow("type blank") << "CEmployee_type"
                                    << " "
                                    << "请选择职工类型！";
        // A 21-digit bank account is refused; acceptsBoundaryValues stores 20 digits.
        QTest::newRow("bank account 21")
            << "Edit4" << QString(21, '1')
            << "请正确输入正确的银行账号(最长20位)！,如果没有账号请输入０";
        QTest::newRow("pension") << "Edit5"
                                 << ""
                                 << "请输入正确的养老保险账号！(最长20位),如果没有请输入０";
        QTest::newRow("medicare") << "Edit6" << QString(21, '1')
                                  << "请输入正确的医疗保险账号！(最长20位),如果没有请输入０";
        QTest::newRow("tel") << "Edit7"
                             << ""
                             << "请输入正确的电话！(最长20位),如果没有请输入０";
        QTest::newRow("other tel") << "Edit8"
                                   << " "
                                   << "请输入正确的其它联系电话！,如果没有请输入０";
        QTest::newRow("address") << "Edit13"
                                 << ""
                                 << "请输入现住址！";
        QTest::newRow("mobile") << "Edit14" << QString(21, '1')
                                << "请输入正确的手机号码！如果没有请输入０";
    }
    void refusesWithMessageAndFocus() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        // fillValid first makes the form acceptable, so the one box set next is the only reason
        // for refusal.
        fillValid(f);
        setBoxText(f, box, text);
        f.Button1->click();
        // A refusal beeps and then shows its message.
        QCOMPARE(prompts.log, (QStringList{"<beep>", message}));
        // On failure, the report names the widget that holds focus instead, or "none".
        QVERIFY2(hasFocus(f, box), qPrintable(f.focusWidget() ? f.focusWidget()->objectName()
                                                              : QStringLiteral("none")));
        // Nothing is inserted on a refusal.
        QCOMPARE(employeeCount(t.db()), 0);
        // The refused value stays in its box, and the name from fillValid, 张三, is untouched in the
        // other rows.
        QCOMPARE(f.Edit2->text(), box == "Edit2" ? text : QStringLiteral("张三"));
    }

    // Correcting the boxes one by one in the order of the checks meets every
    // message in turn: the checks run in exactly this order.
    void checksRunInOrder() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        // The boxes are listed in the order the save checks run.
        const QStringList order{"Edit2",
                                "CEmployee_FirstDept",
                                "Edit3",
                                "CEmployee_educate",
                                "CEmployee_polity",
                                "CEmployee_banktype",
                                "CEmployee_bargain",
                                "CEmployee_duty",
                                "CEmployee_post",
                                "CEmployee_type",
                                "Edit4",
                                "Edit5",
                                "Edit6",
                                "Edit7",
                                "Edit8",
                                "Edit13",
                                "Edit14"};
        // A second form filled by fillValid supplies an acceptable value for each box, read from a
        // line edit's text or a combo box's current text.
        TForm_Employee valid(t.db(), Mode::Add, "", "", {}, nullptr);
        fillValid(valid);
        // Every box in the list starts empty, so each click fails on the first box not yet
        // corrected.
        for (const QString& box : order)
            setBoxText(f, box, "");
        for (const QString& box : order) {
            prompts.clear();
            f.Button1->click();
            // A click that fails shows exactly one message, so only the first failing check is
            // reported.
            QCOMPARE(prompts.messages().size(), 1);
            QVERIFY2(hasFocus(f, box), qPrintable(box));
            QWidget* source = valid.findChild<QWidget*>(box);
            const QString good = qobject_cast<QLineEdit*>(source)
                                     ? qobject_cast<QLineEdit*>(source)->text()
                                     : qobject_cast<QComboBox*>(source)->currentText();
            setBoxText(f, box, good);
        }
        prompts.clear();
        f.Button1->click();
        // Once all listed boxes are corrected, the save shows only Added and stores one employee.
        QCOMPARE(prompts.log, QStringList{Added});
        QCOMPARE(employeeCount(t.db()), 1);
    }

    void acceptsBoundaryValues_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // An empty expected value is compared as stored, such as a duty reduced to nothing.
        QTest::addColumn<QString>("stored"); // the column value afterwards
        QTest::newRow("name 10 chinese")
            << "Edit2" << QString(10, QChar(0x5f20)) << QString(10, QChar(0x5f20));
        QTest::newRow("name 20 letters") << "Edit2" << QString(20, 'a') << QString(20, 'a');
        // Surrounding blanks are trimmed before the name is stored.
        QTest::newRow("name trimmed") << "Edit2"
                                      << " 李四 "
                                      << "李四";
        QTest::newRow("id 15") << "Edit3"
                               << "110101800309001"
                               << "110101800309001";
        QTest::newRow("id 18") << "Edit3"
                               << "110101198003090012"
                               << "110101198003090012";
        // An empty duty is refused above, but a single blank passes and is stored trimmed to an
        // empty string.
        QTest::newRow("duty blank") << "CEmployee_duty"
                                    << " "
                                    << "";
        QTest::newRow("bank account 20") << "Edit4" << QString(20, '9') << QString(20, '9');
    }
    void acceptsBoundaryValues() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        fillValid(f);
        setBoxText(f, box, text);
        f.Button1->click();
        QCOMPARE(prompts.log, QStringList{Added});
        // This maps each box to its column. A row must use one of these four boxes, or value()
        // yields an empty column name.
        const auto column = QMap<QString, QString>{{"Edit2", "employee_name"},
                                                   {"Edit3", "employee_idcard"},
                                                   {"CEmployee_duty", "employee_duty"},
                                                   {"Edit4", "employee_banknumber"}}
                                .value(box);
        // The new record is read back under 000001, the number the form proposes when no employee
        // exists yet.
        QCOMPARE(store::EmployeeStore(t.db()).load("000001")->value(column), stored);
    }

    void unreadableListsAreReportedAndTheFormStaysUsable() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // Dropping PrepSet and dept makes the form's pick-list loads fail.
        t.db().exec("DROP TABLE PrepSet");
        t.db().exec("DROP TABLE dept");
        TForm_Employee f(t.db(), Mode::Add, "生产部", "", {}, nullptr);
        f.show();
        const QString presets = "打开预设表失败，请检查数据库文件是否存在";
        // Each failure beeps and shows its message: presets first, then departments.
        QCOMPARE(prompts.log, (QStringList{"<beep>", presets, "<beep>",
                                           "打开部门表失败，请检查数据库是否存在"}));
        // Even so, the form still proposes 000001.
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        prompts.clear();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f.Edit2, &out);
        // Refilling the second level on FocusOut again reports the presets failure, this time
        // without a beep.
        QCOMPARE(prompts.log, QStringList{presets}); // second level: no beep
        prompts.clear();
        fillValid(f);
        // A bank type typed by hand, rather than picked, leads the save into a duplicate check on
        // the preset table. With that table gone, the check cannot be done.
        f.CEmployee_banktype->setEditText("建设银行");
        f.Button1->click();
        // The employee is added first. The log then repeats both load failures and ends with the
        // notice that the duplicate check was not completed.
        QCOMPARE(prompts.log, (QStringList{Added, "<beep>", presets, "<beep>",
                                           "打开部门表失败，请检查数据库是否存在", "<beep>",
                                           "无法打开预设表，未完成是否存在重复项的检查"}));
        // Despite the failures, exactly one employee is stored.
        QCOMPARE(employeeCount(t.db()), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with each *_data slot
// feeding rows to the test of the same name.
QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
