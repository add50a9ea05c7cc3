// The six history windows: the steps they share, run against every kind, and
// each kind's own checks and steps.
#include "HistoryFixture.h"

#include "common/TextRules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace hf;

namespace {

// addKindRows adds one row per kind, from Family to WorkStoy, named from KindNames. A shared test
// then runs once for each of those kinds, which relies on the kinds being consecutive values.
void addKindRows() {
    QTest::addColumn<int>("kind");
    for (int k = Family; k <= WorkStoy; ++k)
        QTest::newRow(KindNames[k]) << k;
}

// gridColumn reads one column of the window's list model as text, top row first, to compare what
// the window shows.
QStringList gridColumn(HistoryWindow& w, int column) {
    QStringList result;
    for (int r = 0; r < w.list->rowCount(); ++r)
        result << w.list->data(w.list->index(r, column)).toString();
    return result;
}

// The marker column is looked up by name through the kind's traits, because column positions
// differ between kinds.
int markerColumn(HistoryWindow& w, Kind k) {
    return w.list->columnIndex(traits(k).markerColumn);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    // ---- the steps every kind shares ------------------------------------------

    void opensOnTheEmployeesRecords_data() { addKindRows(); }
    void opensOnTheEmployeesRecords() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        // Three records are seeded, two of them for Zhang, so the list must hold only his, in
        // seeding order.
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        f.seed(k, Zhang.id, "丙");
        auto w = open(k, f.db(), Zhang);
        QCOMPARE(w->Edit1->text(), Zhang.id);
        // The employee number is shown but cannot be edited.
        QVERIFY(!w->Edit1->isEnabled());
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "丙"}));
        // Every date edit opens on Today, except StopAwardDateTime, which opens seven days later.
        for (QDateEdit* d : w->findChildren<QDateEdit*>())
            QCOMPARE(d->date(), d->objectName() == "StopAwardDateTime" ? Today.addDays(7) : Today);
        // A normal open raises no prompt.
        QCOMPARE(f.prompts.log, QStringList());
    }

    // Inserting: the record is stored for the window employee, quotes and all,
    // and listed; the window is back in add mode.
    void saveInserts_data() { addKindRows(); }
    void saveInserts() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        auto w = open(k, f.db(), Zhang);
        // The apostrophe in O'Neil checks that quotes reach the database intact.
        fillValid(k, *w, "O'Neil");
        w->saveButton->click();
        // traits(k).inserted is the kind's expected prompt sequence for a successful insert.
        QCOMPARE(f.prompts.log, traits(k).inserted);
        QCOMPARE(f.markers(k), (QStringList{"甲", "O'Neil"}));
        // lastKey gives the new record's key, which is used to read back its employee column.
        const qint64 key = f.lastKey(k);
        QCOMPARE(f.value(k, key, traits(k).table->employeeColumn).toString(), Zhang.id);
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "O'Neil"}));
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        // After the insert, the window is back in add mode with 确定 on the save button.
        QVERIFY(!w->isUpdateMode());
    }

    void saveFailureShowsTheKindsMessage_data() { addKindRows(); }
    void saveFailureShowsTheKindsMessage() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        auto w = open(k, f.db(), Zhang);
        // A BEFORE INSERT trigger that raises ABORT makes every insert into the kind's table fail
        // inside the database. This drives the window's insert-failure path.
        injectFailure(f.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN "
                                             "SELECT RAISE(ABORT, 'refused'); END")
                                  .arg(traits(k).table->name));
        fillValid(k, *w, "甲");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(k).insertFailed);
        // The failed insert leaves the table empty.
        QCOMPARE(f.count(*traits(k).table), 0);
    }

    // Another program holding the file's write lock: the save waits out the busy
    // timeout, then says why before the kind's own message; nothing is stored.
    void saveMeetingAnotherProgramsLock() {
        SQLITE_ONLY("another program holds the database file's write lock");
        Fixture f;
        auto w = open(Family, f.db(), Zhang);
        fillValid(Family, *w, "甲");
        qint64 waited = 0;
        {
            // A second connection, under its own name, opens the same file. BEGIN IMMEDIATE takes
            // SQLite's reserved write lock, so the window's insert cannot get it.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
            other.setDatabaseName(f.t.path());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("BEGIN IMMEDIATE"));
            // The click is timed, and at least 4000 ms must pass before it returns.
            QElapsedTimer timer;
            timer.start();
            w->saveButton->click();
            waited = timer.elapsed();
            // The lock is released and the connection closed inside the block, so `other` is
            // destroyed before removeDatabase. Qt warns when a connection is removed while a
            // QSqlDatabase still uses it.
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase("other program");
        QVERIFY2(waited >= 4000, qPrintable(QString::number(waited)));
        // The lock message comes first, followed by the kind's own insert-failure messages.
        QCOMPARE(f.prompts.log, QStringList{"数据库正被另一个程序使用，操作没有完成。"
                                            "请关闭同时打开它的程序，稍后再试。"} +
                                    traits(Family).insertFailed);
        QCOMPARE(f.count(*traits(Family).table), 0);
        // Once the other program lets go, the same save goes through.
        f.prompts.clear();
        // The same filled window saves once the lock is gone, and exactly one record results.
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(Family).inserted);
        QCOMPARE(f.markers(Family), QStringList{"甲"});
    }

    void loadFailureShowsTheKindsMessage_data() { addKindRows(); }
    void loadFailureShowsTheKindsMessage() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        // Renaming the kind's table away makes the window's load query fail.
        f.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(traits(k).table->name));
        auto w = open(k, f.db(), Zhang);
        // The kind's load-failure messages appear, and the list stays empty.
        QCOMPARE(f.prompts.log, traits(k).loadFailed);
        QCOMPARE(w->list->rowCount(), 0);
    }

    void editAndDeleteWithAnEmptyList_data() { addKindRows(); }
    void editAndDeleteWithAnEmptyList() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        // Only Li has a record, so Zhang's window opens with an empty list.
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        // Edit on an empty list shows the kind's editEmpty message and stays in add mode.
        w->editButton->click();
        QCOMPARE(f.prompts.log, QStringList{traits(k).editEmpty});
        QVERIFY(!w->isUpdateMode());
        f.prompts.clear();
        // Delete on an empty list shows deleteEmpty and removes nothing: Li's record remains.
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, traits(k).deleteEmpty);
        QCOMPARE(f.count(*traits(k).table), 1);
    }

    // Declined, nothing is deleted; confirmed, exactly the selected record. Kinds
    // that reload after a delete run their load step whatever the answer.
    void deleteDeclinedAndConfirmed_data() { addKindRows(); }
    void deleteDeclinedAndConfirmed() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        f.seed(k, Zhang.id, "丙");
        auto w = open(k, f.db(), Zhang);
        // Row 1 is 乙.
        selectRow(*w, 1);
        QDateEdit* date = w->findChild<QDateEdit*>();
        // The first date edit is moved to 2000-01-01. A kind whose load step runs after a delete
        // resets it to Today, which shows whether that step ran.
        date->setDate(QDate(2000, 1, 1));
        // confirmAnswers queues the answer for the next confirmation, and false declines.
        f.prompts.confirmAnswers << false;
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, QStringList{"confirm: 您确定要删除此记录吗？"});
        QCOMPARE(f.markers(k), (QStringList{"甲", "乙", "丙"}));
        const bool reloads = traits(k).deleteReloads;
        QCOMPARE(date->date(), reloads ? Today : QDate(2000, 1, 1));

        f.prompts.clear();
        selectRow(*w, 1);
        f.prompts.confirmAnswers << true;
        // Confirmed, only 乙 is removed from both the table and the grid, and 记录已删除 follows the
        // confirmation.
        w->deleteButton->click();
        QCOMPARE(f.prompts.log, (QStringList{"confirm: 您确定要删除此记录吗？", "记录已删除"}));
        QCOMPARE(f.markers(k), (QStringList{"甲", "丙"}));
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "丙"}));
    }

    // After "显示全部记录", editing a record of another employee makes him the
    // window employee: the update rewrites that record and the list shows his.
    void showAllThenEditAnotherEmployeesRecord_data() { addKindRows(); }
    void showAllThenEditAnotherEmployeesRecord() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        // seed returns the new record's key, which is kept to check the record's employee column
        // after the update.
        const qint64 other = f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        const QString title = w->windowTitle();
        // Show all lists every employee's records, which puts Li's record on row 1.
        w->showAllButton->click();
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), (QStringList{"甲", "乙"}));
        selectRow(*w, 1);
        w->editButton->click();
        // Editing Li's record copies his number into Edit1 and gives the save button the kind's
        // update caption.
        QCOMPARE(w->Edit1->text(), Li.id);
        QCOMPARE(w->saveButton->text(), traits(k).updateCaption);
        // The marker box receives the loaded record's marker.
        QCOMPARE(textOf(w->findChild<QWidget*>(traits(k).markerBox)), QStringLiteral("乙"));
        fillValid(k, *w, "乙改");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, traits(k).updated);
        QCOMPARE(f.markers(k), (QStringList{"甲", "乙改"}));
        // The rewritten record still belongs to Li.
        QCOMPARE(f.value(k, other, traits(k).table->employeeColumn).toString(), Li.id);
        // After the update, the list shows only Li's records, while the title still names Zhang.
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"乙改"});
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
        QCOMPARE(w->windowTitle(), title); // still names the first employee
    }

    // "编辑记录" on A, a click on B, then "更新": A is rewritten, B is not.
    void updateRewritesTheRecordEditLoaded_data() { addKindRows(); }
    void updateRewritesTheRecordEditLoaded() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        auto w = open(k, f.db(), Zhang);
        // Row 0 is loaded for editing and then row 1 is selected. The update still rewrites row
        // 0's record, so the target is fixed when edit is clicked, not by the current selection.
        selectRow(*w, 0);
        w->editButton->click();
        selectRow(*w, 1);
        fillValid(k, *w, "甲改");
        w->saveButton->click();
        QCOMPARE(f.markers(k), (QStringList{"甲改", "乙"}));
    }

    // The loaded record deleted (by the grid's own Ctrl+Delete) before "更新":
    // nothing is stored and the window says so.
    void updateOfARecordDeletedMeanwhile_data() { addKindRows(); }
    void updateOfARecordDeletedMeanwhile() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Zhang.id, "乙");
        auto w = open(k, f.db(), Zhang);
        selectRow(*w, 0);
        w->editButton->click();
        f.prompts.confirmAnswers << true;
        // Ctrl+Delete on the grid deletes the current row after the grid's own English
        // confirmation, bypassing the window's delete button.
        QTest::keyClick(w->grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.prompts.log, QStringList{"confirm: Delete record?"});
        QCOMPARE(f.markers(k), QStringList{"乙"});
        // The list drops to one row at once.
        QCOMPARE(w->list->rowCount(), 1);

        f.prompts.clear();
        fillValid(k, *w, "甲改");
        // The update finds its record gone, reports it, stores nothing and returns the window to
        // add mode.
        w->saveButton->click();
        QCOMPARE(f.prompts.log, QStringList{"此记录已被删除，无法更新"});
        QCOMPARE(f.markers(k), QStringList{"乙"});
        QCOMPARE(w->saveButton->text(), QStringLiteral("确定"));
    }

    // Three rows per kind: pick Zhang again, pick Li, or close the picker.
    void pick_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("choice"); // an employee number, or empty to close the picker
        for (int k = Family; k <= WorkStoy; ++k) {
            QTest::addRow("%s, same employee", KindNames[k]) << k << Zhang.id;
            QTest::addRow("%s, another", KindNames[k]) << k << Li.id;
            QTest::addRow("%s, closed", KindNames[k]) << k << QString();
        }
    }
    void pick() {
        QFETCH(int, kind);
        QFETCH(QString, choice);
        const Kind k = Kind(kind);
        Fixture f;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        const QString title = w->windowTitle();
        int picks = 0;
        // The hook answers each modal dialog. A dialog other than TForm_SelectEmployee is
        // rejected. The picker is shown and then either rejected, when choice is empty, or given
        // row 0 for Zhang or row 1 for Li. After that, SpeedButton1 is clicked and the picker's
        // result is returned.
        modal::setHook([&](QDialog& d) {
            auto* picker = qobject_cast<TForm_SelectEmployee*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            ++picks;
            picker->show();
            if (choice.isEmpty())
                return int(QDialog::Rejected);
            picker->DBGrid1->setCurrentIndex(
                picker->ADOQSelectEmployee->index(choice == Zhang.id ? 0 : 1, 0));
            picker->SpeedButton1->click();
            return picker->result();
        });
        w->selectButton->click();
        // Exactly one picker opens, and no prompt appears.
        QCOMPARE(picks, 1);
        QCOMPARE(f.prompts.log, QStringList());
        // Choosing the same employee, or closing the picker, leaves title, number and list as they
        // were.
        if (choice != Li.id) {
            QCOMPARE(w->windowTitle(), title);
            QCOMPARE(w->Edit1->text(), Zhang.id);
            QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"甲"});
            return;
        }
        // Picking Li retitles the window with his name and the kind's suffix, and lists only his
        // record.
        QCOMPARE(w->windowTitle(), "编辑职工：李四" + traits(k).pickedSuffix);
        QCOMPARE(w->Edit1->text(), Li.id);
        QCOMPARE(gridColumn(*w, markerColumn(*w, k)), QStringList{"乙"});
        // The kinds that show the employee's departments take the chosen one's.
        if (k == Award) {
            QCOMPARE(w->findChild<QLineEdit*>("Edit2")->text(), Li.firstDept);
            QCOMPARE(w->findChild<QLineEdit*>("Edit3")->text(), Li.secondDept);
        } else if (k == MoveTo) {
            QCOMPARE(w->findChild<QComboBox*>("ComboBox1")->currentText(), Li.firstDept);
            QCOMPARE(w->findChild<QComboBox*>("ComboBox2")->currentText(), Li.secondDept);
        }
    }

    void exportWritesTheListedRecords_data() { addKindRows(); }
    void exportWritesTheListedRecords() {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        Fixture f;
        // The temporary directory and the exported file are deleted when the test ends.
        QTemporaryDir dir;
        f.seed(k, Zhang.id, "甲");
        f.seed(k, Li.id, "乙");
        auto w = open(k, f.db(), Zhang);
        // The queued answer is a path without extension and filter index 1. The window writes to
        // out.csv.
        f.prompts.fileAnswers.enqueue({dir.filePath("out"), 1}); // csv
        w->outputButton->click();
        QFile file(dir.filePath("out.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is decoded from GBK and must begin with the quoted header 职工编号 followed by a
        // semicolon separator.
        const QString text = TextRules::fromGbk(file.readAll());
        QVERIFY2(text.startsWith("\"职工编号\";"), qPrintable(text));
        QVERIFY(text.contains("甲"));
        // Only the listed records are written: Zhang's 甲 appears and Li's 乙 does not.
        QVERIFY(!text.contains("乙"));
        QCOMPARE(f.prompts.log, QStringList());
    }

    // Copying a record whose date is not one: the family and moves windows say
    // so themselves, the others leave it to the application's error report.
    void editWithAStoredDateThatIsNotOne_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<QStringList>("log");
        // The kinds that leave the date to the application all produce this single error line
        // naming the text.
        const QString report = QStringLiteral("error: “3月1日”不是有效的日期");
        // Family and MoveTo beep and show their own load-failure messages instead.
        QTest::newRow("family") << int(Family) << "Family_Birthday"
                                << QStringList{"<beep>", "打开家庭成员表失败"};
        QTest::newRow("leave") << int(Leave) << "Leave_StartDate" << QStringList{report};
        QTest::newRow("award") << int(Award) << "AP_StartDate" << QStringList{report};
        QTest::newRow("training") << int(Cultivate) << "Cultivate_StartDate" << QStringList{report};
        QTest::newRow("moves") << int(MoveTo) << "MT_Date"
                               << QStringList{"<beep>", "打开调动表失败"};
        QTest::newRow("employers") << int(WorkStoy) << "WS_StartDate" << QStringList{report};
    }
    void editWithAStoredDateThatIsNotOne() {
        QFETCH(int, kind);
        QFETCH(QString, dateColumn);
        QFETCH(QStringList, log);
        const Kind k = Kind(kind);
        Fixture f;
        const qint64 key = f.seed(k, Li.id, "甲");
        // Every row's date column is overwritten with text that is not a date; the table holds one
        // row.
        f.db().exec(
            QStringLiteral("UPDATE %1 SET %2 = '3月1日'").arg(traits(k).table->name, dateColumn));
        auto w = open(k, f.db(), Zhang);
        // Show all lists Li's only record, and edit then tries to copy it into the inputs.
        w->showAllButton->click();
        w->editButton->click();
        QCOMPARE(f.prompts.log, log);
        // The failed copy leaves the window in add mode.
        QVERIFY(!w->isUpdateMode());
        // The inputs copied before the date keep what they got.
        QCOMPARE(w->Edit1->text(), Li.id);
        Q_UNUSED(key);
    }

    // ---- each kind's own checks -------------------------------------------------

    void saveChecks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // An empty message means the save must succeed, and the column and stored values then name
        // the value read back.
        QTest::addColumn<QString>("message"); // empty: saved
        // A refusal from a box whose row says false must leave the focus elsewhere.
        QTest::addColumn<bool>("focus");      // a refusal puts the focus in the box
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");

        // Family names accept 10 Chinese characters or 20 ASCII characters and refuse 11 or 21.
        // Blanks and tabs around a name are trimmed.
        const QString name = "姓名输入不能为空或超过10个汉字";
        const QString relation = "关系不能为空或超过10个汉字";
        // Each lambda starts a row with its kind and returns a pointer to that row. The leading *
        // lets the << chain continue after the call.
        auto family = [](const char* row) { return &(QTest::newRow(row) << int(Family)); };
        *family("name 10 Chinese")
            << "Edit2" << chinese(10) << "" << true << "Family_Name" << chinese(10);
        *family("name 11 Chinese") << "Edit2" << chinese(11) << name << true << ""
                                   << "";
        *family("name 20 ASCII") << "Edit2" << QString(20, 'a') << "" << true << "Family_Name"
                                 << QString(20, 'a');
        *family("name 21 ASCII") << "Edit2" << QString(21, 'a') << name << true << ""
                                 << "";
        *family("name of blanks") << "Edit2"
                                  << " \t " << name << true << ""
                                  << "";
        *family("name trimmed") << "Edit2"
                                << "\t张三 "
                                << "" << true << "Family_Name"
                                << "张三";
        // Only codes 32 and below are trimmed: an ideographic space is text.
        *family("ideographic space kept") << "Edit2"
                                          << "　张三"
                                          << "" << true << "Family_Name"
                                          << "　张三";
        *family("relation 11 Chinese") << "Edit3" << chinese(11) << relation << true << ""
                                       << "";
        *family("relation empty") << "Edit3"
                                  << "" << relation << true << ""
                                  << "";

        // Leave type accepts 10 Chinese characters, refuses 11 and takes an unlisted value
        // trimmed. Refusals of the type do not move focus into ComboBox1.
        const QString leaveKind = "请选择或输入正确的假期类型(不能为空或超过十个汉字)";
        // Hours must be whole numbers from 0 to 24 inclusive. Empty, negative or lettered hours
        // are refused, and blanks around a valid hour are trimmed.
        const QString hour = "您输入时间格式不正确，请输入0~24之间的数字";
        auto leave = [](const char* row) { return &(QTest::newRow(row) << int(Leave)); };
        *leave("kind 10 Chinese") << "ComboBox1" << chinese(10) << "" << false << "Leave_Type"
                                  << chinese(10);
        *leave("kind 11 Chinese") << "ComboBox1" << chinese(11) << leaveKind << false << ""
                                  << "";
        *leave("kind not listed, trimmed") << "ComboBox1"
                                           << " 年假 "
                                           << "" << false << "Leave_Type"
                                           << "年假";
        *leave("start hour 0") << "Edit2"
                               << "0"
                               << "" << true << "Leave_StartTime"
                               << "0";
        *leave("start hour 24") << "Edit2"
                                << "24"
                                << "" << true << "Leave_StartTime"
                                << "24";
        *leave("start hour 25") << "Edit2"
                                << "25" << hour << true << ""
                                << "";
        *leave("start hour -1") << "Edit2"
                                << "-1" << hour << true << ""
                                << "";
        *leave("start hour empty") << "Edit2"
                                   << "" << hour << true << ""
                                   << "";
        *leave("start hour letters") << "Edit2"
                                     << "8a" << hour << true << ""
                                     << "";
        *leave("stop hour 25") << "Edit3"
                               << "25" << hour << true << ""
                               << "";
        *leave("stop hour trimmed") << "Edit3"
                                    << " 18 "
                                    << "" << true << "Leave_StopTime"
                                    << "18";

        // Only 惩罚 passes here. 奖励 with a trailing blank is refused, so the type is compared
        // without trimming.
        const QString type = "请选择奖惩类型";
        auto award = [](const char* row) { return &(QTest::newRow(row) << int(Award)); };
        *award("penalty") << "ComboBox1"
                          << "惩罚"
                          << "" << true << "AP_Type"
                          << "惩罚";
        *award("award and a blank") << "ComboBox1"
                                    << "奖励 " << type << true << ""
                                    << "";
        *award("other type") << "ComboBox1"
                             << "表扬" << type << true << ""
                             << "";

        // Training subject accepts 15 Chinese characters and refuses 31 ASCII characters; the form
        // accepts 15 and refuses 16. Refusals here never move the focus into the box.
        auto training = [](const char* row) { return &(QTest::newRow(row) << int(Cultivate)); };
        *training("subject 15 Chinese")
            << "Edit2" << chinese(15) << "" << false << "Cultivate_Speciality" << chinese(15);
        *training("subject 31 ASCII")
            << "Edit2" << QString(31, 'a') << "培训专业不能为空或超过15个汉字" << false << ""
            << "";
        *training("form 15 Chinese")
            << "Edit3" << chinese(15) << "" << false << "Cultivate_Mode" << chinese(15);
        *training("form 16 Chinese")
            << "Edit3" << chinese(16) << "培训方式不能为空或超过10个汉字" << false << ""
            << "";
        *training("organiser empty") << "Edit4"
                                     << ""
                                     << "培训单位不能为空或超过10个汉字" << false << ""
                                     << "";
        *training("cost 10 digits") << "Edit5"
                                    << "1234567890"
                                    << "" << false << "Cultivate_Outlay"
                                    << "1234567890";
        *training("cost 11 digits") << "Edit5"
                                    << "12345678901"
                                    << "培训经费不能超过10位数" << false << ""
                                    << "";
        *training("cost empty") << "Edit5"
                                << ""
                                << "" << false << "Cultivate_Outlay"
                                << "";
        *training("result 16 Chinese")
            << "Edit6" << chinese(16) << "培训结果不能超过15个汉字" << false << ""
            << "";

        // Employer, department and position are limited to 15 Chinese characters. An empty
        // position is accepted and stored empty.
        auto employers = [](const char* row) { return &(QTest::newRow(row) << int(WorkStoy)); };
        *employers("employer 15 Chinese")
            << "Edit2" << chinese(15) << "" << true << "WS_Corp" << chinese(15);
        *employers("employer 16 Chinese")
            << "Edit2" << chinese(16) << "单位名称不能为空或超过15个汉字" << true << ""
            << "";
        *employers("department empty") << "Edit3"
                                       << ""
                                       << "部门名称不能为空或超过15个汉字" << true << ""
                                       << "";
        *employers("position 16 Chinese")
            << "Edit4" << chinese(16) << "担任职务超过15个汉字" << true << ""
            << "";
        *employers("position empty") << "Edit4"
                                     << ""
                                     << "" << true << "WS_Role"
                                     << "";
    }
    void saveChecks() {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, focus);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        const Kind k = Kind(kind);
        Fixture f;
        auto w = open(k, f.db(), Zhang);
        fillValid(k, *w, "甲");
        // setBox overrides the one box under test after fillValid.
        setBox(*w, box, text);
        w->saveButton->click();
        if (!message.isEmpty()) {
            QCOMPARE(f.prompts.log, QStringList{message});
            QCOMPARE(f.count(*traits(k).table), 0);
            // Whether the focus lands in the refused box must match the row's focus flag.
            QCOMPARE(w->focusWidget() == w->findChild<QWidget*>(box), focus);
            return;
        }
        QCOMPARE(f.prompts.log, traits(k).inserted);
        const QVariant value = f.value(k, f.lastKey(k), column);
        // A saved value must not be NULL, even when the expected text is empty.
        QVERIFY(!value.isNull());
        QCOMPARE(value.toString(), stored);
    }

    // Values written only when acceptable: a refused one leaves its column
    // without a value (after its message, if it has one) and the record is saved.
    void valuesWrittenOnlyWhenAcceptable_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("written");
        const QString reason = "备注为空或太长(100个汉字以内)";
        // The leave reason is written at 99 Chinese characters. At 100, or when empty, it is
        // refused with a message, yet the record is still added.
        QTest::newRow("leave reason 99 Chinese")
            << int(Leave) << "Memo1" << chinese(99) << "Leave_Explain" << QStringList{"添加成功"}
            << true;
        QTest::newRow("leave reason 100 Chinese")
            << int(Leave) << "Memo1" << chinese(100) << "Leave_Explain"
            << QStringList{reason, "添加成功"} << false;
        QTest::newRow("leave without reason")
            << int(Leave) << "Memo1"
            << ""
            << "Leave_Explain" << QStringList{reason, "添加成功"} << false;
        // Award reasons are written at 24 Chinese characters and refused, with a message, at 25.
        QTest::newRow("award reason 24 Chinese")
            << int(Award) << "Edit4" << chinese(24) << "AP_StartExplain" << QStringList{"添加成功"}
            << true;
        QTest::newRow("award reason 25 Chinese")
            << int(Award) << "Edit4" << chinese(25) << "AP_StartExplain"
            << QStringList{"因为\"奖惩原因\"为空或超过25个汉字，此资料将不保存", "添加成功"}
            << false;
        QTest::newRow("lifting reason 25 Chinese")
            << int(Award) << "Edit5" << chinese(25) << "AP_StopExplain"
            << QStringList{"因为\"解除原因\"为空或超过25个汉字，此资料将不保存", "添加成功"}
            << false;
        // MoveTo refuses silently: a 9-digit pay is written, a 10-digit pay is not, and the reason
        // has the 24/25 limit.
        QTest::newRow("pay of 9 digits") << int(MoveTo) << "Edit2"
                                         << "123456789"
                                         << "MT_OldPay" << QStringList() << true;
        QTest::newRow("pay of 10 digits") << int(MoveTo) << "Edit3"
                                          << "1234567890"
                                          << "MT_NewPay" << QStringList() << false;
        QTest::newRow("move reason 24 Chinese")
            << int(MoveTo) << "Edit4" << chinese(24) << "MT_Explain" << QStringList() << true;
        QTest::newRow("move reason 25 Chinese")
            << int(MoveTo) << "Edit4" << chinese(25) << "MT_Explain" << QStringList() << false;
    }
    void valuesWrittenOnlyWhenAcceptable() {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(QStringList, log);
        QFETCH(bool, written);
        const Kind k = Kind(kind);
        Fixture f;
        auto w = open(k, f.db(), Zhang);
        fillValid(k, *w, "甲");
        setBox(*w, box, text);
        w->saveButton->click();
        QCOMPARE(f.prompts.log, log);
        // The record is stored in every row, refused value or not.
        QCOMPARE(f.count(*traits(k).table), 1);
        const QVariant value = f.value(k, f.lastKey(k), column);
        // A refused value leaves its column NULL, while a written one matches the typed text.
        QCOMPARE(value.isNull(), !written);
        if (written)
            QCOMPARE(value.toString(), text);
    }

    // On an update, a value refused keeps the one its column holds.
    void updateKeepsARefusedValue_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("log");
        // The expected messages are the same ones an insert shows for these kinds, ending with
        // 添加成功 in the first two rows.
        QTest::newRow("leave reason")
            << int(Leave) << "Memo1"
            << "Leave_Explain" << QStringList{"备注为空或太长(100个汉字以内)", "添加成功"};
        QTest::newRow("lifting reason")
            << int(Award) << "Edit5"
            << "AP_StopExplain"
            << QStringList{"因为\"解除原因\"为空或超过25个汉字，此资料将不保存", "添加成功"};
        QTest::newRow("new pay") << int(MoveTo) << "Edit3"
                                 << "MT_NewPay" << QStringList();
    }
    void updateKeepsARefusedValue() {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QStringList, log);
        const Kind k = Kind(kind);
        Fixture f;
        const qint64 key = f.seed(k, Zhang.id, "甲");
        const QString before = f.value(k, key, column).toString();
        // The seeded record must already hold a value in the column, or keeping it would prove
        // nothing.
        QVERIFY(!before.isEmpty());
        auto w = open(k, f.db(), Zhang);
        // Zhang has one record, and edit loads it into the inputs.
        w->editButton->click();
        // The box under test must first show the stored value.
        QCOMPARE(hf::textOf(w->findChild<QWidget*>(box)), before);
        // The box is emptied so its value is refused, and the marker is changed. The update must
        // then rewrite the marker but keep the column's old value.
        setBox(*w, box, "");
        setBox(*w, traits(k).markerBox, "甲改");
        w->saveButton->click();
        QCOMPARE(f.prompts.log, log);
        QCOMPARE(f.value(k, key, column).toString(), before);
        QCOMPARE(f.value(k, key, traits(k).markerColumn).toString(), QStringLiteral("甲改"));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with each *_data slot
// feeding rows to the test of the same name.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
