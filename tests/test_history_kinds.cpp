// What only some history windows do: the family window's reset and pick list,
// the key filters, the leave and award windows after a save, the department
// lists of the moves window, and the previous-employers grid edited in place.
#include "HistoryFixture.h"
#include "history/WorkStoyGridModel.h"
#include "store/DeptStore.h"
#include "store/PrepSetStore.h"

#include <QTest>

using namespace hf;

// Each test slot builds its own Fixture, so every case starts from a fresh database and an empty
// prompt log; the _data slots only feed rows to the test of the same name.
class TestHistoryKinds : public QObject {
    Q_OBJECT
private slots:
    // Of the three presets added here, "主管" is a Duty entry, so only the two Polity entries are
    // expected in the pick list, in the order they were added.
    void familyResetPolityListAndBirthday() {
        Fixture f;
        store::PrepSetStore presets(f.db());
        presets.add(store::PrepSetStore::Polity, "党员");
        presets.add(store::PrepSetStore::Duty, "主管");
        presets.add(store::PrepSetStore::Polity, "群众");
        const qint64 key = f.seed(Family, Zhang.id, "甲");
        auto w = open(Family, f.db(), Zhang);
        auto& family = static_cast<TForm_Family&>(*w);
        // The lambda reads ComboBox1 afresh on each call, so the call after the save sees the
        // refilled list rather than a copy taken at opening.
        auto entries = [&] {
            QStringList e;
            for (int i = 0; i < family.ComboBox1->count(); ++i)
                e << family.ComboBox1->itemText(i);
            return e;
        };
        QCOMPARE(entries(), (QStringList{"党员", "群众"}));

        // Reset empties the six inputs only: number, date and mode stay.
        family.EditFaimlyRecord->click();
        // The date is set before the reset so the check below can prove the reset leaves it alone.
        family.BrithdayDateTime->setDate(QDate(1960, 3, 1));
        family.ResetRecord->click();
        // ComboBox1 is not a QLineEdit, which is why the check goes through hf::textOf over plain
        // QWidget pointers.
        for (QWidget* box : QList<QWidget*>{family.Edit2, family.Edit3, family.Edit4, family.Edit5,
                                            family.ComboBox1, family.Edit6})
            QVERIFY(hf::textOf(box).isEmpty());
        QCOMPARE(family.focusWidget(), family.Edit2);
        QCOMPARE(family.BrithdayDateTime->date(), QDate(1960, 3, 1));
        QCOMPARE(family.AddFamilyRecord->text(), QStringLiteral("更新"));

        // A birthday on the first of March is written with leading zeros; the
        // list is filled again at the load step after the save.
        fillValid(Family, family, "甲");
        // This preset is added after the window opened but before the save, so its presence in the
        // list afterwards shows the list is read from the store again at the load step.
        presets.add(store::PrepSetStore::Polity, "团员");
        family.AddFamilyRecord->click();
        // The window is in update mode, so the save rewrites the seeded record key; a date of 1
        // March 1960 is stored as "1960-03-01".
        QCOMPARE(f.value(Family, key, "Family_Birthday").toString(), QStringLiteral("1960-03-01"));
        // toString cannot tell an empty string from NULL, so the next line checks isNull
        // separately.
        QCOMPARE(f.value(Family, key, "Family_Work").toString(), QString()); // empty, not NULL
        QVERIFY(!f.value(Family, key, "Family_Work").isNull());
        QCOMPARE(entries(), (QStringList{"党员", "群众", "团员"}));
        // The birthday goes back to today after the save, while the text inputs keep what was
        // typed.
        QCOMPARE(family.BrithdayDateTime->date(), Today);
        QCOMPARE(family.Edit2->text(), QStringLiteral("甲")); // the inputs keep their text
    }

