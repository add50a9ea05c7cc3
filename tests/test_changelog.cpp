// The change log: the rows each kind of change writes in its own transaction, the
// hash chain and its verification, removal of old rows, upgrade, restore, and the
// log window with its filters.
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedProgress.h"

#include "EmployeeFormFill.h"

#include "common/Clock.h"
#include "common/TextRules.h"
#include "store/ChangeLog.h"
#include "store/DatabaseFile.h"
#include "store/DeptStore.h"
#include "store/Dialect.h"
#include "store/EmployeeFieldWrite.h"
#include "store/EmployeeRemoval.h"
#include "store/EmployeeStore.h"
#include "store/HistoryStore.h"
#include "store/Initialisation.h"
#include "store/PrepSetStore.h"
#include "store/RecordListModel.h"
#include "store/Renumbering.h"
#include "store/SystemSettings.h"
#include "store/Tables.h"
#include "store/UserStore.h"
#include "users/UChangeLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace store;

namespace {

// Runs each kind of store change against a temporary database and checks the change-log rows it
// appends. Other tests force every log insert to fail, to show the change is rolled back with it.
// The hash chain is checked against edits, removed rows, purges, upgrades of files without a log,
// and restores. The log window's filters, verification, export and purge are driven through its
// widgets. init fixes the clock at kNow and the user to admin, so every row written without its
// own setting has a known log_time and log_user. The helpers read rows back as joined strings and
// seed a few records that carry no log rows of their own.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 30, 15));

// Every log row after the first `after`, as "action|table|employee|field|old|new".
QStringList logRows(const Database& db, qint64 after = 0) {
    QStringList rows;
    // Rows come back in write order by log_id, and the six columns are joined with '|'. A missing
    // field therefore shows as adjacent bars: a whole-employee delete reads
    // "删除|employee|000001|||".
    QSqlQuery q = db.exec("SELECT log_action, log_table, log_employee, log_field, log_old, "
                          "log_new FROM ChangeLog WHERE log_id > ? ORDER BY log_id",
                          {after});
    while (nextRow(q)) {
        QStringList parts;
        for (int i = 0; i < 6; ++i)
            parts << q.value(i).toString();
        rows << parts.join('|');
    }
    return rows;
}

qint64 lastLogId(const Database& db) {
    // coalesce turns the empty-table max into 0. A value taken just before a change, passed to
    // logRows, then yields exactly the rows that change wrote.
    return db.scalar("SELECT coalesce(max(log_id), 0) FROM ChangeLog").toLongLong();
}

QString lastDetail(const Database& db) {
    // Only the row with the highest log_id is read, which is the last row written by the change
    // under test.
    return db.scalar("SELECT log_detail FROM ChangeLog ORDER BY log_id DESC LIMIT 1").toString();
}

// The id's numeric value is passed to insertNumbered as the number: "000003" becomes 3. The
// boolean is passed as it stands.
void addEmployee(Database& db, const QString& id, const QString& name,
                 const QString& dept = "总部") {
    EmployeeRecord r;
    r.set("employee_id", id);
    r.set("employee_name", name);
    r.set("employee_firstdept", dept);
    EmployeeStore(db).insertNumbered(r, false, id.toLongLong());
}

// Some employees and records to change, without log rows of their own.
void seed(Database& db) {
    addEmployee(db, "000001", "张三");
    addEmployee(db, "000002", "李四");
    // Each history table starts with one row here. In a fresh database that row gets id 1, which
    // the history edit and delete rows below address directly.
    HistoryStore(db, tables::family())
        .insert({{"Family_EmployeeID", "000001"}, {"Family_Name", "张父"}});
    HistoryStore(db, tables::leave())
        .insert({{"Leave_EmployeeID", "000001"}, {"Leave_Type", "病假"}});
    HistoryStore(db, tables::moveTo())
        .insert({{"MT_EmployeeID", "000002"}, {"MT_Explain", "调岗"}});
    // The head department's returned id becomes the parent of 财务部. The data rows later rename id 2
    // and delete id 1 together with its one child.
    const int head = DeptStore(db).InsertDept(0, true, "总部");
    DeptStore(db).InsertDept(head, false, "财务部");
    PrepSetStore(db).add(PrepSetStore::Bank, "工商银行");
    UserStore(db).add("clerk", "secret-pass");
}

using Change = std::function<void(Database&)>;

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it; a slot
// ending in _data supplies rows for the slot of the same name.
class ChangeLogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // With the time and user fixed, every row a test writes without changing them carries
        // '2026-03-05 14:30:15' and 'admin', which everyKindOfChangeWritesItsRows checks.
        Clock::setFixed(kNow);
        changelog::setUser("admin");
    }
    // An empty QDateTime is passed so the time fixed by a test does not reach the next one.
    void cleanup() { Clock::setFixed({}); }

    // Each row pairs one change with the exact rows it must append. An empty detail means the last
    // row's summary is not compared.
    void everyKindOfChangeWritesItsRows_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("detail"); // the last row's summary, where it has one

        // Beside the three fields addEmployee sets, the expected rows include employee_phototype
        // with the text NULL as its new value.
        QTest::newRow("employee added")
            << Change([](Database& db) { addEmployee(db, "000003", "王五", "总部"); })
            << QStringList{"新增|employee|000003|employee_id||000003",
                           "新增|employee|000003|employee_name||王五",
                           "新增|employee|000003|employee_firstdept||总部",
                           "新增|employee|000003|employee_phototype||NULL"}
            << "";
        // Only changed fields get rows; a field that was NULL shows an empty old value, as with
        // employee_tel.
        QTest::newRow("employee edited")
            << Change([](Database& db) {
                   EmployeeRecord r = *EmployeeStore(db).load("000001");
                   r.set("employee_name", "张三丰");
                   r.set("employee_tel", "123");
                   EmployeeStore(db).update(r, PhotoWrite::Keep);
               })
            << QStringList{"修改|employee|000001|employee_name|张三|张三丰",
                           "修改|employee|000001|employee_tel||123"}
            << "";
        // Saving a record exactly as loaded must write no row at all.
        QTest::newRow("employee saved unchanged") << Change([](Database& db) {
            EmployeeStore(db).update(*EmployeeStore(db).load("000001"), PhotoWrite::Keep);
        }) << QStringList{} << "";
        QTest::newRow("grid edit of one field") << Change([](Database& db) {
            // The grid edit addresses the employee by rowid, so the rowid is looked up first; the
            // row still names the employee id.
            const qint64 row =
                db.scalar("SELECT rowid FROM employee WHERE employee_id = '000002'").toLongLong();
            writeEmployeeField(db, row, "employee_joindate", "2020-01-01");
        }) << QStringList{"修改|employee|000002|employee_joindate||2020-01-01"}
                                                << "";
        QTest::newRow("transfer") << Change([](Database& db) {
            // The first department stays 总部, so only the second department gets a row, under the
            // action 调动.
            EmployeeStore(db).setDepartments("000001", "总部", "财务部");
        }) << QStringList{"调动|employee|000001|employee_seconddept||财务部"}
                                  << "";
        // One row for the employee, with its records counted only in the detail: seed gave 000001
        // one Leave and one Family record, 2 in all.
        QTest::newRow("employee deleted with records")
            << Change([](Database& db) { deleteEmployeeWithRecords(db, "000001"); })
            << QStringList{"删除|employee|000001|||"}
            << "删除职工 张三（000001），连同记录 2 条："
               "Leave 1，Family 1";
        QTest::newRow("history added")
            << Change([](Database& db) {
                   HistoryStore(db, tables::cultivate())
                       .insert({{"Cultivate_EmployeeID", "000002"}, {"Cultivate_Mode", "脱产"}});
               })
            << QStringList{"新增|Cultivate|000002|Cultivate_EmployeeID||000002",
                           "新增|Cultivate|000002|Cultivate_Mode||脱产"}
            << "";
        QTest::newRow("history edited") << Change([](Database& db) {
            HistoryStore(db, tables::leave())
                .update(1, {{"Leave_Type", "事假"}, {"Leave_Explain", "家事"}});
        })
                                        << QStringList{"修改|Leave|000001|Leave_Type|病假|事假",
                                                       "修改|Leave|000001|Leave_Explain||家事"}
                                        << "";
        // A history delete writes one row per field, with the old value and an empty new value.
        QTest::newRow("history deleted")
            << Change([](Database& db) { HistoryStore(db, tables::moveTo()).remove(1); })
            << QStringList{"删除|MoveTo|000002|MT_EmployeeID|000002|",
                           "删除|MoveTo|000002|MT_Explain|调岗|"}
            << "";
        // Removing a whole table writes a single row with no field, and the count goes into the
        // detail.
        QTest::newRow("viewer deletes all")
            << Change([](Database& db) { HistoryStore(db, tables::family()).removeAll(); })
            << QStringList{"全部删除|Family||||"} << "删除全部记录 1 条";
        QTest::newRow("department added")
            << Change([](Database& db) { DeptStore(db).InsertDept(0, true, "销售部"); })
            << QStringList{"新增|dept||dept_name||销售部"} << "一级部门";
        QTest::newRow("department renamed")
            << Change([](Database& db) { DeptStore(db).ChangeDeptName(2, "会计部"); })
            << QStringList{"修改|dept||dept_name|财务部|会计部"} << "";
        // Deleting department 1 with true takes its child 财务部 along; the detail counts that one
        // child.
        QTest::newRow("department deleted with children")
            << Change([](Database& db) { DeptStore(db).DeleteDept(1, true); })
            << QStringList{"删除|dept||dept_name|总部|"} << "连同下级部门 1 个";
        QTest::newRow("user added")
            << Change([](Database& db) { UserStore(db).add("typist", "pw-typist"); })
            << QStringList{"新增|TabUser||User_Name||typist"} << "";
        // A rename that also sets a password writes the name row and a separate password row with
        // no values in it.
        QTest::newRow("user renamed with password")
            << Change([](Database& db) { UserStore(db).updateFirst("clerk", "clerk2", "pw-new"); })
            << QStringList{"修改|TabUser||User_Name|clerk|clerk2", "修改密码|TabUser||||"} << "";
        QTest::newRow("password set")
            << Change([](Database& db) { UserStore(db).setPassword("clerk", "pw-other"); })
            << QStringList{"修改密码|TabUser||||"} << "";
        QTest::newRow("user removed")
            << Change([](Database& db) { UserStore(db).removeAll("clerk"); })
            << QStringList{"删除|TabUser||User_Name|clerk|"} << "";
        QTest::newRow("settings") << Change([](Database& db) {
            // The old values in the expected rows are the defaults found in systemSet: 某某单位 and 0.
            SystemSettings s = SystemSettings::load(db);
            s.corpName = "青禾公司";
            s.showOutEmployee = true;
            s.save(db);
        })
                                  << QStringList{"修改|systemSet||CorpName|某某单位|青禾公司",
                                                 "修改|systemSet||show_outemployee|0|1"}
                                  << "";
        QTest::newRow("preset added")
            << Change([](Database& db) { PrepSetStore(db).add(PrepSetStore::School, "清华"); })
            << QStringList{"新增|PrepSet||set_name||清华"} << "";
        QTest::newRow("preset removed")
            << Change([](Database& db) { PrepSetStore(db).remove(PrepSetStore::Bank, "工商银行"); })
            << QStringList{"删除|PrepSet||set_name|工商银行|"} << "";
        QTest::newRow("presets cleared")
            << Change([](Database& db) { PrepSetStore(db).clear(PrepSetStore::Bank); })
            << QStringList{"全部删除|PrepSet||||"} << "删除全部 1 项";
        QTest::newRow("renumbering") << Change([](Database& db) {
            // The raw UPDATE writes no log row, and it leaves one of the two ids out of order.
            // Renumbering then changes one of two, as the detail says, and writes only its own
            // row.
            db.exec("UPDATE employee SET employee_id = '000009' WHERE employee_id = '000002'");
            renumberEmployees(db);
        }) << QStringList{"重新编号|employee||||"}
                                     << "重新编号：2 位职工中 1 位的编号改变，新旧编号对照见 "
                                        "NewOldSerialNumber";
        QTest::newRow("initialisation")
            << Change([](Database& db) { initialiseDatabase(db); }) << QStringList{"初始化|||||"}
            << "系统设置恢复默认，删除记录：employee 2，dept 2，"
               "PrepSet 1，NewOldSerialNumber 0，Leave 1，MoveTo 1，"
               "Family 1，WorkStoy 0，Abdicate 0，"
               "AwardAndPenalize 0，Cultivate 0";
    }

    void everyKindOfChangeWritesItsRows() {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);
        QFETCH(QString, detail);
        TestDatabase t;
        seed(t.db());
        // The id before the change marks where the change's own rows begin.
        const qint64 before = lastLogId(t.db());
        change(t.db());
        QCOMPARE(logRows(t.db(), before), expected);
        if (!detail.isEmpty())
            QCOMPARE(lastDetail(t.db()), detail);
        // Each row names the user and the time to the second; passwords never appear.
        QCOMPARE(t.db()
                     .scalar("SELECT count(*) FROM ChangeLog WHERE log_id > ? AND "
                             "(log_user <> 'admin' OR log_time <> '2026-03-05 14:30:15')",
                             {before})
                     .toInt(),
                 0);
        // No old value, new value or detail may hold text matching '%pw-%', which every password
        // in the data rows starts with. Neither may old or new values contain 'argon'.
        QCOMPARE(t.db()
                     .scalar("SELECT count(*) FROM ChangeLog WHERE log_old || log_new || "
                             "log_detail LIKE '%pw-%' OR log_old || log_new LIKE '%argon%'")
                     .toInt(),
                 0);
        // The chain must still verify after every kind of change.
        QCOMPARE(changelog::verify(t.db()).outcome, changelog::Verification::Outcome::Whole);
    }

    void failedLogWriteLeavesTheChangeUndone_data() {
        QTest::addColumn<Change>("change");
        // The probe reads a value the change would alter, so comparing it before and after shows
        // whether the change stayed.
        QTest::addColumn<QString>("probe"); // a value that must be unchanged afterwards
        QTest::newRow("employee edit") << Change([](Database& db) {
            EmployeeRecord r = *EmployeeStore(db).load("000001");
            r.set("employee_name", "改名");
            EmployeeStore(db).update(r, PhotoWrite::Keep);
        }) << "SELECT employee_name FROM employee WHERE employee_id = '000001'";
        QTest::newRow("employee add")
            << Change([](Database& db) { addEmployee(db, "000007", "新人"); })
            << "SELECT count(*) || '/' || (SELECT EndEmployee_id FROM systemSet) FROM employee";
        QTest::newRow("history delete")
            << Change([](Database& db) { HistoryStore(db, tables::leave()).remove(1); })
            << "SELECT count(*) FROM Leave";
        QTest::newRow("employee delete")
            << Change([](Database& db) { deleteEmployeeWithRecords(db, "000001"); })
            << "SELECT (SELECT count(*) FROM employee) || '/' || (SELECT count(*) FROM Family)";
        QTest::newRow("renumbering") << Change([](Database& db) {
            db.exec("UPDATE employee SET employee_id = '000009' WHERE employee_id = '000002'");
            renumberEmployees(db);
        }) << "SELECT min(employee_id) || '/' || max(employee_id) || '/' || count(*) FROM employee";
        QTest::newRow("settings") << Change([](Database& db) {
            SystemSettings s = SystemSettings::load(db);
            s.systemName = "新名";
            s.save(db);
        }) << "SELECT systemname FROM systemSet";
    }

    void failedLogWriteLeavesTheChangeUndone() {
        QFETCH(Change, change);
        QFETCH(QString, probe);
        TestDatabase t;
        seed(t.db());
        const QVariant was = t.db().scalar(probe);
        const QStringList logWas = logRows(t.db());
        // This trigger aborts every insert into ChangeLog, so the change's first log write raises
        // inside its transaction.
        injectFailure(t.db(), "CREATE TRIGGER refuse BEFORE INSERT ON ChangeLog "
                              "BEGIN SELECT RAISE(ABORT, 'log refused'); END");
        QVERIFY_THROWS_EXCEPTION(DbError, change(t.db()));
        // The raw UPDATE ran before renumberEmployees and is not undone with it, so it is reversed
        // here. The probe then compares only what renumbering itself did.
        if (QByteArray(QTest::currentDataTag()) == "renumbering")
            t.db().exec("UPDATE employee SET employee_id = '000002' WHERE employee_id = '000009'");
        QCOMPARE(t.db().scalar(probe), was);
        // No partial log rows may be left behind either.
        QCOMPARE(logRows(t.db()), logWas);
    }

    void failedLogWriteIsShownByTheWindow() {
        TestDatabase t;
        addDepts(t.db());
        ScriptedPrompts prompts;
        // The same trigger as above makes the add form's save fail at its first log write.
        injectFailure(t.db(), "CREATE TRIGGER refuse BEFORE INSERT ON ChangeLog "
                              "BEGIN SELECT RAISE(ABORT, 'log refused'); END");
        TForm_Employee add(t.db(), Mode::Add, "", "", {}, nullptr);
        add.show();
        fillValid(add);
        add.Button1->click();
        // The first prompt shown is the failure message about the last employee number, not a log
        // message.
        QCOMPARE(prompts.log.first(),
                 QString("更改系统表中的\"最后员工编号\"字段失败，请检查数据库是否存在"));
        // After the failure no employee exists, the last number is still 0 and the log is empty.
        QCOMPARE(employeeCount(t.db()), 0);
        QCOMPARE(lastNumber(t.db()), qint64(0));
        QCOMPARE(changelog::rowCount(t.db()), qint64(0));
    }

    // A save writes only what changes, yet leaves the row as a rewrite of every field
    // would: an empty text saved over NULL is stored (the log shows no change).
    void savesStoreEmptyTextOverNull() {
        TestDatabase t;
        Database& db = t.db();
        seed(db);
        const qint64 before = lastLogId(db);
        EmployeeRecord r = *EmployeeStore(db).load("000001");
        // Precondition: seed never set a telephone, so the column starts as NULL.
        QVERIFY(db.scalar("SELECT employee_tel IS NULL FROM employee WHERE employee_id = '000001'")
                    .toBool());
        r.set("employee_tel", "");
        r.set("employee_name", "张三丰");
        QVERIFY(EmployeeStore(db).update(r, PhotoWrite::Keep));
        // The empty text replaced NULL in the row, though the log shows no change for it.
        QCOMPARE(db.scalar("SELECT employee_tel IS NULL FROM employee WHERE employee_id = '000001'")
                     .toBool(),
                 false);

        QVERIFY(db.scalar("SELECT Leave_Explain IS NULL FROM Leave WHERE Leave_id = 1").toBool());
        // Leave_Type is given its current value 病假 and Leave_Explain goes from NULL to empty, so
        // neither gets a log row.
        QVERIFY(HistoryStore(db, tables::leave())
                    .update(1, {{"Leave_Type", "病假"}, {"Leave_Explain", ""}}));
        QCOMPARE(db.scalar("SELECT Leave_Explain IS NULL FROM Leave WHERE Leave_id = 1").toBool(),
                 false);
        // Of both saves only the real name change is logged.
        QCOMPARE(logRows(db, before),
                 QStringList{"修改|employee|000001|employee_name|张三|张三丰"});
        // Updating a history id that does not exist returns false.
        QVERIFY(!HistoryStore(db, tables::leave()).update(99, {{"Leave_Type", "病假"}}));
        QCOMPARE(changelog::verify(db).outcome, changelog::Verification::Outcome::Whole);
    }

    void valuesAreLoggedAsTheyWere() {
        TestDatabase t;
        seed(t.db());
        // Quotes, control characters, an emoji and bars are mixed in, and the loop grows the text
        // past 2000 characters. The value must come back from log_new unchanged.
        QString odd = QStringLiteral("引号\"'、换行\n\r\t、表情😀、空字节前|竖线|");
        while (odd.size() < 2000)
            odd += QStringLiteral("长文本😀\"\n");
        const qint64 before = lastLogId(t.db());
        HistoryStore(t.db(), tables::leave()).update(1, {{"Leave_Explain", odd}});
        // Only Leave_Explain changed, so exactly one row lies after before.
        QCOMPARE(t.db().scalar("SELECT log_new FROM ChangeLog WHERE log_id > ?", {before}),
                 QVariant(odd));
        QCOMPARE(changelog::verify(t.db()).outcome, changelog::Verification::Outcome::Whole);
        // A stray surrogate (no character on its own) does not break the chain.
        HistoryStore(t.db(), tables::leave())
            .update(1, {{"Leave_Explain", QString("坏") + QChar(0xD800) + QString("字")}});
        QCOMPARE(changelog::verify(t.db()).outcome, changelog::Verification::Outcome::Whole);
        // Field boundaries are part of the hash: moving text from one field to the
        // next gives another hash.
        const QByteArray zero(32, '\0');
        QVERIFY(changelog::rowHash(zero, 1, {"ab", "c"}) !=
                changelog::rowHash(zero, 1, {"a", "bc"}));
        // A trailing empty field and no field at all must also hash differently.
        QVERIFY(changelog::rowHash(zero, 1, {"a", ""}) != changelog::rowHash(zero, 1, {"a"}));
    }

    // Rows as files already hold them, their hashes computed apart from the program
    // (a value of several hash blocks among them): they must verify as they are, and
    // rows appended after them continue their chain.
    void rowsWrittenEarlierStillVerify() {
        TestDatabase t;
        Database& db = t.db();
        // Emptying the table first lets the inserted rows take ids 1 to 3, as their hashes
        // require.
        db.exec("DELETE FROM ChangeLog");
        const QStringList columns{"log_id",    "log_time", "log_user",     "log_action",
                                  "log_table", "log_key",  "log_employee", "log_field",
                                  "log_old",   "log_new",  "log_detail",   "log_hash"};
        // Each row lists values in the order of columns, ending with the hash stored for it.
        const QList<QVariantList> rows{
            {1, "2025-12-31 23:59:59", "admin", "新增", "employee", "7", "000007", "employee_name",
             "", "张三", "", "2cc8f0613419d75944be2dfc89a84ddd9a68fce0dd1cf107f8015f2b650b4dfe"},
            {2, "2026-01-02 08:00:00", "李文员", "修改", "Leave", "12", "000007", "Leave_Explain",
             "旧\n\"值\"", QStringLiteral("新😀") + QString(1500, QChar(0x957F)), "",
             "7711da48c33e670b3a9846540349e8c9644a26d2d55b6b3d78eeb72e2f0a7de7"},
            {3, "2026-01-02 08:00:01", "", "初始化", "", "", "", "", "", "", "清空 3 个数据表",
             "aea2389b6a9230544afea048aab7a7fbd0ccf54a2de00867724b7292ba182d2a"},
        };
        for (const QVariantList& row : rows)
            db.exec(QString("INSERT INTO ChangeLog (%1) VALUES (?%2)")
                        .arg(columns.join(", "), QString(", ?").repeated(columns.size() - 1)),
                    row);
        // The hash of row 1 depends on its id and the ten values from log_time through log_detail.
        // It must match the stored text exactly.
        QCOMPARE(changelog::rowHash(QByteArray(32, '\0'), 1,
                                    {"2025-12-31 23:59:59", "admin", "新增", "employee", "7",
                                     "000007", "employee_name", "", "张三", ""})
                     .toHex(),
                 QByteArray("2cc8f0613419d75944be2dfc89a84ddd9a68fce0dd1cf107f8015f2b650b4dfe"));
        changelog::Verification v = changelog::verify(db);
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Whole);
        QCOMPARE(v.rows, qint64(3));

        // A row added by the program after the inserted ones chains onto row 3, giving four whole
        // rows.
        PrepSetStore(db).add(PrepSetStore::School, "其后");
        v = changelog::verify(db);
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Whole);
        QCOMPARE(v.rows, qint64(4));
        // Changing one stored value breaks the chain at that row.
        db.exec("UPDATE ChangeLog SET log_new = log_new || '。' WHERE log_id = 2");
        v = changelog::verify(db);
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Broken);
        QCOMPARE(v.badId, qint64(2));
    }

    void verificationNamesTheFirstAlteredRow_data() {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<qint64>("badId");
        // seed leaves more than eight rows, all stamped at kNow, so each id named here exists.
        QTest::newRow("value changed")
            << "UPDATE ChangeLog SET log_new = '李四四' WHERE log_id = 4" << qint64(4);
        QTest::newRow("user changed")
            << "UPDATE ChangeLog SET log_user = 'x' WHERE log_id = 6" << qint64(6);
        // Even a change of letter case in the stored hash counts as an alteration.
        QTest::newRow("hash changed")
            << "UPDATE ChangeLog SET log_hash = upper(log_hash) WHERE log_id = 5" << qint64(5);
        // Deleting row 3 leaves row 4 pointing at a row that is gone, so row 4 is reported.
        QTest::newRow("row removed") << "DELETE FROM ChangeLog WHERE log_id = 3" << qint64(4);
        // With rows 1 and 2 gone, row 3 is reported, as it does not start the chain.
        QTest::newRow("first rows removed")
            << "DELETE FROM ChangeLog WHERE log_id < 3" << qint64(3);
    }

    void verificationNamesTheFirstAlteredRow() {
        QFETCH(QString, tamper);
        QFETCH(qint64, badId);
        TestDatabase t;
        seed(t.db());
        QVERIFY(lastLogId(t.db()) > 8);
        QCOMPARE(changelog::verify(t.db()).outcome, changelog::Verification::Outcome::Whole);
        t.db().exec(tamper);
        const changelog::Verification v = changelog::verify(t.db());
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Broken);
        QCOMPARE(v.badId, badId);
        // Every seed row was stamped at kNow, so the reported time is that instant.
        QCOMPARE(v.badTime, QString("2026-03-05 14:30:15"));
        // The message text must name the row number.
        QVERIFY(changelog::verificationText(v).contains(QString("第 %1 条").arg(badId)));
    }

    void administratorRemovesOldRowsAndTheChainStillVerifies() {
        TestDatabase t;
        Database& db = t.db();
        // Six rows are written, two on the 10th of each month from January to March.
        for (int month = 1; month <= 3; ++month) {
            Clock::setFixed(QDateTime(QDate(2026, month, 10), QTime(9, 0)));
            PrepSetStore(db).add(PrepSetStore::School, QString("学校%1").arg(month));
            PrepSetStore(db).add(PrepSetStore::Bank, QString("银行%1").arg(month));
        }
        Clock::setFixed(kNow);

        changelog::setUser("clerk");
        // A user other than admin may not purge; the call throws and all six rows remain.
        QVERIFY_THROWS_EXCEPTION(DbError, changelog::purgeBefore(db, QDate(2026, 3, 1)));
        QCOMPARE(changelog::rowCount(db), qint64(6));

        changelog::setUser("admin");
        // Before February 1 only January's two rows go; before January 1 none go.
        QCOMPARE(changelog::purgeBefore(db, QDate(2026, 2, 1)), qint64(2));
        QCOMPARE(changelog::purgeBefore(db, QDate(2026, 1, 1)), qint64(0));
        // A purge that removes nothing leaves no row of its own, or five rows would remain at 453.
        // Each removing purge writes a row at kNow, which later falls outside the March 1 cutoff.
        QCOMPARE(changelog::purgeBefore(db, QDate(2026, 3, 1)), qint64(2));
        QCOMPARE(logRows(db).size(), 4); // two of March and the two removals
        QCOMPARE(lastDetail(db), QString("清除 2026-03-01 以前的日志 2 条"));
        // A row added after the purges must chain onto the remaining rows: four left plus this
        // one.
        PrepSetStore(db).add(PrepSetStore::School, "其后");
        changelog::Verification v = changelog::verify(db);
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Whole);
        QCOMPARE(v.rows, qint64(5));

        // Everything removed: the removal's own row starts the chain.
        QCOMPARE(changelog::purgeBefore(db, QDate(2027, 1, 1)), qint64(5));
        const QStringList left = logRows(db);
        QCOMPARE(left.size(), 1);
        QVERIFY(left[0].startsWith("清除日志|ChangeLog|||"));
        PrepSetStore(db).add(PrepSetStore::School, "再后");
        v = changelog::verify(db);
        QCOMPARE(v.outcome, changelog::Verification::Outcome::Whole);
        QCOMPARE(v.rows, qint64(2));
    }

    void oldDatabaseGetsTheLogOnFirstOpen() {
        TestDatabase t;
        addEmployee(t.db(), "000001", "张三");
        // Dropping the table makes the file look like one written before the log.
        t.db().exec("DROP TABLE ChangeLog");
        t.close();
        // The user is cleared, so the upgrade row is written without a test user.
        changelog::setUser({});
        // The first opening creates the log with one upgrade row, and the second must not add
        // another.
        for (int opening = 0; opening < 2; ++opening) {
            auto db = t.openAgain();
            QCOMPARE(logRows(*db), QStringList{"升级|ChangeLog||||"});
            QCOMPARE(changelog::verify(*db).outcome, changelog::Verification::Outcome::Whole);
        }
    }

    void openingTakesAnEarlierLogIntoItsFilterIndexes() {
        // A file from the version that indexed the log's every save in four indexes,
        // before rows could wait outside them.
        TestDatabase t;
        seed(t.db());
        Database& db = t.db();
        // The current index names and the log_pending column are removed, and the earlier index
        // names are created in their place.
        for (const char* index : {"ix_log_time", "ix_log_user", "ix_log_action"})
            db.exec(QString("DROP INDEX %1").arg(index));
        db.exec("ALTER TABLE ChangeLog DROP COLUMN log_pending");
        for (const char* column : {"time", "user", "action"})
            db.exec(QString("CREATE INDEX ix_changelog_%1 ON ChangeLog (log_%1)").arg(column));
        // The row count is kept to compare with verification after reopening.
        const qint64 rows = changelog::rowCount(db);
        t.close();
        auto opened = t.openAgain();
        QStringList indexes;
        QSqlQuery q = opened->exec(dialect::indexNamesQuery(opened->engine()));
        // Only index names starting with ix_ and containing log_ are kept, which covers both the
        // earlier and the current names.
        while (nextRow(q))
            if (q.value(0).toString().startsWith("ix_") && q.value(0).toString().contains("log_"))
                indexes << q.value(0).toString();
        indexes.sort();
        // The three earlier indexes are replaced by the current names, and ix_changelog_employee
        // stays.
        QCOMPARE(indexes, (QStringList{"ix_changelog_employee", "ix_log_action", "ix_log_time",
                                       "ix_log_user"}));
        // The earlier rows count as taken in; the window finds them.
        RecordListModel list(*opened, tables::changeLog());
        changelog::Filter filter;
        filter.action = changelog::Added;
        list.open(changelog::query(*opened, filter));
        // The window's query must find every 新增 row of the earlier file.
        QCOMPARE(
            list.rowCount(),
            opened->scalar("SELECT count(*) FROM ChangeLog WHERE log_action = '新增'").toInt());
        QVERIFY(list.rowCount() > 0);
        QCOMPARE(changelog::verify(*opened).rows, rows);
    }

    void filtersSearchIndexesAndFindEveryRow_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The where text counts the same rows in plain SQL, to compare with the model.
        QTest::addColumn<QString>("where"); // the same rows in plain SQL
        const QDate none;
        QTest::newRow("user") << "clerk"
                              << ""
                              << "" << none << none << "log_user = 'clerk'";
        QTest::newRow("employee") << ""
                                  << "000001"
                                  << "" << none << none << "log_employee = '000001'";
        QTest::newRow("action") << ""
                                << ""
                                << "修改" << none << none << "log_action = '修改'";
        QTest::newRow("one day") << ""
                                 << ""
                                 << "" << QDate(2026, 4, 1) << QDate(2026, 4, 1)
                                 << "log_time LIKE '2026-04-01%'";
        // The row stamped 23:50 by a computer whose clock is behind was written after
        // one of the next day.
        QTest::newRow("day after a clock behind")
            << ""
            << ""
            << "" << QDate(2026, 4, 2) << QDate(2026, 4, 2) << "log_time LIKE '2026-04-02%'";
        // A computer whose clock stood a year behind wrote a row among today's.
        QTest::newRow("a clock a year behind")
            << ""
            << ""
            << "" << QDate(2025, 4, 3) << QDate(2025, 4, 3) << "log_time LIKE '2025-04-03%'";
        QTest::newRow("from a day on")
            << ""
            << ""
            << "" << QDate(2026, 4, 2) << none << "log_time >= '2026-04-02'";
        QTest::newRow("up to a day")
            << ""
            << ""
            << "" << none << QDate(2026, 3, 5) << "log_time < '2026-03-06'";
        QTest::newRow("no row in the range")
            << ""
            << ""
            << "" << QDate(2027, 1, 1) << QDate(2027, 1, 31) << "1 = 0";
        QTest::newRow("user and day") << "clerk"
                                      << ""
                                      << "" << QDate(2026, 4, 1) << QDate(2026, 4, 1)
                                      << "log_user = 'clerk' AND log_time LIKE '2026-04-01%'";
    }

    void filtersSearchIndexesAndFindEveryRow() {
        QFETCH(QString, user);
        QFETCH(QString, employee);
        QFETCH(QString, action);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, where);
        TestDatabase t;
        Database& db = t.db();
        seed(db); // 2026-03-05, as admin
        // Enough rows that some were taken into the filter indexes and some still wait.
        // (One transaction, for speed: the saves' rows are numbered as if each had its own.)
        changelog::setUser("clerk");
        db.transaction([&] {
            // PendingRows updates, one second apart from 2026-04-01 08:00, all as clerk.
            for (int i = 0; i < int(changelog::PendingRows); ++i) {
                Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(8, 0)).addSecs(i));
                HistoryStore(db, tables::leave())
                    .update(1, {{"Leave_Type", QString("假%1").arg(i)}});
            }
        });
        // The 00:10 row on April 2 is written before the 23:50 row on April 1, so the row with the
        // earlier time has the higher id.
        Clock::setFixed(QDateTime(QDate(2026, 4, 2), QTime(0, 10)));
        PrepSetStore(db).add(PrepSetStore::Bank, "农业银行");
        changelog::setUser("admin");
        Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(23, 50)));
        PrepSetStore(db).add(PrepSetStore::Bank, "建设银行");
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(9, 0)));
        HistoryStore(db, tables::leave()).update(1, {{"Leave_Type", "年假"}});
        // The 2025 row is written between two rows of 2026-04-03.
        Clock::setFixed(QDateTime(QDate(2025, 4, 3), QTime(9, 5)));
        HistoryStore(db, tables::leave()).update(1, {{"Leave_Type", "婚假"}});
        Clock::setFixed(QDateTime(QDate(2026, 4, 3), QTime(9, 10)));
        HistoryStore(db, tables::leave()).update(1, {{"Leave_Type", "产假"}});
        const qint64 pending =
            db.scalar("SELECT count(*) FROM ChangeLog WHERE log_pending IS NOT NULL").toLongLong();
        // Some rows must still wait outside the indexes and some must be in them, so both paths
        // are tested.
        QVERIFY(pending > 0 && pending < changelog::PendingRows);

        // Aggregate order: from, to, user, employee, action.
        changelog::Filter filter{from, to, user, employee, action};
        const RecordQuery query = changelog::query(db, filter);
        RecordListModel list(db, tables::changeLog());
        list.open(query);
        const int expected =
            db.scalar(QString("SELECT count(*) FROM ChangeLog WHERE %1").arg(where)).toInt();
        QCOMPARE(list.rowCount(), expected);
        if (expected > 0)
            QCOMPARE(list.rowKey(0),
                     db.scalar(QString("SELECT max(log_id) FROM ChangeLog WHERE %1").arg(where))
                         .toLongLong());
        if (db.engine() == Engine::SQLite) {
            // Every filter reads through an index (or the row numbers), never the
            // whole table.
            const BuiltQuery built = buildQuery(tables::changeLog(), query, db.engine());
            // Column 3 of SQLite's EXPLAIN QUERY PLAN holds each step's detail text.
            QSqlQuery plan =
                db.exec("EXPLAIN QUERY PLAN " + built.select(tables::changeLog(), {"log_id"}),
                        built.params);
            QStringList steps;
            while (nextRow(plan))
                steps << plan.value(3).toString();
            // A SEARCH step means an index or the row ids were used; the steps are printed if the
            // check fails.
            QVERIFY2(steps.join(' ').contains("SEARCH ChangeLog"), qPrintable(steps.join('/')));
        }
    }

    void restoreCarriesTheLogAndAddsItsRow() {
        // The test runs only on SQLite; other engines skip it with this reason.
        SQLITE_ONLY("the file's backup and restore; a server is backed up with its own tools");
        TestDatabase t;
        seed(t.db());
        const QString backup = t.folder() + "/data/adjt.bak";
        QVERIFY(backupDatabase(t.db(), backup));
        const QStringList saved = logRows(t.db());
        // The employee added after the backup is lost by the restore, so the restore's detail
        // counts two employees.
        addEmployee(t.db(), "000003", "王五");
        t.close();
        QVERIFY(restoreDatabase(backup, t.path()));
        auto db = Database::open(t.path());
        const QStringList rows = logRows(*db);
        // The restored log must equal the saved rows, followed by exactly one restore row.
        QCOMPARE(rows.mid(0, saved.size()), saved);
        QCOMPARE(rows.mid(saved.size()), QStringList{"还原|||||"});
        QCOMPARE(lastDetail(*db), QString("从备份 adjt.bak 还原，职工 2 人"));
        QCOMPARE(changelog::verify(*db).outcome, changelog::Verification::Outcome::Whole);

        // A backup from before the log: restored, upgraded, then the restore's row.
        db->exec("DROP TABLE ChangeLog");
        QVERIFY(backupDatabase(*db, backup));
        // The open database is released before its file is replaced.
        db.reset();
        QVERIFY(restoreDatabase(backup, t.path()));
        db = Database::open(t.path());
        // Restoring that backup first creates the log with its upgrade row, then writes the
        // restore row.
        QCOMPARE(logRows(*db), (QStringList{"升级|ChangeLog||||", "还原|||||"}));
    }

    void logWindowFiltersVerifiesAndStops() {
        TestDatabase t;
        seed(t.db());
        changelog::setUser("clerk");
        Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
        // Exactly one row is written by clerk, at a later time than seed's rows.
        HistoryStore(t.db(), tables::leave()).update(1, {{"Leave_Type", "年假"}});
        const qint64 total = changelog::rowCount(t.db());
        ScriptedPrompts prompts;

        // Opened for employee 000001, the window lists only that employee's rows, newest first.
        TForm_ChangeLog w(t.db(), "000001");
        w.show();
        // Newest first, only the employee's rows.
        QCOMPARE(w.ADOQLog->text(0, "log_new"), QString("年假"));
        QCOMPARE(
            w.ADOQLog->rowCount(),
            t.db().scalar("SELECT count(*) FROM ChangeLog WHERE log_employee = '000001'").toInt());
        w.EditEmployee->clear();
        // With the employee cleared and the user set to clerk, only clerk's one row matches.
        w.CBUser->setEditText("clerk");
        w.BtnQuery->click();
        QCOMPARE(w.ADOQLog->rowCount(), 1);
        // Index 0 matches every user, as the count at 680 shows.
        w.CBUser->setCurrentIndex(0);
        w.CBAction->setCurrentText("新增");
        // March 5 holds every seed row, so all 新增 rows match.
        w.CBDate->setChecked(true);
        w.DateFrom->setDate(QDate(2026, 3, 5));
        w.DateTo->setDate(QDate(2026, 3, 5));
        w.BtnQuery->click();
        QCOMPARE(w.ADOQLog->rowCount(),
                 t.db().scalar("SELECT count(*) FROM ChangeLog WHERE log_action = '新增'").toInt());
        // clerk's April row is a 修改, so no 新增 row falls in this range.
        w.DateFrom->setDate(QDate(2026, 3, 6));
        w.DateTo->setDate(QDate(2026, 4, 30));
        w.BtnQuery->click();
        QCOMPARE(w.ADOQLog->rowCount(), 0);
        QCOMPARE(w.LabelCount->text(), QString("共 0 条"));
        // An ordinary user cannot remove rows.
        QVERIFY(!w.BtnPurge->isEnabled());

        // The success message gives the total row count.
        w.BtnVerify->click();
        QCOMPARE(prompts.log, QStringList{QString("日志完整，共 %1 条记录。").arg(total)});
        prompts.clear();
        {
            ScriptedProgress progress;
            // Stopping the progress at once ends verification with no message, after one run that
            // shows its text and the total.
            progress.stopAfter = 0;
            w.BtnVerify->click();
            QCOMPARE(progress.runs.size(), 1);
            QCOMPARE(progress.runs[0].text, QString("正在校验日志"));
            QCOMPARE(progress.runs[0].total, total);
        }
        QVERIFY(prompts.log.isEmpty());

        // Altering row 2 must be reported with its number and its time.
        t.db().exec("UPDATE ChangeLog SET log_new = log_new || 'x' WHERE log_id = 2");
        w.BtnVerify->click();
        QCOMPARE(prompts.log.size(), 1);
        QVERIFY2(prompts.log[0].startsWith("日志被改动过：第 2 条（时间 2026-03-05 14:30:15"),
                 qPrintable(prompts.log[0]));
    }

    void exportWritesTheListedRows() {
        TestDatabase t;
        seed(t.db());
        changelog::setUser("clerk");
        HistoryStore(t.db(), tables::leave()).update(1, {{"Leave_Type", "年假"}});
        ScriptedPrompts prompts;
        TForm_ChangeLog w(t.db());
        w.show();
        w.CBUser->setEditText("clerk");
        w.BtnQuery->click();
        QTemporaryDir dir;
        // The file is named "log" and answer 0 picks text, so the export appends .txt.
        prompts.fileAnswers.enqueue({dir.filePath("log"), 0}); // text
        w.BtnExport->click();
        QFile file(dir.filePath("log.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is GBK text with CRLF line ends.
        const QStringList lines = TextRules::fromGbk(file.readAll()).split("\r\n");
        QCOMPARE(lines.value(0), QString("序号\t时间\t用户\t操作\t数据表\t记录\t职工编号\t字段\t"
                                         "原值\t新值\t说明"));
        // Section 1 onwards skips the serial number. The row ends with an empty detail after the
        // tab.
        QCOMPARE(lines.value(1).section('\t', 1),
                 QString("2026-03-05 14:30:15\tclerk\t修改\tLeave\t1\t000001\tLeave_Type\t病假\t"
                         "年假\t"));
        // A successful export shows no message.
        QCOMPARE(prompts.messages(), QStringList());
    }

    void administratorPurgesFromTheWindow() {
        TestDatabase t;
        // One row in January and one at kNow, so a March 1 cutoff removes only the first.
        Clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
        PrepSetStore(t.db()).add(PrepSetStore::Bank, "旧");
        Clock::setFixed(kNow);
        PrepSetStore(t.db()).add(PrepSetStore::Bank, "新");
        ScriptedPrompts prompts;
        prompts.confirmAnswers << true;
        TForm_ChangeLog w(t.db());
        w.show();
        QVERIFY(w.BtnPurge->isEnabled());
        // The purge uses DateFrom as its cutoff, as the confirmation text shows.
        w.DateFrom->setDate(QDate(2026, 3, 1));
        w.BtnPurge->click();
        QCOMPARE(prompts.confirmTexts,
                 QStringList{"确定要清除 2026-03-01 以前的日志吗？清除的日志不能恢复。"});
        QCOMPARE(prompts.messages(), QStringList{"已清除 1 条日志"});
        // The kNow row and the purge's own row remain, the purge row first.
        QCOMPARE(w.ADOQLog->rowCount(), 2);
        QCOMPARE(w.ADOQLog->text(0, "log_action"), QString("清除日志"));
    }

    void mainWindowOpensTheLogOfTheCurrentEmployee() {
        MainWindowFixture f;
        f.addEmployee("000001", "张三", "男", "总部", "无");
        f.addEmployee("000002", "李四", "女", "总部", "无");
        QVERIFY(f.start());
        // Starting the main window sets the log user to admin.
        QCOMPARE(changelog::user(), QString("admin"));
        // Row 1 selects the second employee, 000002.
        clickRow(*f.w, 1);
        ScriptedDialogs dialogs;
        dialogs.expect<TForm_ChangeLog>([](TForm_ChangeLog& d) {
            QCOMPARE(d.windowTitle(), QString("操作日志"));
            QCOMPARE(d.EditEmployee->text(), QString("000002"));
            d.reject();
        });
        dialogs.expect<TForm_ChangeLog>([](TForm_ChangeLog& d) {
            QVERIFY(d.EditEmployee->text().isEmpty());
            d.reject();
        });
        // ChangeRecord opens the log for the current employee, ChangeLog opens it for no employee,
        // and both must open in that order.
        f.w->findChild<QAction*>("ChangeRecord")->trigger();
        f.w->findChild<QAction*>("ChangeLog")->trigger();
        QCOMPARE(dialogs.opened, (QStringList{"TForm_ChangeLog", "TForm_ChangeLog"}));
    }
};

// QTEST_MAIN supplies main, which runs every test slot of ChangeLogTest.
QTEST_MAIN(ChangeLogTest)
#include "test_changelog.moc"
