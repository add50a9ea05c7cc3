// Renumbering and initialisation: the store's work on a small company, failures
// injected midway, and the main window's commands with their questions and messages.
#include "MainWindowFixture.h"
#include "ScriptedProgress.h"

#include "store/EmployeeListModel.h"
#include "store/Initialisation.h"
#include "store/Renumbering.h"
#include "store/Schema.h"
#include "store/Tables.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

Q_DECLARE_METATYPE(store::RenumberStep)

namespace {

using store::tables::employeeRecordTables;

// Every row of every table, in table order: two dumps are equal when nothing changed.
QStringList dump(store::Database& db) {
    // Each table is read sorted by tableOrder(table), so two dumps of unchanged data compare equal
    // whatever order the engine returns rows in.
    QStringList rows;
    for (const QString& table : store::schema::tableNames()) {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, tableOrder(table)));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                // The server's explicit row number is not part of a row's content,
                // as SQLite's is not (SELECT * leaves it out there).
                if (q.record().fieldName(i) != store::tables::implicitKey())
                    values << q.value(i).toString();
            // A row becomes "table:v1|v2|…". toString() turns a null into an empty string, so the
            // dump cannot tell a null from empty text.
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Employees by number, each with one record in every table of records. A record's
// first text column holds the name of the employee it belongs to, so that it can be
// checked against its owner afterwards.
struct Records {
    // The column of a records table that names the owner.
    static QString ownerColumn(const store::Table& t) { return t.columns[2].name; }

    // EndEmployee_id starts at 99 so that a test can see whether renumbering rewrote the counter:
    // it stays 99 when nothing moved.
    static void setWidth(store::Database& db, int width) {
        db.exec("UPDATE systemSet SET Employee_number = ?, EndEmployee_id = 99", {width});
    }
    static void addEmployee(store::Database& db, const QString& id, const QString& name,
                            const QString& sex = "男") {
        // The employee row and one row in each records table share the number, and the owner
        // column holds the name that strayRecords later matches against.
        db.exec("INSERT INTO employee (employee_id, employee_name, employee_sex) VALUES (?, ?, ?)",
                {id, name, sex});
        for (const store::Table* t : employeeRecordTables())
            db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                        .arg(t->name, t->employeeColumn, ownerColumn(*t)),
                    {id, name});
    }
    // "number name" per employee, in table order.
    static QStringList employees(store::Database& db) {
        QStringList r;
        // Ordering by rowid gives insertion order, which is also the order renumbering hands out
        // new numbers in the data rows below.
        QSqlQuery q = db.exec("SELECT employee_id, employee_name FROM employee ORDER BY rowid");
        while (q.next())
            r << q.value(0).toString() + ' ' + q.value(1).toString();
        return r;
    }
    // "table number name" of every record whose number is not its owner's.
    static QStringList strayRecords(store::Database& db) {
        // The map is keyed by name, so the names in each test must be unique.
        QHash<QString, QString> numberOf;
        QSqlQuery e = db.exec("SELECT employee_name, employee_id FROM employee");
        while (e.next())
            numberOf.insert(e.value(0).toString(), e.value(1).toString());
        QStringList stray;
        for (const store::Table* t : employeeRecordTables()) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                                      .arg(t->employeeColumn, ownerColumn(*t), t->name));
            while (q.next()) {
                const QString owner = q.value(1).toString();
                // An owner name that matches no employee expects "orphan", which no number equals,
                // so such a record is reported unless it is the deliberate 无主 one.
                const QString expected = numberOf.value(owner, QStringLiteral("orphan"));
                if (q.value(0).toString() != expected && owner != QStringLiteral("无主"))
                    stray << t->name + ' ' + q.value(0).toString() + ' ' + owner;
            }
        }
        return stray;
    }
    static QStringList map(store::Database& db) {
        QStringList r;
        // Rows come out as "new<old" in insertion order.
        QSqlQuery q = db.exec("SELECT NewEmployeeID, OldEmployeeID FROM NewOldSerialNumber "
                              "ORDER BY rowid");
        while (q.next())
            r << q.value(0).toString() + '<' + q.value(1).toString();
        return r;
    }
};

