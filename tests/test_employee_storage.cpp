// Saving employees: numbering, every column stored and read back, edit mode,
// and the auto-saved bank, native-place and school entries.
#include "EmployeeFormFill.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/PrepSetStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestEmployeeStorage : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and fixes the clock, so anything the form derives from today is the
    // same on every run.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    // Clears the fixed time with an empty QDateTime after each test, so it does not carry into the
    // next one.
    void cleanup() { Clock::setFixed({}); }

    // Numbers are zero-padded to six digits: i = 1..3 expects 000001..000003, and the stored
    // counter equals i after each save.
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
            // Sex and marriage are set away from their defaults, so the checks after the loop show
            // the form resetting them.
            f.Csex->setEditText("女");
            f.CEmployee_marriage->setEditText("未婚");
            f.Button1->click();
            QCOMPARE(prompts.log, QStringList{Added});
            prompts.clear();
            // The counter moves by one on every successful save.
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
        // Saving with a department already in the list does not add it a second time.
        QCOMPARE(f.CEmployee_FirstDept->count(), 2); // never listed twice
        QVERIFY(f.isVisible());
    }

    // setNumbering(db, 6, 7) makes the form propose 000008.
    void cancelLeavesCounterAlone() {
        TestDatabase t;
        ScriptedPrompts prompts;
        setNumbering(t.db(), 6, 7);
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(f.Edit1->text(), QStringLiteral("000008"));
        fillValid(f);
        f.Button2->click();
        // Cancelling rejects the dialog; the counter stays 7 and no row is written, so a number is
        // used up only by a save.
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(lastNumber(t.db()), qint64(7));
        QCOMPARE(employeeCount(t.db()), 0);
    }

    void widthTooShortProposesNothingAndRefusesTheSave() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // The next number after 999 needs four digits, more than the width of 3 allows.
        setNumbering(t.db(), 3, 999);
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        // Shown in this order while the form opens; the number box is left empty.
        QCOMPARE(prompts.log, (QStringList{"<beep>", "您设置的员工编号位数过短，请重新设置！",
                                           "请关闭本窗口，然后在设置菜单中打开系统设置！"}));
        QCOMPARE(f.Edit1->text(), QString());
        prompts.clear();
        fillValid(f);
        f.Button1->click();
        // Exactly one message, which starts with the no-number refusal.
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().first().startsWith("没有职工编号，不能保存！"));
        QCOMPARE(employeeCount(t.db()), 0);
        // The counter is untouched by the refused save.
        QCOMPARE(lastNumber(t.db()), qint64(999));
    }

    void refusesANumberAnotherEmployeeHolds() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // The row is inserted without touching the counter, so the form proposes 000001 even
        // though it is taken.
        t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES ('000001', '老王')");
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        fillValid(f);
        f.Button1->click();
        QCOMPARE(prompts.messages().size(), 1);
        // The refusal names the taken number; the counter stays 0.
        QVERIFY(prompts.messages().first().startsWith("职工编号000001已被其他职工使用"));
        QCOMPARE(employeeCount(t.db()), 1);
        QCOMPARE(lastNumber(t.db()), qint64(0));
        QCOMPARE(f.Edit2->text(), QStringLiteral("张三")); // nothing typed is lost
    }

    void failedCounterUpdateStoresNothing() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // The trigger aborts every update of systemSet, so advancing the counter fails.
        injectFailure(t.db(), "CREATE TRIGGER no_counter BEFORE UPDATE ON systemSet "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        fillValid(f);
        f.CEmployee_banktype->setEditText("建设银行");
        f.Button1->click();
        QCOMPARE(prompts.log,
                 QStringList{"更改系统表中的\"最后员工编号\"字段失败，请检查数据库是否存在"});
        // After the failure neither the employee row nor the bank entry is present.
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(lastNumber(t.db()), qint64(0));
        QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
        // The proposed number is kept, so the operator can simply save again.
        QCOMPARE(f.Edit1->text(), QStringLiteral("000001"));
        QVERIFY(store::PrepSetStore(t.db()).names(store::PrepSetStore::Bank).isEmpty());
    }

    void unreadableSettingsLeaveTheNumberToTheOperator() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // A NULL last number makes the settings unreadable, so the form warns and leaves the
        // number box enabled.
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
        // The counter follows the typed number: 000123 leaves 123.
        QCOMPARE(lastNumber(t.db()), qint64(123));
    }

    void everyColumnStoredAndShownBack() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addDepts(t.db());
        TForm_Employee f(t.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        f.show();
        fillValid(f);
        // Kept as box and text pairs, so the edit form below can find each box by object name and
        // compare its text.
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
        // Stored trimmed at both ends, with the inner line break kept, as the expected memo shows.
        f.Memo1->setPlainText("  第一行\n第二行  ");
        // In order: birthday, start of work, joining, contract start and contract stop; each is
        // stored as yyyy-MM-dd.
        const QDate dates[] = {QDate(1980, 3, 9), QDate(2001, 7, 1), QDate(2005, 3, 1),
                               QDate(2005, 3, 2), QDate(2008, 3, 1)};
        QDateEdit* pickers[] = {f.DateTime1, f.DateTime2, f.DateTime3, f.DateTime4, f.DateTime5};
        for (int i = 0; i < 5; ++i)
            pickers[i]->setDate(dates[i]);
        f.Button1->click();
        QCOMPARE(prompts.log, QStringList{Added});

        const auto r = store::EmployeeStore(t.db()).load("000001");
        QVERIFY(r.has_value());
        // Values this test does not set, such as polity, education and contract, come from the
        // fill helper.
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
        // The expected map must list every text column, so a column added to the store without a
        // value here fails this check.
        QCOMPARE(expected.size(), store::employeeTextColumns().size());
        for (const QString& column : store::employeeTextColumns())
            QCOMPARE(r->value(column), expected.value(column));
        // Without a photo, the type is the text "NULL" and the photo is empty.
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
        // The number is shown but cannot be changed in edit mode.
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
        // Setting the counter to 50 shows that an edit save leaves it alone.
        t.db().exec("UPDATE systemSet SET EndEmployee_id = 50");
        prompts.clear();
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        e.Edit2->setText("张三改");
        // Set in code despite the disabled box; the number is restored before saving.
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
        // The save writes nothing and says nothing, yet the dialog is accepted.
        QCOMPARE(prompts.log, QStringList());
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(e.result(), int(QDialog::Accepted));

        // Opening for a number no row holds, or a row whose date is not a date.
        t.db().exec("INSERT INTO employee (employee_id, employee_birthday) VALUES ('000002', 'x')");
        for (const QString id : {"000001", "000002"}) {
            prompts.clear();
            TForm_Employee gone(t.db(), Mode::Edit, "", "", id, nullptr);
            QVERIFY(gone.loadFailed());
            // A form that failed to load is rejected by exec, after logging the open-failure
            // message once.
            QCOMPARE(gone.exec(), int(QDialog::Rejected));
            QCOMPARE(prompts.log, QStringList{"打开职工表失败，请检查数据库文件是否存在"});
        }
    }

    void failedRewriteAndPresetAddAreReported() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // The trigger aborts every insert into PrepSet, so the new bank entry cannot be added.
        injectFailure(t.db(), "CREATE TRIGGER no_presets BEFORE INSERT ON PrepSet "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        {
            TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
            f.show();
            fillValid(f);
            f.CEmployee_banktype->setEditText("建设银行");
            f.Button1->click();
        }
        // The employee is stored before the entry is added.
        QCOMPARE(prompts.log, (QStringList{Added, "增加预设项失败，请检查数据库是否存在"}));
        QCOMPARE(employeeCount(t.db()), 1);

        // removeFailure drops the trigger by its name, so only the employee update is blocked
        // below.
        removeFailure(t.db(), "no_presets");
        injectFailure(t.db(), "CREATE TRIGGER no_rewrite BEFORE UPDATE ON employee "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        prompts.clear();
        TForm_Employee e(t.db(), Mode::Edit, "", "", "000001", nullptr);
        e.show();
        e.Edit2->setText("张三改");
        e.Button1->click();
        // The failed update logs its message, the dialog is still accepted, and the stored name is
        // unchanged.
        QCOMPARE(prompts.log, QStringList{"更新不成功"});
        QCOMPARE(e.result(), int(QDialog::Accepted)); // closes all the same
        QCOMPARE(store::EmployeeStore(t.db()).load("000001")->value("employee_name"),
                 QStringLiteral("张三"));
    }

    void newBankPlaceAndSchoolSavedOnce() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_Employee f(t.db(), Mode::Add, "", "", {}, nullptr);
        f.show();
        // The same bank twice, the placeholder "无", and a name with blanks around it; the blanks
        // are trimmed before storing.
        const QStringList banks{"建设银行", "建设银行", "无", " 工商银行 "};
        // Empty and blank places are skipped, and "山东" is stored once although it is entered
        // twice.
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
        // The school "无" is never stored.
        QCOMPARE(presets.names(store::PrepSetStore::School), QStringList());
        // The form was filled again before the last entry was added: it shows
        // the entries added by the earlier saves, the last of them as default.
        QCOMPARE(f.CEmployee_banktype->currentText(), QStringLiteral("建设银行"));
        // When the form was refilled after the third save, 建设银行 was the only stored bank; 工商银行 was
        // added by the fourth save after that refill.
        QCOMPARE(f.CEmployee_banktype->count(), 1);
    }
};

// Runs every private slot, with init before and cleanup after each one.
QTEST_MAIN(TestEmployeeStorage)
#include "test_employee_storage.moc"