    // Each row gives a window kind, the objectName of a line edit, and the text left after typing
    // "0a5 71-8x8". The telephone box also keeps '-', giving "0571-88"; the digit-only boxes keep
    // 0,5,7,1,8,8, giving "057188".
    void keyFiltersOfNumberBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("kept");
        QTest::newRow("family telephone") << int(Family) << "Edit6"
                                          << "0571-88";
        QTest::newRow("training cost") << int(Cultivate) << "Edit5"
                                       << "057188";
        QTest::newRow("old pay") << int(MoveTo) << "Edit2"
                                 << "057188";
        QTest::newRow("new pay") << int(MoveTo) << "Edit3"
                                 << "057188";
    }
    // The kind travels through the data table as an int and is cast back to Kind before opening
    // the window.
    void keyFiltersOfNumberBoxes() {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, kept);
        Fixture f;
        auto w = open(Kind(kind), f.db(), Zhang);
        auto* edit = w->findChild<QLineEdit*>(box);
        QTest::keyClicks(edit, "0a5 71-8x8");
        QCOMPARE(edit->text(), kept);
        // Backspace is filtered like any other key: the text is unchanged.
        QTest::keyClick(edit, Qt::Key_Backspace); // discarded too
        QCOMPARE(edit->text(), kept);
        edit->setCursorPosition(0);
        QTest::keyClick(edit, Qt::Key_Delete); // types nothing: still works
        // With the cursor at the start, Delete removes the first character, so "057188" becomes
        // "57188" and "0571-88" becomes "571-88".
        QCOMPARE(edit->text(), kept.mid(1));
    }

    void leaveAfterASave() {
        Fixture f;
        const qint64 key = f.seed(Leave, Zhang.id, "病假");
        auto w = open(Leave, f.db(), Zhang);
        auto& leave = static_cast<TForm_Leave&>(*w);
        leave.EditLeaveRecord->click();
        QCOMPARE(leave.Edit2->text(), QStringLiteral("8"));
        leave.Edit2->setText("9");
        leave.Edit3->setText("17");
        leave.StartDateTime->setDate(QDate(2024, 1, 5));
        leave.StopDateTime->setDate(QDate(2024, 1, 4)); // before the start: stored as it is
        leave.AddLeaveRecord->click();
        // The update reports the same "添加成功" message as an add.
        QCOMPARE(f.prompts.log, QStringList{"添加成功"});
        QCOMPARE(f.value(Leave, key, "Leave_StartTime").toString(), QStringLiteral("9"));
        QCOMPARE(f.value(Leave, key, "Leave_StopDate").toString(), QStringLiteral("2024-01-04"));
        // "确定" is the add-mode caption, so a successful save leaves update mode.
        QCOMPARE(leave.AddLeaveRecord->text(), QStringLiteral("确定"));
        // The kind is empty with its four entries offered again, both dates show
        // today, the reason is empty; the hours keep their values.
        QCOMPARE(leave.ComboBox1->currentText(), QString());
        // After the save the kind list is offered again with four entries, the fourth being "产假".
        QCOMPARE(leave.ComboBox1->count(), 4);
        QCOMPARE(leave.ComboBox1->itemText(3), QStringLiteral("产假"));
        QCOMPARE(leave.StartDateTime->date(), Today);
        QCOMPARE(leave.StopDateTime->date(), Today);
        QCOMPARE(leave.Memo1->toPlainText(), QString());
        QCOMPARE(leave.Edit2->text(), QStringLiteral("9"));
        QCOMPARE(leave.Edit3->text(), QStringLiteral("17"));
    }

    // The record is seeded for Li while the window opens for Zhang, so the departments shown at
    // opening come from the window's employee and the ones shown when editing come from the
    // record.
    void awardDepartmentsEnterAndLoadStep() {
        Fixture f;
        const qint64 key = f.seed(Award, Li.id, "迟到");
        auto w = open(Award, f.db(), Zhang);
        auto& award = static_cast<TForm_AwardAndPenalize&>(*w);
        QCOMPARE(award.Edit2->text(), Zhang.firstDept);
        QCOMPARE(award.Edit3->text(), Zhang.secondDept);
        // Both department boxes are read-only here, and their text is taken from the window's
        // employee.
        QVERIFY(!award.Edit2->isEnabled() && !award.Edit3->isEnabled());
        QCOMPARE(award.ComboBox1->currentText(), QStringLiteral("奖励"));

        // Both reasons empty: both messages, then the record is added without them.
        award.Edit4->clear();
        award.Edit5->clear();
        // Enter in the last reason box triggers the same save as the add button.
        QTest::keyClick(award.Edit5, Qt::Key_Return); // Enter saves like the button
        // Each empty reason gives its own message, in field order, and the record is still added
        // afterwards.
        QCOMPARE(f.prompts.log,
                 (QStringList{"因为\"奖惩原因\"为空或超过25个汉字，此资料将不保存",
                              "因为\"解除原因\"为空或超过25个汉字，此资料将不保存", "添加成功"}));
        const qint64 added = f.lastKey(Award);
        // A refused reason is written as NULL on add, unlike the empty Family_Work string kept
        // earlier.
        QVERIFY(f.value(Award, added, "AP_StartExplain").isNull());
        QCOMPARE(f.value(Award, added, "AP_StopDate").toString(), QStringLiteral("2024-05-27"));
        // The new record takes the window employee's first department.
        QCOMPARE(f.value(Award, added, "AP_FirstDept").toString(), Zhang.firstDept);

        // Editing loads the record's own departments; the update rewrites them.
        f.prompts.clear();
        award.SpeedButton1->click();
        // Row 0 is selected so that editing loads the seeded record; the checks below read it back
        // through key.
        award.DBGridLeave->setCurrentIndex(award.ADOQAward->index(0, 0));
        award.EditAwardRecord->click();
        // The department box now shows the record's own first department, "生产部".
        QCOMPARE(award.Edit2->text(), QStringLiteral("生产部"));
        award.ComboBox1->setEditText("惩罚");
        award.Edit4->setText("再次迟到");
        award.Edit5->clear();
        award.AddAwardRecord->click();
        QCOMPARE(f.prompts.log,
                 (QStringList{"因为\"解除原因\"为空或超过25个汉字，此资料将不保存", "添加成功"}));
        QCOMPARE(f.value(Award, key, "AP_Type").toString(), QStringLiteral("惩罚"));
        // On update the refused stop reason keeps its stored value "期满" rather than becoming NULL,
        // in contrast to the add above.
        QCOMPARE(f.value(Award, key, "AP_StopExplain").toString(), QStringLiteral("期满"));
        // The load step: reasons empty, type back to "奖励", add mode.
        QCOMPARE(award.Edit4->text(), QString());
        QCOMPARE(award.ComboBox1->currentText(), QStringLiteral("奖励"));
        QCOMPARE(award.AddAwardRecord->text(), QStringLiteral("确定"));
    }

    void trainingShowsOnlyTheFirstProblemAndResets() {
        Fixture f;
        auto w = open(Cultivate, f.db(), Zhang);
        auto& training = static_cast<TForm_Cultivate&>(*w);
        // Sixteen characters is one over the limit named in the message, and Edit5 is also given a
        // long number, yet only the first problem is reported.
        training.Edit3->setText(chinese(16));
        training.Edit5->setText("123456789012");
        training.AddCultivateRecord->click();
        QCOMPARE(f.prompts.log, QStringList{"培训专业不能为空或超过15个汉字"});
        fillValid(Cultivate, training, "焊接");
        training.StartDateTime->setDate(QDate(2023, 3, 1));
        // Unlike the family window's reset, this reset also puts the start date back to today.
        training.ResetRecord->click();
        for (QLineEdit* e :
             {training.Edit2, training.Edit3, training.Edit4, training.Edit5, training.Edit6})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(training.StartDateTime->date(), Today);
    }

    void movesListsDepartmentsAndLeavesTheEmployeeAlone() {
        Fixture f;
        store::DeptStore depts(f.db());
        // First-level departments are inserted with parent 0 and true; second-level ones with a
        // parent id and false. The returned ids are kept to serve as parents.
        const int production = depts.InsertDept(0, true, "生产部");
        depts.InsertDept(0, true, "销售部");
        depts.InsertDept(production, false, "一车间");
        depts.InsertDept(production, false, "二车间");
        const int later = depts.InsertDept(0, true, "后勤部");
        auto w = open(MoveTo, f.db(), Zhang);
        auto& moves = static_cast<TForm_MoveTo&>(*w);
        QCOMPARE(moves.ComboBox1->currentText(), Zhang.firstDept);
        QCOMPARE(moves.ComboBox2->currentText(), Zhang.secondDept);
        QStringList first;
        for (int i = 0; i < moves.ComboBox3->count(); ++i)
            first << moves.ComboBox3->itemText(i);
        // The first-level list follows insertion order and starts with nothing selected.
        QCOMPARE(first, (QStringList{"生产部", "销售部", "后勤部"}));
        QCOMPARE(moves.ComboBox3->currentText(), QString());

        // setCurrentIndex does not emit activated, which Qt reserves for user interaction, so the
        // signal is emitted by hand to make the window refill ComboBox4.
        auto choose = [&](int index) {
            moves.ComboBox3->setCurrentIndex(index);
            emit moves.ComboBox3->activated(index);
            QStringList second;
            for (int i = 0; i < moves.ComboBox4->count(); ++i)
                second << moves.ComboBox4->itemText(i);
            return second;
        };
        // The second-level list always starts with "无", followed by the children of the chosen
        // department.
        QCOMPARE(choose(0), (QStringList{"无", "一车间", "二车间"}));
        // A second-level department before its parent in table order is not offered.
        depts.InsertDept(later, false, "食堂");
        // This row is written with raw SQL and dept_id 0 rather than through DeptStore; choose(2)
        // below expects only "食堂" under "后勤部", so this row is left out.
        f.db().exec("INSERT INTO dept (dept_id, dept_name, dept_type, dept_upid) "
                    "VALUES (0, '仓库', 0, ?)",
                    {later});
        QCOMPARE(choose(2), (QStringList{"无", "食堂"}));
        // Index 1 is "销售部", which has no children, so only "无" is offered and selected.
        QCOMPARE(choose(1), QStringList{"无"});
        QCOMPARE(moves.ComboBox4->currentText(), QStringLiteral("无"));

        moves.Edit2->setText("3000");
        moves.Edit4->setText("调岗");
        // Enter in the reason box saves, and this save logs no prompt at all.
        QTest::keyClick(moves.Edit4, Qt::Key_Return);
        QCOMPARE(f.prompts.log, QStringList());
        const qint64 key = f.lastKey(MoveTo);
        QCOMPARE(f.value(MoveTo, key, "MT_NewFirstDept").toString(), QStringLiteral("销售部"));
        QCOMPARE(f.value(MoveTo, key, "MT_NewSecondDept").toString(), QStringLiteral("无"));
        // Edit2 feeds MT_OldPay; Edit3 was left empty, so MT_NewPay is stored as NULL.
        QCOMPARE(f.value(MoveTo, key, "MT_OldPay").toString(), QStringLiteral("3000"));
        QVERIFY(f.value(MoveTo, key, "MT_NewPay").isNull());
        // The inputs after the save: pays and reason emptied, the new first-level
        // department emptied by the load step, the others kept.
        QVERIFY(moves.Edit2->text().isEmpty() && moves.Edit4->text().isEmpty());
        QCOMPARE(moves.ComboBox3->currentText(), QString());
        QCOMPARE(moves.ComboBox4->currentText(), QStringLiteral("无"));
        // A move record is only a record.
        QCOMPARE(
            f.db()
                .scalar("SELECT employee_firstdept FROM employee WHERE employee_id = ?", {Zhang.id})
                .toString(),
            Zhang.firstDept);
    }

    // A failed update of a move leaves the inputs, the list and update mode.
    void movesFailedUpdateKeepsEverything() {
        Fixture f;
        f.seed(MoveTo, Zhang.id, "调岗");
        auto w = open(MoveTo, f.db(), Zhang);
        auto& moves = static_cast<TForm_MoveTo&>(*w);
        moves.EditMTRecord->click();
        // The trigger aborts every update on MoveTo, so the next save fails inside the database.
        injectFailure(f.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON MoveTo BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END");
        moves.Edit4->setText("改了");
        moves.AddMTRecord->click();
        // The failure logs a beep before its message, and the stored marker is unchanged.
        QCOMPARE(f.prompts.log, (QStringList{"<beep>", "打开调动表失败"}));
        QCOMPARE(moves.AddMTRecord->text(), QStringLiteral("更新"));
        QCOMPARE(moves.Edit4->text(), QStringLiteral("改了"));
        QCOMPARE(f.markers(MoveTo), QStringList{"调岗"});

        // The load step does not leave update mode; a successful update does.
        removeFailure(f.db(), "refuse");
        f.prompts.clear();
        // SBshowAll runs the load step; the caption stays "更新" afterwards.
        moves.SBshowAll->click();
        QCOMPARE(moves.AddMTRecord->text(), QStringLiteral("更新"));
        // With the trigger removed, the same click now rewrites the record, returns to add mode
        // and empties the reason.
        moves.AddMTRecord->click();
        QCOMPARE(f.markers(MoveTo), QStringList{"改了"});
        QCOMPARE(moves.AddMTRecord->text(), QStringLiteral("确定"));
        QVERIFY(moves.Edit4->text().isEmpty());
    }

    // ---- the previous-employers grid, edited in place ---------------------------

    // A change typed into a cell is stored at once, trimmed; the employee number
    // cannot be changed in place.
    void employersGridStoresACheckedChange() {
        Fixture f;
        const qint64 key = f.seed(WorkStoy, Zhang.id, "甲公司");
        auto w = open(WorkStoy, f.db(), Zhang);
        auto& employers = static_cast<TForm_WorkStoy&>(*w);
        WorkStoyGridModel* model = employers.gridModel();
        const int number = model->columnIndex("WS_EmployeeID");
        const int corp = model->columnIndex("WS_Corp");
        // The employee-number column is read-only in the grid, while the employer column can be
        // edited.
        QVERIFY(!(model->flags(model->index(0, number)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, corp)) & Qt::ItemIsEditable);

        QTableView* grid = employers.DBGridEhWorkStoy;
        grid->setCurrentIndex(model->index(0, corp));
        grid->edit(grid->currentIndex());
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // Leading and trailing spaces are trimmed before storing, as the next checks show.
        editor->setText(" 乙公司 ");
        QTest::keyClick(editor, Qt::Key_Return); // the grid commits the edit once idle
        // QTRY_COMPARE polls because the grid stores the edit after the key event returns.
        QTRY_COMPARE(f.value(WorkStoy, key, "WS_Corp").toString(), QStringLiteral("乙公司"));
        QCOMPARE(model->data(model->index(0, corp)).toString(), QStringLiteral("乙公司"));
        QCOMPARE(f.prompts.log, QStringList());
        // The inputs and the mode are not touched.
        QCOMPARE(employers.Edit2->text(), QString());
        QVERIFY(!employers.isUpdateMode());
    }

    // Each row names a grid column, the text written into it and the single message expected. A
    // lone space counts as empty; "2005-02-30" has the right form but no such day; "2005-3-1"
    // lacks leading zeros.
    void employersGridRefusesWhatTheSaveRefuses_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString date = "日期格式不正确，请按“年-月-日”输入，如 2008-03-01";
        QTest::newRow("employer empty") << "WS_Corp"
                                        << " "
                                        << "单位名称不能为空或超过15个汉字";
        QTest::newRow("employer 16 Chinese")
            << "WS_Corp" << chinese(16) << "单位名称不能为空或超过15个汉字";
        QTest::newRow("department empty") << "WS_Dept"
                                          << ""
                                          << "部门名称不能为空或超过15个汉字";
        QTest::newRow("position 16 Chinese") << "WS_Role" << chinese(16) << "担任职务超过15个汉字";
        QTest::newRow("no such day") << "WS_StartDate"
                                     << "2005-02-30" << date;
        QTest::newRow("not yyyy-mm-dd") << "WS_StopDate"
                                        << "2005-3-1" << date;
    }
    void employersGridRefusesWhatTheSaveRefuses() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Fixture f;
        const qint64 key = f.seed(WorkStoy, Zhang.id, "甲公司");
        auto w = open(WorkStoy, f.db(), Zhang);
        WorkStoyGridModel* model = static_cast<TForm_WorkStoy&>(*w).gridModel();
        const QString before = f.value(WorkStoy, key, column).toString();
        // A refused value makes setData return false, logs its message, and leaves the stored
        // value as it was.
        QVERIFY(!model->setData(model->index(0, model->columnIndex(column)), text));
        QCOMPARE(f.prompts.log, QStringList{message});
        QCOMPARE(f.value(WorkStoy, key, column).toString(), before);
    }

    // Insert, or Down from the last row, adds a row with the window's employee
    // number; left untouched it is dropped, left filled it is checked and stored.
    void employersGridNewRow() {
        Fixture f;
        f.seed(WorkStoy, Zhang.id, "甲公司");
        auto w = open(WorkStoy, f.db(), Zhang);
        auto& employers = static_cast<TForm_WorkStoy&>(*w);
        WorkStoyGridModel* model = employers.gridModel();
        QTableView* grid = employers.DBGridEhWorkStoy;
        auto cell = [&](int row, const char* column) {
            return model->index(row, model->columnIndex(column));
        };

        grid->setCurrentIndex(cell(0, "WS_Corp"));
        // Insert adds a second row, moves the cursor to it and fills in the window's employee
        // number.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(model->data(cell(1, "WS_EmployeeID")).toString(), Zhang.id);
        grid->setCurrentIndex(cell(0, "WS_Corp"));
        // Leaving the untouched new row drops it; QTRY_COMPARE waits because the drop happens
        // after the cursor moves.
        QTRY_COMPARE(model->rowCount(), 1);

        // Row 0 is the last row again, so Down adds a new row there.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(model->rowCount(), 2);
        // setData on the new row succeeds although the row is still incomplete; the row is checked
        // only when the cursor leaves it.
        QVERIFY(model->setData(cell(1, "WS_Corp"), "乙公司"));
        grid->setCurrentIndex(cell(0, "WS_Corp"));
        QTRY_COMPARE(f.prompts.log, QStringList{"部门名称不能为空或超过15个汉字"});
        // Leaving the incomplete row reports the empty department and puts the cursor back on that
        // cell, while the table still holds one record.
        QCOMPARE(grid->currentIndex(), cell(1, "WS_Dept")); // back on the refused cell
        QCOMPARE(f.count(store::tables::workStoy()), 1);

        f.prompts.clear();
        model->setData(cell(1, "WS_Dept"), "技术部");
        model->setData(cell(1, "WS_StartDate"), "2006-01-01");
        model->setData(cell(1, "WS_StopDate"), "2008-12-31");
        employers.EditWorkStoyRecord->click(); // a command leaves the row first
        QCOMPARE(f.prompts.log, QStringList());
        // The completed row is stored as a second record carrying Zhang's employee number, and the
        // model keeps two rows with no pending new row.
        QCOMPARE(f.markers(WorkStoy), (QStringList{"甲公司", "乙公司"}));
        QCOMPARE(f.value(WorkStoy, f.lastKey(WorkStoy), "WS_EmployeeID").toString(), Zhang.id);
        QVERIFY(!model->hasNewRow());
        QCOMPARE(model->rowCount(), 2);
    }
};

// QTEST_MAIN creates the application and runs every private slot, pairing each test with its _data
// rows.
QTEST_MAIN(TestHistoryKinds)
#include "test_history_kinds.moc"
