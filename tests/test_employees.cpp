// The employee entry form: pick lists, the save checks, numbering and storage.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "employees/EmployeeNumber.h"
#include "employees/Uemployee.h"
#include "store/Database.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/PrepSetStore.h"
#include "store/SystemSettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Mode = TForm_Employee::Mode;

namespace {

// Departments: 生产部 with 一车间 and 二车间, 销售部 with none.
void addDepts(store::Database& db) {
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('生产部', 1, 0)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('一车间', 0, 1)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('销售部', 1, 0)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('二车间', 0, 1)");
}

// Every box that a save checks, filled so that all checks pass.
void fillValid(TForm_Employee& f) {
    f.Edit2->setText("张三");
    f.CEmployee_FirstDept->setEditText("生产部");
    f.Edit3->setText("110101198003090012");
    f.CEmployee_educate->setEditText("本科");
    f.CEmployee_polity->setEditText("党员");
    f.CEmployee_banktype->setEditText("无");
    f.CEmployee_bargain->setEditText("长期");
    f.CEmployee_type->setEditText("正式工");
    f.CEmployee_duty->setEditText("无");
    f.CEmployee_post->setEditText("无");
    for (QLineEdit* e : {f.Edit4, f.Edit5, f.Edit6, f.Edit7, f.Edit8, f.Edit14})
        e->setText("0");
    f.Edit13->setText("北京市");
}

void setBoxText(TForm_Employee& f, const QString& box, const QString& text) {
    QWidget* w = f.findChild<QWidget*>(box);
    QVERIFY2(w, qPrintable(box));
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

bool hasFocus(TForm_Employee& f, const QString& box) {
    QWidget* expected = f.findChild<QWidget*>(box);
    QWidget* focus = f.focusWidget();
    return focus && (focus == expected || expected->isAncestorOf(focus));
}

int employeeCount(store::Database& db) {
    return db.scalar("SELECT COUNT(*) FROM employee").toInt();
}

qint64 lastNumber(store::Database& db) {
    return db.scalar("SELECT EndEmployee_id FROM systemSet").toLongLong();
}

void setNumbering(store::Database& db, int width, qint64 last) {
    db.exec("UPDATE systemSet SET Employee_number = ?, EndEmployee_id = ?", {width, last});
}

const QString Added = QStringLiteral("添加成功！");

} // namespace

class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::setFixed({}); }

    void formatsNumbers_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("proposed"); // empty: width too short
        QTest::newRow("first") << 6 << qint64(0) << "000001";
        QTest::newRow("padded") << 6 << qint64(41) << "000042";
        QTest::newRow("fills width") << 4 << qint64(999) << "1000";
        QTest::newRow("too short") << 3 << qint64(999) << "";
        QTest::newRow("twelve") << 12 << qint64(123456788) << "000123456789";
    }
    void formatsNumbers() {
        QFETCH(int, width);
        QFETCH(qint64, last);
        QFETCH(QString, proposed);
        const NumberProposal p = proposeNextNumber(last, width);
        QCOMPARE(p.number, proposed);
        QCOMPARE(p.widthTooShort, proposed.isEmpty());
        // Never cut a number longer than the width.
        QCOMPARE(FormatEmployeeNumber(12345, 3), QStringLiteral("12345"));
    }

    void opensWithDefaultsAndPresets() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        store::PrepSetStore presets(t.db());
        for (int category = 0; category <= 10; ++category) {
            if (category == store::PrepSetStore::Bank)
                continue;
            presets.add(category, QStringLiteral("甲%1").arg(category));
            presets.add(category, QStringLiteral("乙%1").arg(category));
        }
        setNumbering(t.db(), 6, 41);
        TForm_Employee f(t.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        f.show();
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(f.windowTitle(), QStringLiteral("加入新职工"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("000042"));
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
        QCOMPARE(f.CEmployee_banktype->currentText(), QStringLiteral("无"));
        QCOMPARE(f.CEmployee_banktype->count(), 0);
        QCOMPARE(f.CEmployee_FirstDept->count(), 2);
        QCOMPARE(f.CEmployee_FirstDept->itemText(1), QStringLiteral("销售部"));
    }

    void secondLevelListFollowsTheFirst() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        TForm_Employee f(t.db(), Mode::Add, "生产部", "", {}, nullptr);
        f.show();
        // Leaving the name box with an empty second level fills it.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f.Edit2, &out);
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("无"));
        QStringList items;
        for (int i = 0; i < f.CEmployee_SecondDept->count(); ++i)
            items << f.CEmployee_SecondDept->itemText(i);
        QCOMPARE(items, (QStringList{"无", "一车间", "二车间"}));
        // Picking another first level replaces the list.
        f.CEmployee_FirstDept->setCurrentIndex(1);
        emit f.CEmployee_FirstDept->textActivated(f.CEmployee_FirstDept->currentText());
        QCOMPARE(f.CEmployee_SecondDept->count(), 1);
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("无"));
    }

    void typingFilters_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("id card") << "Edit3"
                                 << "11010119800309001x"
                                 << "11010119800309001";
        QTest::newRow("bank") << "Edit4"
                              << "62-22 a"
                              << "6222";
        QTest::newRow("custom number") << "Edit11"
                                       << "1.5"
                                       << "15";
        QTest::newRow("telephone") << "Edit7"
                                   << "010-1234 x"
                                   << "010-1234";
        QTest::newRow("mobile") << "Edit14"
                                << "138-0a"
                                << "138-0";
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
        auto* e = f.findChild<QLineEdit*>(box);
        QTest::keyClicks(e, typed);
        QCOMPARE(e->text(), shown);
        // Backspace is discarded in the filtered boxes only.
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), box == "Edit2" ? shown.chopped(1) : shown);
    }

    void refusesWithMessageAndFocus_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString name = "姓名不能为空或超过10个字，请输入正确的姓名！";
        QTest::newRow("name empty") << "Edit2"
                                    << "" << name;
        QTest::newRow("name blanks") << "Edit2"
                                     << "   " << name;
        QTest::newRow("name 11 chinese") << "Edit2" << QString(11, QChar(0x5f20)) << name;
        QTest::newRow("name 21 letters") << "Edit2" << QString(21, 'a') << name;
        QTest::newRow("no first dept") << "CEmployee_FirstDept"
                                       << ""
                                       << "请选择一级部门！";
        QTest::newRow("id 16") << "Edit3"
                               << "1234567890123456"
                               << "你输入的号码位数：16位，请输入正确的身份证号码！";
        QTest::newRow("id empty") << "Edit3"
                                  << ""
                                  << "你输入的号码位数：0位，请输入正确的身份证号码！";
        QTest::newRow("educate blank") << "CEmployee_educate"
                                       << " "
                                       << "请选择教育程度！";
        QTest::newRow("educate 51 bytes")
            << "CEmployee_educate" << QString(51, 'e') << "请选择教育程度！";
        QTest::newRow("polity") << "CEmployee_polity"
                                << ""
                                << "请选择政治面貌！";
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
        fillValid(f);
        setBoxText(f, box, text);
        f.Button1->click();
        QCOMPARE(prompts.log, (QStringList{"<beep>", message}));
        QVERIFY2(hasFocus(f, box), qPrintable(f.focusWidget() ? f.focusWidget()->objectName()
                                                              : QStringLiteral("none")));
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(f.Edit2->text(), box == "Edit2" ? text : QStringLiteral("张三"));
    }

    // Correcting the boxes one by one in the order of the checks meets every
    // message in turn: the checks run in exactly this order.
    void checksRunInOrder() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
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
        TForm_Employee valid(t.db(), Mode::Add, "", "", {}, nullptr);
        fillValid(valid);
        for (const QString& box : order)
            setBoxText(f, box, "");
        for (const QString& box : order) {
            prompts.clear();
            f.Button1->click();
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
        QCOMPARE(prompts.log, QStringList{Added});
        QCOMPARE(employeeCount(t.db()), 1);
    }

    void acceptsBoundaryValues_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // the column value afterwards
        QTest::newRow("name 10 chinese")
            << "Edit2" << QString(10, QChar(0x5f20)) << QString(10, QChar(0x5f20));
        QTest::newRow("name 20 letters") << "Edit2" << QString(20, 'a') << QString(20, 'a');
        QTest::newRow("name trimmed") << "Edit2"
                                      << " 李四 "
                                      << "李四";
        QTest::newRow("id 15") << "Edit3"
                               << "110101800309001"
                               << "110101800309001";
        QTest::newRow("id 18") << "Edit3"
                               << "110101198003090012"
                               << "110101198003090012";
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
        const auto column = QMap<QString, QString>{{"Edit2", "employee_name"},
                                                   {"Edit3", "employee_idcard"},
                                                   {"CEmployee_duty", "employee_duty"},
                                                   {"Edit4", "employee_banknumber"}}
                                .value(box);
        QCOMPARE(store::EmployeeStore(t.db()).load("000001")->value(column), stored);
    }

    void savesInARowWithConsecutiveNumbers() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        TForm_Employee f(t.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        f.show();
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(f.Edit1->text(), QStringLiteral("00000%1").arg(i));
            fillValid(f);
            f.Edit2->setText(QStringLiteral("职工%1").arg(i));
            f.Csex->setEditText("女");
            f.CEmployee_marriage->setEditText("未婚");
            f.Button1->click();
            QCOMPARE(prompts.log, QStringList{Added});
            prompts.clear();
            QCOMPARE(lastNumber(t.db()), qint64(i));
        }
        QCOMPARE(employeeCount(t.db()), 3);
        QCOMPARE(store::EmployeeStore(t.db()).load("000003")->value("employee_name"),
                 QStringLiteral("职工3"));
        // Cleared for the next one, departments and type kept.
        QCOMPARE(f.Edit1->text(), QStringLiteral("000004"));
        QCOMPARE(f.Edit2->text(), QString());
        QVERIFY(hasFocus(f, "Edit2"));
        QCOMPARE(f.Csex->currentText(), QStringLiteral("男"));
        QCOMPARE(f.CEmployee_marriage->currentText(), QStringLiteral("已婚"));
        QCOMPARE(f.CEmployee_FirstDept->currentText(), QStringLiteral("生产部"));
        QCOMPARE(f.CEmployee_SecondDept->currentText(), QStringLiteral("一车间"));
        QCOMPARE(f.CEmployee_type->currentText(), QStringLiteral("正式工"));
        QCOMPARE(f.CEmployee_FirstDept->count(), 2); // never listed twice
        QVERIFY(f.isVisible());
    }

    void cancelLeavesCounterAlone() {
        TestDatabase t;
        ScriptedPrompts prompts;
        setNumbering(t.db(), 6, 7);
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(f.Edit1->text(), QStringLiteral("000008"));
        fillValid(f);
        f.Button2->click();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(lastNumber(t.db()), qint64(7));
        QCOMPARE(employeeCount(t.db()), 0);
    }

    void widthTooShortProposesNothingAndRefusesTheSave() {
        TestDatabase t;
        ScriptedPrompts prompts;
        setNumbering(t.db(), 3, 999);
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(prompts.log, (QStringList{"<beep>", "您设置的员工编号位数过短，请重新设置！",
                                           "请关闭本窗口，然后在设置菜单中打开系统设置！"}));
        QCOMPARE(f.Edit1->text(), QString());
        prompts.clear();
        fillValid(f);
        f.Button1->click();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().startsWith("没有职工编号，不能保存！"));
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(lastNumber(t.db()), qint64(999));
    }

    void refusesANumberAnotherEmployeeHolds() {
        TestDatabase t;
        ScriptedPrompts prompts;
        t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES ('000001', '老王')");
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        fillValid(f);
        f.Button1->click();
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().startsWith("职工编号000001已被其他职工使用"));
        QCOMPARE(employeeCount(t.db()), 1);
        QCOMPARE(lastNumber(t.db()), qint64(0));
        QCOMPARE(f.Edit2->text(), QStringLiteral("张三")); // nothing typed is lost
    }

    void failedCounterUpdateStoresNothing() {
        TestDatabase t;
        ScriptedPrompts prompts;
        t.db().exec("CREATE TRIGGER no_counter BEFORE UPDATE ON systemSet "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        fillValid(f);
        f.CEmployee_banktype->setEditText("建设银行");
        f.Button1->click();
        QCOMPARE(prompts.log,
                 QStringList{"更改系统表中的\"最后员工编号\"字段失败，请检查数据库是否存在"});
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(lastNumber(t.db()), qint64(0));
        QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        QVERIFY(store::PrepSetStore(t.db()).names(store::PrepSetStore::Bank).isEmpty());
    }

    void unreadableSettingsLeaveTheNumberToTheOperator() {
        TestDatabase t;
        ScriptedPrompts prompts;
        t.db().exec("UPDATE systemSet SET EndEmployee_id = NULL");
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(prompts.log, (QStringList{"<beep>", "打开系统表失败，请检查数据库文件是否存在"}));
        QVERIFY(f.Edit1->isEnabled());
        prompts.clear();
        f.Edit1->setText("000123");
        fillValid(f);
        f.Button1->click();
        QCOMPARE(prompts.log.first(), Added);
        QVERIFY(store::EmployeeStore(t.db()).exists("000123"));
        QCOMPARE(lastNumber(t.db()), qint64(123));
    }

    void unreadableListsAreReportedAndTheFormStaysUsable() {
        TestDatabase t;
        ScriptedPrompts prompts;
        t.db().exec("DROP TABLE PrepSet");
        t.db().exec("DROP TABLE dept");
        TForm_Employee f(t.db(), Mode::Add, "生产部", "", {}, nullptr);
        f.show();
        const QString presets = "打开预设表失败，请检查数据库文件是否存在";
        QCOMPARE(prompts.log, (QStringList{"<beep>", presets, "<beep>",
                                           "打开部门表失败，请检查数据库是否存在"}));
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        prompts.clear();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(f.Edit2, &out);
        QCOMPARE(prompts.log, QStringList{presets}); // second level: no beep
        prompts.clear();
        fillValid(f);
        f.CEmployee_banktype->setEditText("建设银行");
        f.Button1->click();
        QCOMPARE(prompts.log, (QStringList{Added, "<beep>", presets, "<beep>",
                                           "打开部门表失败，请检查数据库是否存在", "<beep>",
                                           "无法打开预设表，未完成是否存在重复项的检查"}));
        QCOMPARE(employeeCount(t.db()), 1);
    }

    void everyColumnStoredAndShownBack() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        TForm_Employee f(t.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        f.show();
        fillValid(f);
        const QList<QPair<QLineEdit*, QString>> edits{
            {f.Edit4, "11"},           {f.Edit5, "22"},      {f.Edit6, "33"},    {f.Edit7, "010-1"},
            {f.Edit8, "02-2"},         {f.Edit9, "a@b.cn"},  {f.Edit10, "书法"}, {f.Edit11, "3500"},
            {f.Edit12, "http://home"}, {f.Edit13, "海淀区"}, {f.Edit14, "138"}};
        for (const auto& [e, text] : edits)
            e->setText(text);
        f.Csex->setEditText("女");
        f.CEmployee_folk->setEditText("回族");
        f.CEmployee_marriage->setEditText("离婚");
        f.CEmployee_post->setEditText("工程师");
        f.CEmployee_duty->setEditText("组长");
        f.CEmployee_payType->setEditText("月薪");
        f.CEmployee_city->setEditText("山东");
        f.CEmployee_school->setEditText("清华");
        f.CEmployee_banktype->setEditText("工商银行");
        f.Memo1->setPlainText("  第一行\n第二行  ");
        const QDate dates[] = {QDate(1980, 3, 9), QDate(2001, 7, 1), QDate(2005, 3, 1),
                               QDate(2005, 3, 2), QDate(2008, 3, 1)};
        QDateEdit* pickers[] = {f.DateTime1, f.DateTime2, f.DateTime3, f.DateTime4, f.DateTime5};
        for (int i = 0; i < 5; ++i)
            pickers[i]->setDate(dates[i]);
        f.Button1->click();
        QCOMPARE(prompts.log, QStringList{Added});

        const auto r = store::EmployeeStore(t.db()).load("000001");
        QVERIFY(r.has_value());
        const QMap<QString, QString> expected{{"employee_id", "000001"},
                                              {"employee_name", "张三"},
                                              {"employee_sex", "女"},
                                              {"employee_firstdept", "生产部"},
                                              {"employee_seconddept", "一车间"},
                                              {"employee_folk", "回族"},
                                              {"employee_birthday", "1980-03-09"},
                                              {"employee_idcard", "110101198003090012"},
                                              {"employee_polity", "党员"},
                                              {"employee_marriage", "离婚"},
                                              {"employee_educate", "本科"},
                                              {"employee_type", "正式工"},
                                              {"employee_startworkdate", "2001-07-01"},
                                              {"employee_joindate", "2005-03-01"},
                                              {"employee_post", "工程师"},
                                              {"employee_duty", "组长"},
                                              {"employee_banktype", "工商银行"},
                                              {"employee_banknumber", "11"},
                                              {"employee_paytype", "月薪"},
                                              {"employee_endowment", "22"},
                                              {"employee_medicare", "33"},
                                              {"employee_bargain", "长期"},
                                              {"employee_bargainstart", "2005-03-02"},
                                              {"employee_bargainstop", "2008-03-01"},
                                              {"employee_tel", "010-1"},
                                              {"employee_moblie", "138"},
                                              {"employee_othertel", "02-2"},
                                              {"employee_school", "清华"},
                                              {"employee_email", "a@b.cn"},
                                              {"employee_homepage", "http://home"},
                                              {"employee_city", "山东"},
                                              {"employee_nowaddress", "海淀区"},
                                              {"employee_memo", "第一行\n第二行"},
                                              {"employee_text", "书法"},
                                              {"employee_number", "3500"}};
        QCOMPARE(expected.size(), store::employeeTextColumns().size());
        for (const QString& column : store::employeeTextColumns())
            QCOMPARE(r->value(column), expected.value(column));
        QCOMPARE(r->photoType, QStringLiteral("NULL"));
        QVERIFY(r->photo.isEmpty());

        // Edit mode shows each value back in its own box.
        prompts.clear();
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(e.windowTitle(), QStringLiteral("当前编辑职工：张三"));
        for (int i = 0; i < edits.size(); ++i)
            QCOMPARE(e.findChild<QLineEdit*>(edits[i].first->objectName())->text(),
                     edits[i].second);
        QCOMPARE(e.Edit1->text(), QStringLiteral("000001"));
        QVERIFY(!e.Edit1->isEnabled());
        QCOMPARE(e.Csex->currentText(), QStringLiteral("女"));
        QCOMPARE(e.CEmployee_marriage->currentText(), QStringLiteral("离婚"));
        QCOMPARE(e.CEmployee_city->currentText(), QStringLiteral("山东"));
        QCOMPARE(e.CEmployee_school->currentText(), QStringLiteral("清华"));
        QCOMPARE(e.CEmployee_SecondDept->currentText(), QStringLiteral("一车间"));
        QCOMPARE(e.Memo1->toPlainText(), QStringLiteral("第一行\n第二行"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(e.findChild<QDateEdit*>(pickers[i]->objectName())->date(), dates[i]);
        // The fixed lists are offered in edit mode too.
        QCOMPARE(e.Csex->count(), 2);
        QCOMPARE(e.CEmployee_marriage->count(), 3);
    }

    void editRewritesTheRowButNeverItsNumber() {
        TestDatabase t;
        ScriptedPrompts prompts;
        {
            TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
            f.show();
            fillValid(f);
            f.Button1->click();
        }
        t.db().exec("UPDATE systemSet SET EndEmployee_id = 50");
        prompts.clear();
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        e.Edit2->setText("张三改");
        e.Edit1->setText("000099"); // cannot be typed; even so it only finds the row
        e.Edit1->setText("000001");
        e.Button1->click();
        QCOMPARE(prompts.log, QStringList{"更新成功！"});
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QCOMPARE(employeeCount(t.db()), 1);
        QCOMPARE(store::EmployeeStore(t.db()).load("000001")->value("employee_name"),
                 QStringLiteral("张三改"));
        QCOMPARE(lastNumber(t.db()), qint64(50));
    }

    void editOfAVanishedOrUnreadableEmployee() {
        TestDatabase t;
        ScriptedPrompts prompts;
        t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_birthday, "
                    "employee_phototype) VALUES ('000001', '张三', '1980-03-09', 'NULL')");
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        fillValid(e);
        // The row vanished meanwhile: nothing written, nothing said, the form closes.
        t.db().exec("DELETE FROM employee");
        prompts.clear();
        e.Button1->click();
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(e.result(), int(QDialog::Accepted));

        // Opening for a number no row holds, or a row whose date is not a date.
        t.db().exec("INSERT INTO employee (employee_id, employee_birthday) VALUES ('000002', 'x')");
        for (const QString id : {"000001", "000002"}) {
            prompts.clear();
            TForm_Employee gone(t.db(), Mode::Edit, "", "", id, nullptr);
            QVERIFY(gone.loadFailed());
            QCOMPARE(gone.exec(), int(QDialog::Rejected));
            QCOMPARE(prompts.log, QStringList{"打开职工表失败，请检查数据库文件是否存在"});
        }
    }

    void newBankPlaceAndSchoolSavedOnce() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        const QStringList banks{"建设银行", "建设银行", "无", " 工商银行 "};
        const QStringList cities{"山东", "", " ", "山东"};
        for (int i = 0; i < banks.size(); ++i) {
            fillValid(f);
            f.CEmployee_banktype->setEditText(banks[i]);
            f.CEmployee_city->setEditText(cities[i]);
            f.CEmployee_school->setEditText("无");
            f.Button1->click();
            QCOMPARE(prompts.log, QStringList{Added});
            prompts.clear();
        }
        store::PrepSetStore presets(t.db());
        QCOMPARE(presets.names(store::PrepSetStore::Bank), (QStringList{"建设银行", "工商银行"}));
        QCOMPARE(presets.names(store::PrepSetStore::NativePlace), QStringList{"山东"});
        QCOMPARE(presets.names(store::PrepSetStore::School), QStringList());
        // The form was filled again before the last entry was added: it shows
        // the entries added by the earlier saves, the last of them as default.
        QCOMPARE(f.CEmployee_banktype->currentText(), QStringLiteral("建设银行"));
        QCOMPARE(f.CEmployee_banktype->count(), 1);
    }
};

QTEST_MAIN(TestEmployees)
#include "test_employees.moc"