// The main window on a company numbered with gaps: 0000001, 0000003 (a woman) and
// 0000004, width 7.
struct GappedCompany : MainWindowFixture {
    // The rows go in before start(), so the window shows them from its first listing.
    GappedCompany() {
        Records::setWidth(t.db(), 7);
        Records::addEmployee(t.db(), "0000001", "张三");
        Records::addEmployee(t.db(), "0000003", "李四", "女");
        Records::addEmployee(t.db(), "0000004", "王五");
    }
    // This reads "number name" for each row the main list currently displays, so it reflects any
    // active filter.
    QStringList listed() const {
        QStringList r;
        for (int i = 0; i < mainList(*w)->rowCount(); ++i)
            r << mainList(*w)->text(i, "employee_id") + ' ' +
                     mainList(*w)->text(i, "employee_name");
        return r;
    }
};

// The leading space is part of the text; the prompt log is compared exactly.
const QString kRenumberQuestion =
    QStringLiteral(" 您确实要如此操作吗？此操作将重新分配所有职工编号");
const QString kInitQuestion =
    QStringLiteral("初始化将删除所有职工、部门和历史记录，只保留用户。确定要继续吗？");

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    // ---- renumbering in the store ----

    void renumber_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("before"); // numbers in table order
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("map");
        QTest::addColumn<int>("counter"); // EndEmployee_id afterwards; it was 99
        // Gaps 1,3,4: 0000001 keeps its number, so only the two moved employees get map rows, and
        // the counter becomes 3, the number of employees.
        QTest::newRow("gaps 1,3,4") << 7 << QStringList{"0000001", "0000003", "0000004"}
                                    << QStringList{"0000001", "0000002", "0000003"}
                                    << QStringList{"0000002<0000003", "0000003<0000004"} << 3;
        // Already contiguous, so there are no map rows and the counter stays at 99.
        QTest::newRow("already 1..n")
            << 7 << QStringList{"0000001", "0000002", "0000003"}
            << QStringList{"0000001", "0000002", "0000003"} << QStringList{} << 99;
        // Swap 2,1: new numbers follow table order, not old numbers, so both employees change.
        QTest::newRow("swap 2,1") << 7 << QStringList{"0000002", "0000001"}
                                  << QStringList{"0000001", "0000002"}
                                  << QStringList{"0000001<0000002", "0000002<0000001"} << 2;
        QTest::newRow("chain 2,3,1")
            << 7 << QStringList{"0000002", "0000003", "0000001"}
            << QStringList{"0000001", "0000002", "0000003"}
            << QStringList{"0000001<0000002", "0000002<0000003", "0000003<0000001"} << 3;
        // The value stays the same but the text gets shorter, so every employee counts as changed
        // and has a map row.
        QTest::newRow("width 7 to 6")
            << 6 << QStringList{"0000001", "0000002"} << QStringList{"000001", "000002"}
            << QStringList{"000001<0000001", "000002<0000002"} << 2;
        QTest::newRow("no employees") << 6 << QStringList{} << QStringList{} << QStringList{} << 99;
        // Ten would need two digits, but only nine employees exist, and 1..9 fits a width of one.
        QTest::newRow("as many as width 1 holds")
            << 1 << QStringList{"2", "3", "4", "5", "6", "7", "8", "9", "10"}
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}
            << QStringList{"1<2", "2<3", "3<4", "4<5", "5<6", "6<7", "7<8", "8<9", "9<10"} << 9;
    }
    void renumber() {
        QFETCH(int, width);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, map);
        QFETCH(int, counter);
        TestDatabase t;
        store::Database& db = t.db();
        Records::setWidth(db, width);
        QStringList names;
        for (int i = 0; i < before.size(); ++i) {
            // These are unique names, as strayRecords requires.
            names << QStringLiteral("职工%1").arg(i);
            Records::addEmployee(db, before[i], names.last());
        }
        // A record of nobody keeps its number.
        db.exec("INSERT INTO Family (Family_EmployeeID, Family_Name) VALUES ('0000009', '无主')");
        // This row is absent from every expected map, even in the "already 1..n" row, so each run
        // replaces the old map contents.
        db.exec("INSERT INTO NewOldSerialNumber (NewEmployeeID, OldEmployeeID) VALUES ('x', "
                "'y')"); // from an earlier run

        const store::RenumberResult result = store::renumberEmployees(db);

        // The i-th inserted employee should now hold after[i]. For example, in "chain 2,3,1" 职工0
        // goes from 0000002 to 0000001.
        QStringList expected;
        for (int i = 0; i < after.size(); ++i)
            expected << after[i] + ' ' + names[i];
        QCOMPARE(Records::employees(db), expected);
        QCOMPARE(Records::strayRecords(db), QStringList{});
        QCOMPARE(
            db.scalar("SELECT Family_EmployeeID FROM Family WHERE Family_Name = '无主'").toString(),
            QStringLiteral("0000009"));
        QCOMPARE(Records::map(db), map);
        QCOMPARE(db.scalar("SELECT EndEmployee_id FROM systemSet").toInt(), counter);
        // The reported count equals the number of map rows, and Unchanged is expected exactly when
        // there are none.
        QCOMPARE(result.changed, int(map.size()));
        QCOMPARE(int(result.outcome),
                 int(map.isEmpty() ? store::RenumberResult::Outcome::Unchanged
                                   : store::RenumberResult::Outcome::Renumbered));
        // No temporary table is left behind (the server's session keeps the one where a
        // transaction gathers its changes of the kept counts, emptied at every commit).
        QCOMPARE(db.scalar(db.engine() == store::Engine::PostgreSQL
                               ? "SELECT count(*) FROM pg_class "
                                 "WHERE relnamespace = pg_my_temp_schema() "
                                 "AND relname <> 'qinghe_kept_pending'"
                               : "SELECT count(*) FROM temp.sqlite_master")
                     .toInt(),
                 0);
    }

    // A failure anywhere leaves every row as it was, the map of an earlier run included.
    void renumberFailureChangesNothing_data() {
        // The trigger text is appended to "CREATE TRIGGER fail". step and table are what the
        // RenumberError must report, and table is empty for steps outside the records tables.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<store::RenumberStep>("step");
        QTest::addColumn<QString>("table");
        // Only the update that assigns 0000003 fails, so other employee rows may already have been
        // updated when it aborts.
        QTest::newRow("employees") << "BEFORE UPDATE ON employee WHEN NEW.employee_id = '0000003'"
                                   << store::RenumberStep::Employees << "";
        QTest::newRow("moves, midway")
            << "BEFORE UPDATE ON MoveTo" << store::RenumberStep::Records << "MoveTo";
        QTest::newRow("resignations, last")
            << "BEFORE UPDATE ON Abdicate" << store::RenumberStep::Records << "Abdicate";
        QTest::newRow("map") << "BEFORE INSERT ON NewOldSerialNumber" << store::RenumberStep::Map
                             << "";
        QTest::newRow("counter") << "BEFORE UPDATE ON systemSet" << store::RenumberStep::Counter
                                 << "";
    }
    void renumberFailureChangesNothing() {
        QFETCH(QString, trigger);
        QFETCH(store::RenumberStep, step);
        QFETCH(QString, table);
        TestDatabase t;
        store::Database& db = t.db();
        Records::setWidth(db, 7);
        // These are inserted out of order. Names equal old numbers, and the last inserted
        // (0000001) must end as 0000004, as checked below.
        for (const char* id : {"0000002", "0000004", "0000005", "0000001"})
            Records::addEmployee(db, id, QString::fromLatin1(id));
        db.exec("INSERT INTO NewOldSerialNumber (NewEmployeeID, OldEmployeeID) VALUES ('x', 'y')");
        injectFailure(db, "CREATE TRIGGER fail " + trigger +
                              " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        // The snapshot is taken after the stale map row and the trigger are in place, so a
        // rollback must restore both.
        const QStringList before = dump(db);

        try {
            store::renumberEmployees(db);
            QFAIL("renumbering went through");
        } catch (const store::RenumberError& e) {
            QCOMPARE(int(e.step()), int(step));
            QCOMPARE(e.table(), table);
            QVERIFY2(e.text().contains("injected"), qPrintable(e.text()));
        }
        QCOMPARE(dump(db), before);
        // The same connection can renumber once the cause is gone.
        removeFailure(db, "fail");
        // The same database handle is reused after the failure, so any open transaction must have
        // been ended.
        store::renumberEmployees(db);
        QCOMPARE(Records::strayRecords(db), QStringList{});
        QCOMPARE(Records::employees(db).last(), QStringLiteral("0000004 0000001"));
    }

    void renumberWidthTooSmallChangesNothing() {
        TestDatabase t;
        store::Database& db = t.db();
        Records::setWidth(db, 1);
        // The numbers are 02, 04 … 20: ten employees, while width 1 holds at most nine numbers.
        for (int i = 1; i <= 10; ++i)
            Records::addEmployee(db, QStringLiteral("%1").arg(i * 2, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("职工%1").arg(i));
        const QStringList before = dump(db);
        // The outcome is reported rather than thrown, and the dump below shows no row was touched.
        QCOMPARE(int(store::renumberEmployees(db).outcome),
                 int(store::RenumberResult::Outcome::WidthTooSmall));
        QCOMPARE(dump(db), before);
    }

    // ---- renumbering from the main window ----

    void renumberCommandKeepsTheListFilter() {
        GappedCompany f;
        QVERIFY(f.start());
        // The women-only filter shows just 李四 before the command runs.
        f.w->action("AllWomen")->trigger();
        QCOMPARE(f.listed(), QStringList{"0000003 李四"});
        // Prompts from starting up and filtering are cleared, so only the command's own exchange
        // is compared.
        f.prompts.clear();

        f.prompts.confirmAnswers << true;
        f.w->action("RepairNumber")->trigger();
        QCOMPARE(f.prompts.confirmTexts, QStringList{kRenumberQuestion});
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY2(QRegularExpression("^修复完成，此操作耗时：\\d+ 毫秒！$")
                     .match(f.prompts.messages().first())
                     .hasMatch(),
                 qPrintable(f.prompts.messages().first()));
        // The filter survives the refresh, and 李四 now has the gap-closing number 0000002.
        QCOMPARE(f.listed(), QStringList{"0000002 李四"});
        QCOMPARE(Records::strayRecords(f.w->db()), QStringList{});
    }

    void renumberCommandDeclinedOrFailing_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("setup"); // SQL run before the command
        QTest::addColumn<QStringList>("log");
        // The log records "confirm: " plus the question, "<beep>" for a beep, and each message
        // text in order.
        QTest::newRow("No") << false << "" << QStringList{"confirm: " + kRenumberQuestion};
        // A failing records table gives its own message first and then the general failure
        // message.
        QTest::newRow("moves fail")
            << true
            << "CREATE TRIGGER fail BEFORE UPDATE ON MoveTo BEGIN SELECT RAISE(ABORT, 'x'); END"
            << QStringList{"confirm: " + kRenumberQuestion, "<beep>", "修复调动表失败",
                           "修复职工编号失败"};
        QTest::newRow("settings row missing")
            << true << "DELETE FROM systemSet"
            << QStringList{"confirm: " + kRenumberQuestion, "<beep>",
                           "打开系统设置表失败，请检查数据库是否存在", "修复职工编号失败"};
        // Width 0 gives only the parameter message, with no general failure message after it.
        QTest::newRow("width too small") << true << "UPDATE systemSet SET Employee_number = 0"
                                         << QStringList{"confirm: " + kRenumberQuestion, "<beep>",
                                                        "传入的参数有误，不能生成新编号"};
    }
    void renumberCommandDeclinedOrFailing() {
        QFETCH(bool, answer);
        QFETCH(QString, setup);
        QFETCH(QStringList, log);
        GappedCompany f;
        QVERIFY(f.start());
        // Trigger text goes through injectFailure and any other setup is run as plain SQL; an
        // empty setup does nothing.
        if (setup.startsWith("CREATE TRIGGER"))
            injectFailure(f.w->db(), setup);
        else if (!setup.isEmpty())
            f.w->db().exec(setup);
        const QStringList before = dump(f.w->db());
        f.prompts.clear();
        f.prompts.confirmAnswers << answer;
        f.w->action("RepairNumber")->trigger();
        QCOMPARE(f.prompts.log, log);
        QCOMPARE(dump(f.w->db()), before);
        // The list still shows the old numbers, since the window did not refresh onto changed
        // data.
        QCOMPARE(f.listed(), (QStringList{"0000001 张三", "0000003 李四", "0000004 王五"}));
    }

    // Stopped in the progress dialog midway: everything rolled back, nothing said.
    void renumberStoppedChangesNothing() {
        GappedCompany f;
        QVERIFY(f.start());
        const QStringList before = dump(f.w->db());
        f.prompts.clear();
        ScriptedProgress progress;
        // stopAfter counts statements reported to the progress run, not employees.
        progress.stopAfter = 5; // statements: records of some tables already moved
        f.prompts.confirmAnswers << true;
        f.w->action("RepairNumber")->trigger();
        // After the stop, nothing is logged beyond the confirmation.
        QCOMPARE(f.prompts.log, QStringList{"confirm: " + kRenumberQuestion});
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].text, QStringLiteral("正在重新计算编号"));
        QCOMPARE(progress.runs[0].done, 5);
        // The total is above 5, so the stop came partway through, and ended shows the dialog was
        // closed.
        QVERIFY(progress.runs[0].total > 5);
        QVERIFY(progress.runs[0].ended);
        QCOMPARE(dump(f.w->db()), before);
    }

    // ---- initialisation ----

    void initialiseEmptiesAllButUsers() {
        GappedCompany f;
        // addDept returns the new department's id, which serves as the parent of the second
        // department so that a nested tree exists to be emptied.
        const int sales = f.addDept("销售部", true);
        f.addDept("华东区", false, sales);
        // Rows in several other tables and a second user show which data initialisation removes
        // and which it keeps.
        f.t.db().exec("INSERT INTO PrepSet (set_id, set_name) VALUES (1, '工程师')");
        f.t.db().exec(
            "INSERT INTO NewOldSerialNumber (NewEmployeeID, OldEmployeeID) VALUES ('1', '2')");
        f.t.db().exec("INSERT INTO TabUser (User_Name, User_PassWord, user_leave) "
                      "VALUES ('clerk', 'hash', '0')");
        // The names are set to 本厂 so the dump can show them reset to defaults while the window
        // title, checked last, keeps the old name.
        f.t.db().exec("UPDATE systemSet SET systemname = '本厂', CorpName = '本厂', "
                      "show_outemployee = 1");
        QVERIFY(f.start());
        // The user rows are captured after start(), so any rows the fixture adds are included.
        const QStringList users = [&] {
            QStringList r;
            for (const QString& row : dump(f.w->db()))
                if (row.startsWith("TabUser:"))
                    r << row;
            return r;
        }();
        f.prompts.confirmAnswers << true;
        f.w->action("Initialize")->trigger();

        QCOMPARE(f.prompts.log, (QStringList{"confirm: " + kInitQuestion, "初始化成功！"}));
        QStringList left;
        for (const QString& row : dump(f.w->db()))
            if (!row.startsWith("TabUser:"))
                left << row;
        // The last value is the reminder days, kept as set.
        QCOMPARE(left, QStringList{"systemSet:青禾人事档案系统|某某单位|6|0|1|0|0|7"});
        // There are two user rows: clerk and the one already present, and each must survive
        // unchanged.
        QCOMPARE(users.size(), 2);
        for (const QString& user : users)
            QVERIFY2(dump(f.w->db()).contains(user), qPrintable(user));
        // Showing ran again; the caption keeps the old name until the next start.
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItemCount(), 1);
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItem(0)->text(0),
                 QStringLiteral("某某单位"));
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItem(0)->childCount(), 0);
        QCOMPARE(mainList(*f.w)->rowCount(), 0);
        QCOMPARE(part<QLabel>(*f.w, "Label2")->text(), QStringLiteral("本单位现总共有　0　位职工"));
        QCOMPARE(part<QLabel>(*f.w, "StatusPanel4")->text(), QStringLiteral("当前公司： 某某单位"));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("本厂"));
    }

    void initialiseDeclinedOrFailing_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("No") << false << "" << QStringList{"confirm: " + kInitQuestion};
        // WorkStoy is the last table deleted, so every earlier delete has already run and must be
        // rolled back.
        QTest::newRow("last table fails")
            << true
            << "CREATE TRIGGER fail BEFORE DELETE ON WorkStoy BEGIN SELECT RAISE(ABORT, 'x'); END"
            << QStringList{"confirm: " + kInitQuestion, "<beep>", "初始化失败！"};
        // The settings row is missing, so after the failure the refresh cannot build the tree and
        // reports an error as well.
        QTest::newRow("settings row missing")
            << true << "DELETE FROM systemSet"
            << QStringList{"confirm: " + kInitQuestion, "<beep>", "初始化失败！",
                           "error: 系统设置表中没有记录"}; // the tree cannot be built then
    }
    void initialiseDeclinedOrFailing() {
        QFETCH(bool, answer);
        QFETCH(QString, setup);
        QFETCH(QStringList, log);
        GappedCompany f;
        f.addDept("销售部", true);
        QVERIFY(f.start());
        if (setup.startsWith("CREATE TRIGGER"))
            injectFailure(f.w->db(), setup);
        else if (!setup.isEmpty())
            f.w->db().exec(setup);
        const QStringList before = dump(f.w->db());
        f.prompts.clear();
        f.prompts.confirmAnswers << answer;
        f.w->action("Initialize")->trigger();
        QCOMPARE(f.prompts.log, log);
        QCOMPARE(dump(f.w->db()), before);
        // The three employees are still listed, since nothing was deleted.
        QCOMPARE(mainList(*f.w)->rowCount(), 3);
    }
};

// QTEST_MAIN is used because the main window needs a widget application.
QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
