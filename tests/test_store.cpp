// The database file, its connection and the shared text rules.
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/PasswordHash.h"
#include "common/TextRules.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/Dialect.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeRemoval.h"
#include "store/EmployeeStore.h"
#include "store/Initialisation.h"
#include "store/PrepSetStore.h"
#include "store/RecordQuery.h"
#include "store/RecordRowStream.h"
#include "store/RecordStatistics.h"
#include "store/Schema.h"
#include "store/ServerCopy.h"
#include "store/SystemSettings.h"
#include "store/UserStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

// Registering RecordQuery with Qt's meta-type system lets the data-driven tests below carry whole
// queries as QTest columns; QFETCH of a store::RecordQuery would not compile without it.
Q_DECLARE_METATYPE(store::RecordQuery)

using store::Database;
using store::DbError;

namespace {

// Employees as "id" per row of a list model, in list order.
QStringList listedIds(const store::RecordListModel& m) {
    QStringList ids;
    // Walks rows 0 to rowCount() - 1, so the list comes out in the model's current order, sorted
    // or not; an empty model gives an empty list.
    for (int r = 0; r < m.rowCount(); ++r)
        ids << m.text(r, "employee_id");
    return ids;
}

// Inserts `count` employees numbered 000001 upwards inside one transaction, so a failing insert
// leaves none of them. Each memo is 100 'm' characters and each first department is 名称 plus i mod
// 300 followed by 40 'x', so rows are wide and span several pages. For example, i = 301 gives
// number 000301, name 员工301 and department 名称1xxxx…; with count 0 the loop adds nothing.
void addEmployees(Database& db, int count) {
    db.transaction([&] {
        for (int i = 1; i <= count; ++i)
            db.exec("INSERT INTO employee (employee_id, employee_name, employee_type, "
                    "employee_memo, employee_firstdept) VALUES (?, ?, '正式工', ?, ?)",
                    {QString::asprintf("%06d", i), QString("员工%1").arg(i), QString(100, 'm'),
                     QStringLiteral("名称%1").arg(i % 300) + QString(40, 'x')});
    });
}

// Every row of every table of an SQLite file (the name index included), each value
// as SQLite quotes it, so that 5 and '5' differ; rows in table order.
QStringList everyRowOfFile(Database& db) {
    QStringList rows;
    // Only the user tables, sorted by name, so two files list their tables in the same order.
    // Internal tables whose names begin with sqlite are left out, but the name index's tables are
    // kept.
    QSqlQuery tables = db.exec("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND "
                               "name NOT LIKE 'sqlite%' ORDER BY name");
    while (store::nextRow(tables)) {
        const QString table = tables.value(0).toString();
        QStringList quoted;
        QSqlQuery columns = db.exec(QString("SELECT name FROM pragma_table_info('%1')").arg(table));
        while (store::nextRow(columns))
            quoted << "quote(" + columns.value(0).toString() + ")";
        // A WITHOUT ROWID table has no rowid to order by. For such a table the query orders by its
        // first result column instead (ORDER BY 1), which here is the single concatenated value.
        const bool rowid = !tables.value(1).toString().contains("WITHOUT ROWID");
        // One string per row. For columns a and b this reads SELECT quote(a) || '|' || quote(b)
        // FROM t ORDER BY rowid, so row order follows insertion order in a rowid table.
        QSqlQuery q = db.exec(
            QString("SELECT %1 FROM %2 ORDER BY %3")
                .arg(quoted.join(" || '|' || "), table, rowid ? "rowid" : QString::number(1)));
        // The table name goes ahead of its rows, so identical rows under different tables, or rows
        // shifted from one table to the next, do not compare equal.
        rows << table;
        while (store::nextRow(q))
            rows << q.value(0).toString();
    }
    return rows;
}

// Every permission bit for group and others. Masking a file's permissions with this gives an empty
// set only when nobody but the owner has any access.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

// Qt Test runs each private slot as a test, and each `_data` slot feeds rows to the slot of the
// same name. m_big holds the 20,000-row database that recordListMatchesPlainQuery builds on its
// first data row and reuses for the rest. It lives until the test object is destroyed.
class TestStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_big;

private slots:
    void freshDatabaseHoldsANewInstallation() {
        TestDatabase t;
        // An empty list from missingTables means every table the descriptions name exists in the
        // new database.
        QCOMPARE(store::schema::missingTables(t.db()), QStringList());
        const auto s = store::SystemSettings::load(t.db());
        QCOMPARE(s.systemName, QStringLiteral("青禾人事档案系统"));
        QCOMPARE(s.corpName, QStringLiteral("某某单位"));
        QCOMPARE(s.employeeNumberWidth, 6);
        QCOMPARE(s.endEmployeeId, 0);
        // The settings table must hold exactly one row; load reads the defaults from it.
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM systemSet").toInt(), 1);
        QCOMPARE(store::UserStore(t.db()).names(), QStringList{"admin"});
        // Every table apart from the two seeded ones (settings and the admin user) must start
        // empty.
        for (const QString& table : store::schema::tableNames()) {
            if (table == "systemSet" || table == "TabUser")
                continue;
            QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM " + table).toInt(), 0);
        }
        // Rollback journal, not WAL: the file is the whole database (a server has no file).
        if (!TestDatabase::onServer())
            QCOMPARE(t.db().scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
        // One employee per number.
        t.db().exec("INSERT INTO employee (employee_id) VALUES ('000001')");
        // The second insert of the same number must throw DbError, so employee_id refuses
        // duplicates on each engine.
        QVERIFY_THROWS_EXCEPTION(
            DbError, t.db().exec("INSERT INTO employee (employee_id) VALUES ('000001')"));
    }

    // The statements are generated from the table descriptions. A file made by the
    // statements of earlier versions (written out here as they were) must have the
    // same tables, columns, keys and indexes as a new file, so that files in use
    // need nothing.
    void generatedSchemaIsTheStoredFilesSchema() {
        SQLITE_ONLY("compares with database files made by earlier versions");
        // Thirteen CREATE TABLE statements, one per table. The final check counts these thirteen
        // together with the indexes and the key sequence.
        static const char* const earlier[] = {
            "CREATE TABLE systemSet (systemname TEXT, CorpName TEXT, Employee_number INTEGER, "
            "EndEmployee_id INTEGER, show_outemployee INTEGER NOT NULL DEFAULT 0, "
            "show_login INTEGER NOT NULL DEFAULT 0, autoset INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE dept (dept_id INTEGER PRIMARY KEY AUTOINCREMENT, dept_name TEXT NOT "
            "NULL, dept_type INTEGER NOT NULL, dept_upid INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE PrepSet (set_id INTEGER NOT NULL, set_name TEXT NOT NULL)",
            "CREATE TABLE employee (employee_id TEXT NOT NULL UNIQUE, employee_name TEXT, "
            "employee_sex TEXT, employee_firstdept TEXT, employee_seconddept TEXT, employee_folk "
            "TEXT, employee_birthday TEXT, employee_idcard TEXT, employee_polity TEXT, "
            "employee_marriage TEXT, employee_educate TEXT, employee_type TEXT, "
            "employee_startworkdate TEXT, employee_joindate TEXT, employee_post TEXT, "
            "employee_duty TEXT, employee_banktype TEXT, employee_banknumber TEXT, "
            "employee_paytype TEXT, employee_endowment TEXT, employee_medicare TEXT, "
            "employee_bargain TEXT, employee_bargainstart TEXT, employee_bargainstop TEXT, "
            "employee_tel TEXT, employee_moblie TEXT, employee_othertel TEXT, employee_school "
            "TEXT, employee_email TEXT, employee_homepage TEXT, employee_city TEXT, "
            "employee_nowaddress TEXT, employee_memo TEXT, employee_text TEXT, employee_number "
            "TEXT, employee_photo BLOB, employee_phototype TEXT)",
            "CREATE TABLE Leave (Leave_id INTEGER PRIMARY KEY AUTOINCREMENT, Leave_EmployeeID "
            "TEXT, Leave_Type TEXT, Leave_StartDate TEXT, Leave_StartTime TEXT, Leave_StopDate "
            "TEXT, Leave_StopTime TEXT, Leave_Explain TEXT)",
            "CREATE TABLE MoveTo (MT_ID INTEGER PRIMARY KEY AUTOINCREMENT, MT_EmployeeID TEXT, "
            "MT_Date TEXT, MT_OldFirstDept TEXT, MT_OldSecondDept TEXT, MT_NewFirstDept TEXT, "
            "MT_NewSecondDept TEXT, MT_OldPay TEXT, MT_NewPay TEXT, MT_Explain TEXT)",
            "CREATE TABLE Family (Family_ID INTEGER PRIMARY KEY AUTOINCREMENT, Family_EmployeeID "
            "TEXT, Family_Name TEXT, Family_Connection TEXT, Family_Birthday TEXT, Family_Work "
            "TEXT, Family_Role TEXT, Family_Polity TEXT, Family_Tel TEXT)",
            "CREATE TABLE WorkStoy (WS_ID INTEGER PRIMARY KEY AUTOINCREMENT, WS_EmployeeID TEXT, "
            "WS_StartDate TEXT, WS_StopDate TEXT, WS_Corp TEXT, WS_Dept TEXT, WS_Role TEXT)",
            "CREATE TABLE Abdicate (Abdicate_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "Abdicate_EmployeeID TEXT, Abdicate_Date TEXT, Abdicate_Explain TEXT)",
            "CREATE TABLE AwardAndPenalize (AP_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "AP_EmployeeID TEXT, AP_Type TEXT, AP_FirstDept TEXT, AP_SecondDept TEXT, "
            "AP_StartDate TEXT, AP_StartExplain TEXT, AP_StopDate TEXT, AP_StopExplain TEXT)",
            "CREATE TABLE Cultivate (Cultivate_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "Cultivate_EmployeeID TEXT, Cultivate_Speciality TEXT, Cultivate_Mode TEXT, "
            "Cultivate_StartDate TEXT, Cultivate_StopDate TEXT, Cultivate_Corp TEXT, "
            "Cultivate_Outlay TEXT, Cultivate_Result TEXT)",
            "CREATE TABLE TabUser (User_Name TEXT, User_PassWord TEXT, user_leave TEXT, "
            "User_FieldList TEXT, User_Fieldsql TEXT)",
            "CREATE TABLE NewOldSerialNumber (NewEmployeeID TEXT, OldEmployeeID TEXT)",
        };
        // QTemporaryDir deletes itself and every file in it when the test returns.
        QTemporaryDir dir;
        const QString oldPath = dir.path() + "/old.mdb";
        const QString newPath = dir.path() + "/new.mdb";
        {
            // A plain Qt connection under its own name writes the earlier file, so that none of
            // store::Database's own setup touches it.
            QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "earlier");
            plain.setDatabaseName(oldPath);
            QVERIFY(plain.open());
            QSqlQuery q(plain);
            // QVERIFY2 prints the statement that failed to run.
            for (const char* sql : earlier)
                QVERIFY2(q.exec(QString::fromUtf8(sql)), sql);
            // The query and the connection must be released before removeDatabase. Otherwise Qt
            // reports that the connection is still in use.
            q = QSqlQuery();
            plain.close();
        }
        QSqlDatabase::removeDatabase("earlier");
        // create writes the new file from the generated statements. The earlier file gets its
        // indexes only when it is opened on the next line.
        Database::create(newPath);
        // Opening for writing brings the earlier file up to date (its indexes).
        auto old = Database::open(oldPath);
        auto made = Database::open(newPath);
        // Each sqlite_master entry (type, name, table, SQL text) becomes one line, and the lines
        // are sorted. Creation order is therefore ignored, but the stored SQL must match word for
        // word.
        auto schemaOf = [](Database& db) {
            QStringList entries;
            QSqlQuery q = db.exec("SELECT type, name, tbl_name, sql FROM sqlite_master");
            while (q.next())
                entries << QStringList{q.value(0).toString(), q.value(1).toString(),
                                       q.value(2).toString(), q.value(3).toString()}
                               .join(" | ");
            entries.sort();
            return entries;
        };
        const QStringList expected = schemaOf(*old);
        QCOMPARE(schemaOf(*made), expected);
        // The count must exceed 13 tables plus 20 other entries. This stops two equally empty or
        // short schemas from passing as equal.
        QVERIFY(expected.size() > 13 + 20); // the tables, their indexes, the key sequence
    }

    // A column the descriptions name and the file lacks (a file made before the
    // column was added) is added when the file is opened for writing.
    void openingAddsDescribedColumnsTheFileLacks() {
        TestDatabase t;
        // Dropping a column mimics a file written before that column existed.
        t.db().exec("ALTER TABLE systemSet DROP COLUMN autoset");
        t.db().exec("ALTER TABLE Leave DROP COLUMN Leave_StopTime");
        // Reopening for writing must add both columns back.
        t.db().reopen();
        // The one settings row reads 0 for the restored autoset, which is the default the column
        // is added with.
        QCOMPARE(t.db().scalar("SELECT autoset FROM systemSet").toInt(), 0);
        // This UPDATE throws DbError if Leave_StopTime were still missing. Leave is empty, so it
        // changes no row.
        t.db().exec("UPDATE Leave SET Leave_StopTime = '18'");
        QCOMPARE(store::schema::missingTables(t.db()), QStringList());
    }

    // The file and its journal are readable by their owner only.
    void newDatabaseIsPrivate() {
        SQLITE_ONLY("the permissions of the database file and its journal");
        QTemporaryDir dir;
        const QString path = dir.path() + "/adjt.mdb";
        Database::create(path);
        // The database file alone must carry no group or other permission bits.
        QCOMPARE(QFileInfo(path).permissions() & kOthers, QFile::Permissions());
        auto db = Database::open(path);
        // Starts as kOthers, so the check below fails if the transaction body never ran.
        QFile::Permissions journal = kOthers;
        // The write inside an open transaction makes the rollback journal exist. Its permissions
        // must be read before the commit deletes it in delete journal mode.
        db->transaction([&] {
            db->exec("INSERT INTO dept (dept_name, dept_type) VALUES ('A', 1)");
            QVERIFY(QFileInfo::exists(path + "-journal"));
            journal = QFileInfo(path + "-journal").permissions();
        });
        QCOMPARE(journal & kOthers, QFile::Permissions());
    }

    void adminPasswordIsStoredAsHashOnly() {
        TestDatabase t;
        const auto hash = store::UserStore(t.db()).firstPasswordHash("admin");
        QVERIFY(hash.has_value());
        // The stored value is an Argon2id encoded string.
        QVERIFY(hash->startsWith("$argon2id$"));
        // The clear password must not appear in the stored text followed by '$', that is, as one
        // of the encoded fields.
        QVERIFY(!hash->contains(TestDatabase::adminPassword() + "$"));
        QVERIFY(password::verify(TestDatabase::adminPassword(), *hash));
        // A trailing space makes verification fail, so nothing in verify trims or pads the
        // password.
        QVERIFY(!password::verify(TestDatabase::adminPassword() + " ", *hash));
        // An empty password against an empty stored hash must not verify. A user created without a
        // password therefore cannot log in with nothing.
        QVERIFY(!password::verify("", ""));
    }

    void createWithoutPasswordLeavesAdminWithout() {
        SQLITE_ONLY("creates a database file; the server's creation is tested with the commands");
        QTemporaryDir dir;
        const QString path = dir.path() + "/x.mdb";
        Database::create(path);
        auto db = Database::open(path);
        // value() needs the admin row to exist; its stored hash is empty because no password was
        // given at creation.
        QCOMPARE(store::UserStore(*db).firstPasswordHash("admin").value(), QString());
        QVERIFY_THROWS_EXCEPTION(DbError, Database::create(path)); // never overwrites
    }

    void namesMatchInAnyLetterCase_data() {
        // Each row uses a different letter case for the table and column names than the ones used
        // to insert; each must find the same single row.
        QTest::addColumn<QString>("sql");
        QTest::newRow("EMPLOYEE") << "SELECT COUNT(*) FROM EMPLOYEE WHERE Employee_ID = '000001'";
        QTest::newRow("Employee") << "SELECT COUNT(*) FROM Employee WHERE employee_id = '000001'";
        QTest::newRow("employee") << "SELECT COUNT(*) FROM employee WHERE EMPLOYEE_ID = '000001'";
        QTest::newRow("prepset")
            << "SELECT COUNT(*) FROM prepset WHERE SET_ID = 0 AND set_Name = 'x'";
        QTest::newRow("user") << "SELECT COUNT(*) FROM tabuser WHERE user_name = 'admin'";
    }
    void namesMatchInAnyLetterCase() {
        QFETCH(QString, sql);
        TestDatabase t;
        // The names here use a third mix of cases, so the inserts and the reads never share a
        // spelling.
        t.db().exec("INSERT INTO Employee (Employee_Id, employee_name) VALUES ('000001', '张三')");
        t.db().exec("INSERT INTO PREPSET (Set_Id, SET_NAME) VALUES (0, 'x')");
        QCOMPARE(t.db().scalar(sql).toInt(), 1);
    }

    void unusableFilesFailToOpen_data() {
        // A null QByteArray means no file is written; an empty but non-null one writes a
        // zero-length file. The "table missing" row is chosen by dropTable before content is
        // looked at.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("dropTable");
        QTest::newRow("missing") << QByteArray() << false;
        // 4096 bytes of one repeated value, which is not a database header.
        QTest::newRow("random bytes") << QByteArray(4096, '\x5a') << false;
        QTest::newRow("empty file") << QByteArray("") << false;
        QTest::newRow("table missing") << QByteArray() << true;
    }
    void unusableFilesFailToOpen() {
        SQLITE_ONLY("files that are not databases; an unreachable server is tested apart");
        QFETCH(QByteArray, content);
        QFETCH(bool, dropTable);
        QTemporaryDir dir;
        const QString path = dir.path() + "/adjt.mdb";
        if (dropTable) {
            Database::create(path);
            // The Database that open returns is destroyed at the end of this statement. That
            // closes the file before the opening under test.
            Database::open(path)->exec("DROP TABLE Leave");
        } else if (!content.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Each case must throw DbError: no file, a non-database file, an empty file, or a database
        // lacking a described table.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(path));
        // Only the "missing" row reaches this check; a failed open must not leave an empty file
        // behind.
        if (content.isNull() && !dropTable)
            QVERIFY(!QFile::exists(path)); // opening never creates the file
    }

    void failedStatementCarriesDatabaseText() {
        TestDatabase t;
        try {
            t.db().exec("SELECT nosuchcolumn FROM employee");
            QFAIL("no exception");
        } catch (const DbError& e) {
            // The error text includes the engine's own message, which names the unknown column.
            QVERIFY2(e.text().contains("nosuchcolumn"), qPrintable(e.text()));
        }
    }

    void valuesAreBoundNotSpliced() {
        TestDatabase t;
        // Spliced into SQL, this text would close the literal and drop the table. Bound as a
        // value, it must be stored exactly as written.
        const QString name = "O'Brien'); DROP TABLE employee; --";
        t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES (?, ?)",
                    {"000001", name});
        // Reading the name back proves both that the text is intact and that the employee table
        // still exists.
        QCOMPARE(t.db().scalar("SELECT employee_name FROM employee").toString(), name);
    }

    void transactionRollsBackOnFailure() {
        TestDatabase t;
        // The first insert succeeds and the second fails on a missing table. transaction() must
        // rethrow the DbError and undo the first insert.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().transaction([&] {
            t.db().exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('A', 1, 0)");
            t.db().exec("INSERT INTO nosuchtable VALUES (1)");
        }));
        QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM dept").toInt(), 0);
    }

    void listModelPagesAndSorts() {
        TestDatabase t;
        t.db().transaction([&] {
            // Numbers fall as i rises: i = 1 gets 001000 and i = 1000 gets 000001. So table order
            // is the reverse of number order. Odd i is 正式 and even i is 辞职, 500 of each.
            for (int i = 1; i <= 1000; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_type) "
                            "VALUES (?, ?, ?)",
                            {QString::asprintf("%06d", 1001 - i), QString("员工%1").arg(i),
                             i % 2 ? "正式" : "辞职"});
        });
        store::EmployeeListModel m(t.db());
        m.open(store::RecordQuery::all());
        QCOMPARE(m.rowCount(), 1000);
        // The employee list shows 33 columns.
        QCOMPARE(m.columnCount(), 33);
        // Before any sort, rows keep table order: row 0 is i = 1, numbered 1001 - 1 = 001000.
        QCOMPARE(m.text(0, "employee_id"), QStringLiteral("001000")); // table order
        // Column names are matched regardless of letter case; row 999 is i = 1000.
        QCOMPARE(m.text(999, "Employee_Name"), QStringLiteral("员工1000"));
        // Column 1 is the name; row 450 is i = 451.
        QCOMPARE(m.text(450, 1), QStringLiteral("员工451"));
        // The second field of a sort key is the descending flag, so false sorts by number
        // ascending.
        m.sort({{"employee_id", false}});
        QCOMPARE(m.text(0, 0), QStringLiteral("000001"));
        QCOMPARE(m.text(999, 0), QStringLiteral("001000"));
        // NotEqual 辞职 keeps the 500 rows with odd i.
        m.open(store::RecordQuery().where("employee_type", store::Condition::NotEqual, "辞职"));
        QCOMPARE(m.rowCount(), 500);
        // The header shows a display label, not the column name.
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("职工编号"));
        // Column 32 is the memo, never written here. Its NULL reads as an empty string.
        QCOMPARE(m.text(0, 32), QString()); // NULL memo reads empty
    }

    // A list of all employees on another connection shows as many rows as the table
    // holds after each kind of write. On a server that number is the count the server
    // keeps (one trigger run per statement), which must equal the rows counted, and so
    // must its counts by value, read for the lists they count (by sex, department and
    // kind) and by the name's first character: rows added one at a time and many in
    // one statement, removed, moved between values by updates, an add rolled back,
    // changes undone to a savepoint, the initialisation, and the table emptied at once.
    void keptCountsFollowEveryWrite() {
        TestDatabase t;
        Database& db = t.db();
        const store::Table& employee = store::tables::employee();
        // keptCount returns the SQL expression for the count the server stores. The next line
        // requires it to be empty on SQLite, and checkKept then returns at once.
        const QString kept = store::dialect::keptCount(db.engine(), employee);
        QCOMPARE(kept.isEmpty(), !TestDatabase::onServer());
        // The lists whose rows the counts by value count, and two they cannot.
        const std::pair<const char*, store::RecordQuery> lists[] = {
            {"men", store::filters::bySex("男")},
            {"women", store::filters::bySex("女")},
            {"no sex", store::RecordQuery().where("employee_sex", store::Condition::IsNull)},
            {"working", store::filters::working()},
            {"working in a department", store::filters::workingInFirstDept("名称9")},
            {"working in a second-level department",
             store::filters::workingInSecondDept("名称9", "组")},
            {"departed", store::filters::departed()},
            {"resigned, in a department or none",
             [] {
                 // Resigned employees whose first department is 名称2 or missing: an AND of one
                 // equality with an OR group.
                 store::RecordQuery q;
                 q.where("employee_type", store::Condition::Equal, "辞职");
                 q.conditions << store::Condition::anyOf(
                     {{"employee_firstdept", store::Condition::Equal, "名称2", {}},
                      {"employee_firstdept", store::Condition::IsNull, {}, {}}});
                 return q;
             }()},
        };
        // Index of the countedBy entry keyed by the name's first character. If several were
        // marked, the last would win.
        qsizetype byName = -1;
        for (qsizetype i = 0; i < employee.countedBy.size(); ++i)
            if (employee.countedBy[i].firstCharacter)
                byName = i;
        QVERIFY(byName >= 0);
        // Every list above must have a kept count, shown by an index of 0 or more. The next two
        // checks show that -1 means no kept count serves the conditions, as for a name search or a
        // join year.
        for (const auto& [name, query] : lists)
            QVERIFY2(store::keptCountFor(employee, query.conditions) >= 0, name);
        QCOMPARE(store::keptCountFor(employee, store::filters::byNameContaining("员").conditions),
                 -1);
        QCOMPARE(store::keptCountFor(employee,
                                     store::filters::joinedInYear(QDate::currentDate()).conditions),
                 -1);
        // A second connection, which sees only what db has committed.
        auto reader = t.openAgain();
        // Every kept count against the rows counted on the connection `on`.
        auto checkKept = [&](Database& on, const char* step) {
            if (kept.isEmpty())
                return;
            const qint64 rows = on.scalar("SELECT count(*) FROM employee").toLongLong();
            QVERIFY2(on.scalar("SELECT " + kept).toLongLong() == rows, step);
            for (const auto& [name, query] : lists) {
                // buildQuery gives the list's WHERE text and its bound values. keptCountWhere
                // turns them, together with the chosen kept count, into an expression that sums
                // the matching stored counts.
                const store::BuiltQuery b = store::buildQuery(employee, query, on.engine());
                const QString sql = store::dialect::keptCountWhere(
                    on.engine(), employee, store::keptCountFor(employee, query.conditions),
                    b.where);
                const QVariant counted = on.scalar("SELECT " + sql, b.params);
                // A NULL would mean no stored count answered the list's conditions; it must be a
                // number.
                QVERIFY2(!counted.isNull(), name);
                QVERIFY2(counted.toLongLong() ==
                             on.scalar(b.count(employee), b.params).toLongLong(),
                         qPrintable(QString("%1: %2").arg(step, name)));
            }
            QStringList byCharacter, plain;
            QSqlQuery q =
                on.exec(store::dialect::firstCharactersQuery(on.engine(), employee, int(byName)));
            while (store::nextRow(q))
                byCharacter << (q.isNull(0) ? "NULL" : q.value(0).toString()) + "=" +
                                   q.value(1).toString();
            q = on.exec(
                "SELECT substr(employee_name, 1, 1) AS c, count(*) FROM employee GROUP BY c "
                "ORDER BY " +
                store::dialect::orderTerm(on.engine(), "c", false));
            while (store::nextRow(q))
                plain << (q.isNull(0) ? "NULL" : q.value(0).toString()) + "=" +
                             q.value(1).toString();
            QVERIFY2(byCharacter == plain,
                     qPrintable(
                         QString("%1: %2 / %3").arg(step, byCharacter.join(' '), plain.join(' '))));
        };
        // The list lives on the reader across every step. It is only re-sorted, never reopened, so
        // it must follow writes made on the other connection.
        store::EmployeeListModel list(*reader);
        list.open(store::filters::all());
        // Set inside the savepoint step, from the writer's own list during its transaction; -1
        // means there is nothing to compare.
        int ownCount = -1;
        const std::pair<const char*, std::function<void()>> writes[] = {
            {"five added", [&] { addEmployees(db, 5); }},
            {"five more in one statement",
             [&] {
                 db.exec("INSERT INTO employee (employee_id, employee_name) "
                         "SELECT employee_id || 'b', employee_name FROM employee");
             }},
            {"one removed", [&] { store::deleteEmployeeWithRecords(db, "000001"); }},
            {"moved between values: five rows in one statement, one alone",
             [&] {
                 // The five 'b' rows move to 女 and 辞职 and get an empty name in one statement.
                 // 000002 moves alone to 男, department 名称9/组, and a name whose first character
                 // lies outside the basic plane.
                 db.exec("UPDATE employee SET employee_sex = '女', employee_type = '辞职', "
                         "employee_name = '' WHERE employee_id LIKE '%b'");
                 db.exec("UPDATE employee SET employee_sex = '男', employee_firstdept = '名称9', "
                         "employee_seconddept = '组', employee_name = '😀笑' "
                         "WHERE employee_id = '000002'");
                 db.exec("UPDATE employee SET employee_type = '离休', employee_name = '员外' "
                         "WHERE employee_id = '000003'");
             }},
            {"updated, the counted values left as they were",
             [&] {
                 // Every column is set to its own value: name || '' leaves a NULL name NULL and
                 // any other name unchanged. So no count should move even though each row is
                 // written.
                 db.exec("UPDATE employee SET employee_memo = 'n', employee_sex = employee_sex, "
                         "employee_name = employee_name || ''");
             }},
            {"an add rolled back",
             [&] {
                 // Throwing inside the transaction rolls back the insert of 'x'. The error is
                 // caught here so the loop goes on to the next step.
                 try {
                     db.transaction([&] {
                         db.exec("INSERT INTO employee (employee_id) VALUES ('x')");
                         throw DbError("undone");
                     });
                 } catch (const DbError&) {
                 }
             }},
            {"in one transaction two added, one removed, a move, an add and a move undone to a "
             "savepoint",
             [&] {
                 // Adds y1 and y2, removes y1, and moves 000004. It then adds y3 and moves 000002
                 // inside a savepoint and rolls both back, so the step nets one row: 9 becomes 10.
                 db.transaction([&] {
                     db.exec("INSERT INTO employee (employee_id, employee_sex) "
                             "VALUES ('y1', '男'), ('y2', '女')");
                     db.exec("DELETE FROM employee WHERE employee_id = 'y1'");
                     db.exec("UPDATE employee SET employee_sex = '男', employee_name = '乙' "
                             "WHERE employee_id = '000004'");
                     checkKept(db, "own changes before the savepoint");
                     db.exec("SAVEPOINT part");
                     db.exec(
                         "INSERT INTO employee (employee_id, employee_sex) VALUES ('y3', '女')");
                     db.exec("UPDATE employee SET employee_sex = '女', employee_type = '离职' "
                             "WHERE employee_id = '000002'");
                     checkKept(db, "own changes in the savepoint");
                     db.exec("ROLLBACK TO SAVEPOINT part");
                     // The transaction's own list counts what it has changed so far.
                     checkKept(db, "own changes after the savepoint");
                     store::EmployeeListModel own(db);
                     own.open(store::filters::all());
                     // The writer's own list, opened before commit, must count 10. That is checked
                     // against the committed count after the step.
                     ownCount = own.rowCount();
                 });
             }},
            {"five removed in one statement",
             [&] { db.exec("DELETE FROM employee WHERE employee_id LIKE '%b'"); }},
            {"two transactions at once, the later one committing first",
             [&] {
                 // The reader adds w2 and moves 000003. On SQLite it runs before db's transaction;
                 // on a server it runs and commits while db's transaction is still open.
                 auto other = [&] {
                     reader->transaction([&] {
                         reader->exec("INSERT INTO employee (employee_id, employee_sex) "
                                      "VALUES ('w2', '男')");
                         reader->exec("UPDATE employee SET employee_sex = '女' "
                                      "WHERE employee_id = '000003'");
                     });
                 };
                 // An SQLite file takes one writer at a time.
                 if (!TestDatabase::onServer())
                     other();
                 db.transaction([&] {
                     db.exec(
                         "INSERT INTO employee (employee_id, employee_sex) VALUES ('w1', '女')");
                     if (TestDatabase::onServer())
                         other();
                     db.exec("DELETE FROM employee WHERE employee_id = '000004'");
                 });
             }},
            {"the counts folded into one row per value",
             [&] {
                 // A server function; on SQLite this step only repeats the checks.
                 if (TestDatabase::onServer())
                     db.exec("SELECT qinghe_kept_fold('employee')");
             }},
            {"initialised", [&] { store::initialiseDatabase(db); }},
            {"three added again", [&] { addEmployees(db, 3); }},
            {"emptied at once",
             [&] {
                 // TRUNCATE on the server, a plain DELETE on SQLite; the counts must follow
                 // either.
                 db.exec(TestDatabase::onServer() ? "TRUNCATE employee" : "DELETE FROM employee");
             }},
            {"two added after that", [&] { addEmployees(db, 2); }},
        };
        // Rows after each step: 5; 10 (each row copied with 'b'); 9 (000001 removed); 9, 9, 9
        // (moves, unchanged values, rolled-back add); 10 (+y1 +y2 -y1 plus y2); 5 (the 'b' rows
        // removed); 6 (+w2 +w1 -000004); 6; 0 (initialised); 3; 0; 2.
        const qint64 expected[] = {5, 10, 9, 9, 9, 9, 10, 5, 6, 6, 0, 3, 0, 2};
        int step = 0;
        for (const auto& [name, write] : writes) {
            write();
            const qint64 rows = db.scalar("SELECT count(*) FROM employee").toLongLong();
            QVERIFY2(rows == expected[step++], name);
            if (ownCount >= 0)
                QCOMPARE(std::exchange(ownCount, -1), int(rows));
            checkKept(*reader, name);
            // In table order and then by name descending: each time the list must count as many
            // rows as the table holds, and its last row must be readable with a non-empty number.
            for (const QList<store::SortKey>& order :
                 {QList<store::SortKey>{}, QList<store::SortKey>{{"employee_name", true}}}) {
                list.sort(order);
                QVERIFY2(list.rowCount() == rows, name);
                // With no rows there is no last row to read.
                QVERIFY2(rows == 0 || !list.text(int(rows) - 1, "employee_id").isEmpty(), name);
            }
        }
        if (TestDatabase::onServer()) {
            // Counts that belong to no table as it is now read as none, and the list
            // counts its rows.
            db.exec("UPDATE qinghe_kept_count SET table_id = 'dept'::regclass");
            QVERIFY(reader->scalar("SELECT " + kept).isNull());
            list.open(store::filters::all());
            QCOMPARE(list.rowCount(), 2);
        }
    }

    // Far chunks of the whole list sorted by name, in either direction, hold exactly
    // the rows of a plain ORDER BY … LIMIT … OFFSET: a server finds where each first
    // character's rows begin from its counts and walks from there. Names NULL and
    // empty, ties of one name and of one first character, a character outside the
    // basic plane; chunks that begin in one character and end in another, that run
    // from the empty names into the NULLs (descending); and a chunk read after
    // another connection added a row (the counts no longer add up to the list).
    void nameSortedFarChunksMatchPlainQuery() {
        TestDatabase t;
        Database& db = t.db();
        // 20 rows in a round: 8 NULL, 3 empty, 'A', 'abc', 3 of 张, 李, 王五, 2 of 😀.
        db.exec(
            "INSERT INTO employee (employee_id, employee_name) "
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
            "SELECT 'e' || i, CASE WHEN i % 20 < 8 THEN NULL WHEN i % 20 < 11 THEN '' "
            "WHEN i % 20 = 11 THEN 'A' WHEN i % 20 = 12 THEN 'abc' WHEN i % 20 = 13 THEN '张四' "
            "WHEN i % 20 IN (14, 19) THEN '张三' WHEN i % 20 = 15 THEN '李' "
            "WHEN i % 20 = 16 THEN '王五' ELSE '😀笑' END FROM n");
        // The key column is the list's tie-breaker. The plain statement orders by it after the
        // name, so equal names keep table order.
        const QString key = store::tables::employee().key;
        // Reference rows from the writer: ordered as orderTerm orders the name, ties by key, LIMIT
        // size OFFSET first. The values bind in that order.
        auto plain = [&](bool descending, int first, int size) {
            QList<qint64> keys;
            QSqlQuery q = db.exec(
                QString("SELECT %1 FROM employee ORDER BY %2, %1 LIMIT ? OFFSET ?")
                    .arg(key, store::dialect::orderTerm(db.engine(), "employee_name", descending)),
                {size, first});
            while (store::nextRow(q))
                keys << q.value(0).toLongLong();
            return keys;
        };
        auto reader = t.openAgain();
        // Chunks 3 to 6 cover rows 6,144 to 14,335. When descending, NULLs come last (rows 12,000
        // to 19,999) and empties come just before them (9,000 to 11,999). Chunk 5 (10,240 to
        // 12,287) therefore runs from empty names into NULLs.
        constexpr int Chunk = 2048;
        for (const bool descending : {false, true}) {
            for (const int chunk : {3, 4, 5, 6}) {
                store::EmployeeListModel list(*reader);
                // No conditions, ordered by name in the chosen direction.
                list.open(store::RecordQuery{{}, {{"employee_name", descending}}, false});
                QCOMPARE(list.rowCount(), 20000);
                const QList<qint64> expected = plain(descending, chunk * Chunk, Chunk);
                QList<qint64> read;
                // rowKey reads the list's key for each row of the chunk, and the result must equal
                // the plain statement's keys in order.
                for (int r = chunk * Chunk; r < (chunk + 1) * Chunk; ++r)
                    read << list.rowKey(r);
                QVERIFY2(read == expected,
                         qPrintable(QString("%1 chunk %2")
                                        .arg(descending ? "descending" : "ascending")
                                        .arg(chunk)));
            }
        }
        store::EmployeeListModel list(*reader);
        list.open(store::RecordQuery{{}, {{"employee_name", true}}, false});
        // The list was opened before this insert, and its far chunk is read only after it. So the
        // counts it started from no longer match the table, and the plain statement is run
        // afterwards.
        db.exec("INSERT INTO employee (employee_id, employee_name) VALUES ('late', '李')");
        const QList<qint64> expected = plain(true, 4 * Chunk, Chunk);
        // The first and last keys of the chunk at row 8,192 must match the plain result that
        // includes the late row.
        QCOMPARE(list.rowKey(4 * Chunk), expected.first());
        QCOMPARE(list.rowKey(5 * Chunk - 1), expected.last());
    }

    // The list reads keys in chunks and cells in pages: rows on either side of a
    // chunk boundary, under filters, sorts and a condition no index serves, must
    // be exactly the rows a plain statement gives.
    void recordListMatchesPlainQuery_data() {
        QTest::addColumn<store::RecordQuery>("query");
        // Each plain WHERE clause, ordered by rowid (table order), gives the rows the matching
        // filter should list.
        QTest::addColumn<QString>("plain"); // the same rows by a plain statement
        using C = store::Condition;
        // (Written so that both engines read them alike.)
        QTest::newRow("all") << store::RecordQuery() << "1 = 1 ORDER BY rowid";
        QTest::newRow("not equal")
            << store::RecordQuery().where("employee_type", C::NotEqual, "辞职")
            << "(employee_type <> '辞职' OR employee_type IS NULL) ORDER BY rowid";
        QTest::newRow("contains") << store::RecordQuery().where("employee_name", C::Contains, "7")
                                  << "employee_name LIKE '%7%' ORDER BY rowid";
        QTest::newRow("starts with")
            << store::RecordQuery().where("employee_joindate", C::StartsWith, "2019")
            << "employee_joindate LIKE '2019%' ORDER BY rowid";
        store::RecordQuery sorted;
        sorted.order = {{"employee_sex", true}};
        QTest::newRow("descending, ties in table order")
            << sorted << "1 = 1 ORDER BY employee_sex DESC, rowid";
        store::RecordQuery either;
        either.conditions << C::anyOf(
            {{"employee_type", C::Equal, "辞职", {}}, {"employee_sex", C::Equal, "女", {}}});
        QTest::newRow("any of") << either
                                << "(employee_type = '辞职' OR employee_sex = '女') ORDER BY rowid";
        QTest::newRow("equal to an empty text")
            << store::RecordQuery().where("employee_folk", C::Equal, QStringLiteral(""))
            << "employee_folk = '' ORDER BY rowid";
        QTest::newRow("not equal to an empty text")
            << store::RecordQuery().where("employee_folk", C::NotEqual, QStringLiteral(""))
            << "(employee_folk <> '' OR employee_folk IS NULL) ORDER BY rowid";
    }
    void recordListMatchesPlainQuery() {
        QFETCH(store::RecordQuery, query);
        QFETCH(QString, plain);
        if (!m_big) { // one database of 20,000 rows for every case
            m_big = std::make_unique<TestDatabase>();
            TestDatabase* t = m_big.get();
            t->db().transaction([&] {
                // Numbers fall from 020000 to 000001. Sex is 女 when i is a multiple of 3, type is
                // 辞职 when i is a multiple of 5, join year is 2010 + i mod 12, and folk cycles '' /
                // 汉族 / NULL / NULL. For example, i = 12 gives 019989, 女, 正式, 2010-01-01, ''.
                for (int i = 1; i <= 20000; ++i)
                    t->db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                                 "employee_type, employee_joindate, employee_folk) "
                                 "VALUES (?, ?, ?, ?, ?, ?)",
                                 {QString::asprintf("%06d", 20001 - i), QString("员工%1").arg(i),
                                  i % 3 ? "男" : "女", i % 5 ? "正式" : "辞职",
                                  QString::asprintf("%04d-01-01", 2010 + i % 12),
                                  i % 4 == 0   ? QVariant(QStringLiteral(""))
                                  : i % 4 == 1 ? QVariant(QStringLiteral("汉族"))
                                               : QVariant(QMetaType(QMetaType::QString))});
            });
        }
        store::Database& db = m_big->db();
        QStringList expected;
        // The plain clause is a fixed test string, spliced after WHERE.
        QSqlQuery q = db.exec("SELECT employee_id FROM employee WHERE " + plain);
        while (q.next())
            expected << q.value(0).toString();
        store::EmployeeListModel m(db);
        m.open(query);
        QCOMPARE(m.rowCount(), expected.size());
        QVERIFY(expected.size() > 0);
        // Rows on either side of 200 and of 8,192, then 16,384 and the last row. Rows past the end
        // of a smaller result are skipped.
        for (int row : {0, 199, 200, 8191, 8192, 8193, 16384, int(expected.size()) - 1}) {
            if (row >= expected.size())
                continue;
            QCOMPARE(m.text(row, 0), expected[row]);
        }
        // The first row's key is a positive table key.
        QVERIFY(m.rowKey(0) > 0);
        // An export streams the same rows as the list shows.
        QStringList streamed;
        // The export stream reads only the number column, so text(0) is that number.
        store::RecordRowStream rows(db, store::tables::employee(), query, {"employee_id"});
        while (rows.next())
            streamed << rows.text(0);
        QCOMPARE(streamed, expected);
        m.close();
        // After close the model is no longer open and shows no rows.
        QVERIFY(!m.isOpen());
        QCOMPARE(m.rowCount(), 0);
    }

    // A streamed export reads every text as stored, NULL apart from empty, on both
    // engines: on a server the rows of a statement without values come as COPY text
    // (escapes decoded here), those of one with values row by row.
    void streamedRowsKeepEveryValue_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::newRow("every row") << store::RecordQuery();
        QTest::newRow("bound value")
            << store::RecordQuery().where("employee_type", store::Condition::Equal, "正式");
    }
    void streamedRowsKeepEveryValue() {
        QFETCH(store::RecordQuery, query);
        TestDatabase t;
        const QVariant null(QMetaType(QMetaType::QString));
        // Texts that a text-format COPY must escape and decode: tab, line ends, backslashes (one
        // trailing), the literal two-character \N and \t, quotes, control characters and a
        // character outside the basic plane. An empty text sits next to a NULL.
        const QList<QVariant> memos = {
            "tab\there", "line\nbreak\r\n", "back\\slash\\", "\\N",   "\\t", QString(""),
            null,        "\"quoted\";",     "😀笑\v\f\b",     "end\\",
        };
        t.db().transaction([&] {
            for (int i = 0; i < memos.size(); ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_type, employee_memo, "
                            "employee_name) VALUES (?, '正式', ?, ?)",
                            {QString::asprintf("%06d", i + 1), memos[i],
                             i % 2 ? null : QVariant(QString("名%1").arg(i))});
        });
        store::RecordRowStream rows(t.db(), store::tables::employee(), query,
                                    {"employee_id", "employee_memo", "employee_name"});
        // Read as the writers read (row by row index), then by next() from the start.
        auto readAll = [&](bool byIndex) {
            QList<QVariant> seen;
            // By index, moveTo asks for rows 0, 1, 2 and so on until it returns false past the
            // tenth row.
            while (byIndex ? rows.moveTo(seen.size()) : rows.next()) {
                seen << (rows.isNull(1) ? null : QVariant(rows.text(1)));
                // The UTF-8 bytes of the memo decode to the same text that text() returns.
                QCOMPARE(QString::fromUtf8(rows.utf8(1)), rows.text(1));
                // After row k is appended, seen.size() is k + 1. So the name must be NULL exactly
                // when k + 1 is even, that is, when k is odd.
                QCOMPARE(rows.isNull(2), seen.size() % 2 == 0);
            }
            QCOMPARE(seen.size(), memos.size());
            for (int i = 0; i < memos.size(); ++i) {
                // NULL must stay NULL and empty must stay empty, which the fifth and sixth memos
                // test.
                QCOMPARE(seen[i].isNull(), memos[i].isNull());
                QCOMPARE(seen[i].toString(), memos[i].toString());
            }
        };
        readAll(true);
        // moveTo can go back: index 3 is the fourth row, numbered 000004.
        QVERIFY(rows.moveTo(3)); // back to an earlier row
        QCOMPARE(rows.text(0), "000004");
        // restart rewinds, so next() reads every row again from the first.
        rows.restart();
        readAll(false);
    }

    // Which employees the department views select.
    void departmentViews_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::addColumn<QStringList>("ids");
        using namespace store::filters;
        // Employee 1 has no type and is kept; employee 3 is 辞职 and left out.
        QTest::newRow("working keeps an employee without a type")
            << working() << QStringList{"1", "2", "4"};
        QTest::newRow("first level") << workingInFirstDept("财务部") << QStringList{"1", "4"};
        // Only employee 1: employee 3 shares the departments but has resigned, and employee 2 has
        // 综合科 under another first department.
        QTest::newRow("second level under its own first")
            << workingInSecondDept("财务部", "综合科") << QStringList{"1"};
        QTest::newRow("same second-level name under another first")
            << workingInSecondDept("市场部", "综合科") << QStringList{"2"};
    }
    void departmentViews() {
        QFETCH(store::RecordQuery, query);
        QFETCH(QStringList, ids);
        TestDatabase t;
        // Number, first department, second department and type; a null type is stored as NULL.
        const char* rows[][4] = {{"1", "财务部", "综合科", nullptr},
                                 {"2", "市场部", "综合科", "正式工"},
                                 {"3", "财务部", "综合科", "辞职"},
                                 {"4", "财务部", "无", "合同工"}};
        for (const auto& r : rows)
            t.db().exec("INSERT INTO employee (employee_id, employee_firstdept, "
                        "employee_seconddept, employee_type) VALUES (?, ?, ?, ?)",
                        {r[0], r[1], r[2],
                         r[3] ? QVariant(QString::fromUtf8(r[3]))
                              : QVariant(QMetaType(QMetaType::QString))});
        store::EmployeeListModel m(t.db());
        m.open(query);
        QCOMPARE(listedIds(m), ids);
    }

    // Rows with equal values keep table order, in either direction.
    void sortTiesKeepTableOrder_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("ids");
        // In code-point order 丙 (U+4E19) < 乙 (U+4E59) < 甲 (U+7532). Ascending gives 4, 2, then the
        // 甲 pair 1, 3 in the order they were inserted; descending keeps 1 before 3.
        QTest::newRow("ascending") << false << QStringList{"4", "2", "1", "3"};
        QTest::newRow("descending") << true << QStringList{"1", "3", "2", "4"};
    }
    void sortTiesKeepTableOrder() {
        QFETCH(bool, descending);
        QFETCH(QStringList, ids);
        TestDatabase t;
        for (const auto& [id, name] : {std::pair{"2", "乙"}, std::pair{"1", "甲"},
                                       std::pair{"3", "甲"}, std::pair{"4", "丙"}})
            t.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES (?, ?)",
                        {id, QString::fromUtf8(name)});
        store::EmployeeListModel m(t.db());
        m.open(store::RecordQuery::all());
        m.sort({{"employee_name", descending}});
        QCOMPARE(listedIds(m), ids);
    }

    // A damaged page is a failure, never a shorter list: every read reports it.
    void damagedPageIsReported_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("read");
        QTest::newRow("employee list") << "employee"
                                       << "list";
        QTest::newRow("employee export stream") << "employee"
                                                << "stream";
        QTest::newRow("employee by number") << "employee"
                                            << "load";
        QTest::newRow("departments") << "dept"
                                     << "depts";
        QTest::newRow("first-level names") << "dept"
                                           << "firstLevel";
        QTest::newRow("users") << "TabUser"
                               << "users";
        QTest::newRow("presets") << "PrepSet"
                                 << "presets";
        QTest::newRow("head counts") << "ix_employee_dept_sex"
                                     << "headCounts";
    }
    void damagedPageIsReported() {
        SQLITE_ONLY("damages a page of the database file");
        QFETCH(QString, table);
        QFETCH(QString, read);
        TestDatabase t;
        // Collects the messages the code would show to a user, in log; the list case checks it.
        ScriptedPrompts prompts;
        // Several pages for every table, so that the rows before the damaged page
        // read well and the failure comes in the middle of a loop.
        addEmployees(t.db(), 300);
        t.db().transaction([&] {
            for (int i = 0; i < 300; ++i) {
                const QString name = QStringLiteral("名称%1").arg(i) + QString(40, 'x');
                store::DeptStore(t.db()).InsertDept(0, true, name);
                store::PrepSetStore(t.db()).add(0, name);
                t.db().exec("INSERT INTO TabUser (User_Name, User_PassWord) VALUES (?, 'x')",
                            {name});
            }
        });
        // Damages one page of the named table or index; the head-count row names an index of
        // employee.
        t.overwriteDataPage(table);
        const QString damaged = QStringLiteral("数据库文件已损坏");
        // Each entry reads every row of its table through the store class the program uses.
        const QHash<QString, std::function<void(Database&)>> reads{
            {"stream",
             [](Database& db) {
                 store::RecordRowStream rows(db, store::tables::employee(), {}, {"employee_id"});
                 while (rows.next()) {
                 }
             }},
            {"load",
             [](Database& db) {
                 // Loads each of the 300 numbers one at a time, so one of the loads meets the
                 // damaged page.
                 for (int i = 1; i <= 300; ++i)
                     store::EmployeeStore(db).load(QString::asprintf("%06d", i));
             }},
            {"depts", [](Database& db) { store::DeptStore(db).all(); }},
            {"firstLevel", [](Database& db) { store::DeptStore(db).FillFirstDeptList(); }},
            {"users", [](Database& db) { store::UserStore(db).names(); }},
            {"presets", [](Database& db) { store::PrepSetStore(db).names(0); }},
            {"headCounts", [](Database& db) { store::RecordStatistics(db).headCounts(); }},
        };
        if (read == "list") {
            // The list reads page by page as a view asks and reports the failure
            // once, in the general error report, after the read that met it.
            store::EmployeeListModel m(t.db());
            m.open(store::RecordQuery::all());
            // The count is read through an index, so it stays 300 even though a data page is
            // damaged.
            QCOMPARE(m.rowCount(), 300); // counted through an index: the count is whole
            // Reads the first cell of every row, so the pages holding the damaged one are fetched.
            for (int r = 0; r < m.rowCount(); ++r)
                m.text(r, 0);
            // QTRY_COMPARE keeps the event loop running until the report arrives. Exactly one must
            // arrive even though many rows failed.
            QTRY_COMPARE(prompts.log.size(), 1);
            QVERIFY2(prompts.log[0].startsWith("error: " + damaged), qPrintable(prompts.log[0]));
            return;
        }
        try {
            // Every other read must throw. Its text begins with the Chinese explanation and keeps
            // SQLite's "malformed" message.
            reads[read](t.db());
            QFAIL("the damaged page went unnoticed");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(damaged), qPrintable(e.text()));
            QVERIFY2(e.text().contains("malformed"), qPrintable(e.text()));
        }
    }

    // A server that cannot be reached: one Chinese message naming host and port,
    // and no connection left behind (the next opening starts afresh).
    void unreachableServerNamesHostAndPort() {
        QTemporaryDir dir;
        store::ConnectionSettings where;
        where.engine = store::Engine::PostgreSQL;
        where.host = dir.path() + "/no-server";
        where.port = 5999;
        where.database = "personnel";
        where.user = "clerk";
        // Two attempts: the second must fail with the same message, so the first left no half-made
        // connection to be reused.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                Database::open(where);
                QFAIL("opened a server that is not there");
            } catch (const DbError& e) {
                QVERIFY2(e.text().startsWith("无法连接数据库服务器 " + where.host + ":5999"),
                         qPrintable(e.text()));
            }
        }
        // Creating on the unreachable server must throw as well.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::create(where));
    }

    // A database file copied to a server holds the same rows with the same keys (so
    // the same table order), text with tabs, line ends and backslashes, NULLs and
    // photo bytes as they were; the change log's chain still verifies there, and new
    // rows continue after the copied keys. A second copy into the same database, and
    // a copy stopped halfway, change nothing there.
    void copyToServerAndBackKeepsEveryRow() {
        if (!TestDatabase::onServer())
            QSKIP("copies to the test server: runs as test_store_pg");
        QTemporaryDir dir;
        const QString file = dir.path() + "/source.mdb";
        Database::create(file);
        {
            auto source = Database::open(file);
            // The change log records this user for the rows written below; it is cleared once the
            // source is filled.
            store::changelog::setUser("admin");
            store::DeptStore depts(*source);
            // InsertDept returns the new department's key; the second department is placed under
            // the first.
            const int first = depts.InsertDept(0, true, "总部");
            depts.InsertDept(first, false, "财务\t部");
            store::EmployeeStore employees(*source);
            QByteArray photo;
            // A photo holding every byte value from 0 to 255 in order; only employee 1 gets it.
            for (int b = 0; b < 256; ++b)
                photo += char(b);
            const char* names[] = {"张三", "O'Brien\\x", "行一\n行二", "😀笑", "tab\there"};
            for (int i = 0; i < 5; ++i) {
                store::EmployeeRecord r;
                r.set("employee_id", QString::asprintf("%06d", i + 1));
                r.set("employee_name", QString::fromUtf8(names[i]));
                r.set("employee_birthday", "1980-02-29");
                r.photo = i == 0 ? photo : QByteArray();
                r.photoType = i == 0 ? "jpg" : "";
                employees.insertNumbered(r, true, i + 1);
            }
            // Removing 000002 leaves a gap in the keys, which the copy must keep.
            source->exec("DELETE FROM employee WHERE employee_id = '000002'"); // a gap
            source->exec("UPDATE employee SET employee_memo = NULL");
            store::changelog::setUser({});
        }
        // Opened read-only for copying, after the writing connection has closed.
        auto source = Database::openReadOnly(file);
        const store::ConnectionSettings where = TestDatabase::newEmptyServerDatabase();
        {
            ScriptedProgress stopping;
            // The copy is stopped after 5 progress steps. copyToServer must return false and, as
            // the next copy shows, leave nothing behind.
            stopping.stopAfter = 5;
            QVERIFY(!store::copyToServer(*source, where));
        }
        store::CopiedRows copied;
        QVERIFY(store::copyToServer(*source, where, &copied)); // the stopped one left nothing
        auto target = Database::open(where);
        // The server keeps the count of the copied employees (the list of all reads it).
        QCOMPARE(target
                     ->scalar("SELECT " + store::dialect::keptCount(store::Engine::PostgreSQL,
                                                                    store::tables::employee()))
                     .toLongLong(),
                 4);
        // And its counts by value: the names' first characters in the list's order.
        QStringList firstCharacters;
        QSqlQuery byCharacter = target->exec(store::dialect::firstCharactersQuery(
            store::Engine::PostgreSQL, store::tables::employee(), 2));
        while (store::nextRow(byCharacter))
            firstCharacters << byCharacter.value(0).toString() + "=" +
                                   byCharacter.value(1).toString();
        // The first characters of the four remaining names are 张, 行, 😀 and t. In code-point order
        // they run t (U+0074), 张 (U+5F20), 行 (U+884C), 😀 (U+1F600).
        QCOMPARE(firstCharacters, QStringList({"t=1", "张=1", "行=1", "😀=1"}));
        // Key column plus every described column, ordered by key. NULL reads NULL and byte values
        // read x followed by hex, so bytes and text cannot look alike.
        auto rowsOf = [](Database& db, const store::Table& t) {
            QStringList columns{t.key};
            for (const store::Column& c : t.columns)
                columns << c.name;
            QStringList rows;
            QSqlQuery q = db.exec(
                QString("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(", "), t.name, t.key));
            while (store::nextRow(q)) {
                QStringList values;
                for (int i = 0; i < columns.size(); ++i)
                    values << (q.value(i).isNull() ? "NULL"
                               : q.value(i).typeId() == QMetaType::QByteArray
                                   ? "x" + q.value(i).toByteArray().toHex()
                                   : q.value(i).toString());
                rows << values.join('|');
            }
            return rows;
        };
        QList<const store::Table*> all = store::tables::all();
        all << &store::tables::changeLog();
        // CopiedRows holds one entry for each described table plus the change log.
        QCOMPARE(copied.size(), all.size());
        for (const store::Table* t : all) {
            // Only tables with an empty primaryKey are compared value for value here.
            if (t->primaryKey.isEmpty()) {
                const QStringList rows = rowsOf(*source, *t);
                QCOMPARE(rowsOf(*target, *t), rows);
            }
        }
        QCOMPARE(rowsOf(*target, store::tables::employee()).size(), 4);
        // The first row, 000001, holds the photo, whose hex begins 00010203.
        QVERIFY(rowsOf(*target, store::tables::employee()).first().contains("x00010203"));
        QCOMPARE(store::changelog::verify(*target).outcome,
                 store::changelog::Verification::Outcome::Whole);
        // The name index was built on the server from the copied names.
        store::EmployeeListModel found(*target);
        // The one name containing 笑 must be found through the name index the server built.
        found.open(store::RecordQuery().where("employee_name", store::Condition::Contains, "笑"));
        QCOMPARE(found.rowCount(), 1);

        // And back into a new file: every table the same as the first file's, value
        // for value and in table order; a stopped copy or one onto an existing file
        // leaves nothing.
        const QString back = dir.path() + "/back.mdb";
        {
            ScriptedProgress stopping;
            stopping.stopAfter = 5;
            QVERIFY(!store::copyToFile(*target, back));
        }
        // After the stopped copy, the directory holds only the source file: no partial back.mdb
        // and no journal.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"source.mdb"});
        // Copying onto an existing file must throw rather than overwrite it.
        QVERIFY_THROWS_EXCEPTION(DbError, store::copyToFile(*target, file));
        store::CopiedRows copiedBack;
        QVERIFY(store::copyToFile(*target, back, &copiedBack));
        // The copy back carries as many rows per table as the copy to the server did.
        QCOMPARE(copiedBack, copied);
        QCOMPARE(QFileInfo(back).permissions() & kOthers, QFile::Permissions());
        {
            auto backFile = Database::open(back);
            // Every table of the copied-back file matches the source file row for row and value
            // for value, quoted so that the storage types must match too.
            QCOMPARE(everyRowOfFile(*backFile), everyRowOfFile(*source));
            QCOMPARE(store::changelog::verify(*backFile).outcome,
                     store::changelog::Verification::Outcome::Whole);
        }
        // The copied departments hold keys 1 and 2, so the next key must be 3: the server's
        // sequence continues after the copied keys.
        QCOMPARE(store::DeptStore(*target).InsertDept(0, true, "新部门"), 3);

        // A second copy into a database that already holds rows must throw and add nothing, so
        // dept still holds 3 rows.
        QVERIFY_THROWS_EXCEPTION(DbError, store::copyToServer(*source, where));
        QCOMPARE(target->scalar("SELECT count(*) FROM dept").toInt(), 3);
    }

    // The common failures carry a Chinese explanation before the database's own text.
    void failuresExplainedInChinese_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("original");
        QTest::newRow("read-only") << "readonly"
                                   << "数据库文件是只读的"
                                   << "attempt to write a readonly database";
        QTest::newRow("disk full") << "full"
                                   << "磁盘已满"
                                   << "database or disk is full";
        QTest::newRow("locked") << "locked"
                                << "数据库文件正被另一个程序使用"
                                << "database is locked";
    }
    void failuresExplainedInChinese() {
        SQLITE_ONLY("a read-only file, a full file system and another program's lock on the file");
        QFETCH(QString, cause);
        QFETCH(QString, explanation);
        QFETCH(QString, original);
        TestDatabase t;
        std::unique_ptr<QSqlDatabase> other;
        if (cause == "readonly") {
            // query_only makes every write fail as if the file were read-only.
            t.db().exec("PRAGMA query_only = ON");
        } else if (cause == "full") {
            const int pages = t.db().scalar("PRAGMA page_count").toInt();
            // The file may grow no larger than it is now, so the 20,000-character memo needs pages
            // it cannot get.
            t.db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        } else {
            other = std::make_unique<QSqlDatabase>(
                QSqlDatabase::addDatabase("QSQLITE", "other holder"));
            other->setDatabaseName(t.path());
            QVERIFY(other->open());
            // Another connection takes an exclusive lock on the same file, so the insert fails
            // with the database locked.
            QSqlQuery(*other).exec("BEGIN EXCLUSIVE");
        }
        try {
            t.db().exec("INSERT INTO employee (employee_id, employee_memo) VALUES ('1', ?)",
                        {QString(20000, 'x')});
            QFAIL("no failure");
        } catch (const DbError& e) {
            // The Chinese explanation comes first and the engine's own message follows it.
            QVERIFY2(e.text().startsWith(explanation), qPrintable(e.text()));
            QVERIFY2(e.text().contains(original), qPrintable(e.text()));
        }
        if (other) {
            // The Qt connection must be closed and its object destroyed before removeDatabase, or
            // Qt reports the connection as still in use.
            other->close();
            other.reset();
            QSqlDatabase::removeDatabase("other holder");
        }
    }

    // No photo reads back the same however it was stored: an empty photo, null or
    // not, is stored as NULL, never as a zero-length value.
    void emptyPhotoStoredAsNull_data() {
        QTest::addColumn<QByteArray>("photo");
        // When true, the row is first stored with a non-empty photo, and the empty photo arrives
        // by an update.
        QTest::addColumn<bool>("rewrite"); // stored by an update of a row with a photo
        QTest::newRow("insert, null array") << QByteArray() << false;
        QTest::newRow("insert, empty array") << QByteArray("") << false;
        QTest::newRow("update, empty array") << QByteArray("") << true;
    }
    void emptyPhotoStoredAsNull() {
        QFETCH(QByteArray, photo);
        QFETCH(bool, rewrite);
        TestDatabase t;
        store::EmployeeStore employees(t.db());
        store::EmployeeRecord r;
        r.set("employee_id", "000001");
        r.set("employee_name", "张三");
        r.photoType = "jpg";
        r.photo = rewrite ? QByteArray("not empty") : photo;
        employees.insertNumbered(r, true, 1);
        if (rewrite) {
            r.photo = photo;
            // PhotoWrite::Store writes the photo column on update; an empty array must clear it to
            // NULL.
            QVERIFY(employees.update(r, store::PhotoWrite::Store));
        }
        // Exactly one row, and its photo is NULL, not a zero-length blob.
        QCOMPARE(
            t.db().scalar("SELECT count(*) FROM employee WHERE employee_photo IS NULL").toInt(), 1);
        QVERIFY(employees.load("000001")->photo.isEmpty());
    }

    void gbkLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("chinese") << "张三" << 4;
        // Leading and trailing spaces are not counted, so "  张三 " counts as 张三.
        QTest::newRow("trimmed") << "  张三 " << 4;
        QTest::newRow("mixed") << "A张" << 3;
        // 25 Chinese characters at 2 bytes each make 50.
        QTest::newRow("25 chinese") << QString(25, QChar(0x4E2D)) << 50;
        QTest::newRow("outside gbk") << QString::fromUtf8("\xF0\x9F\x98\x80") << 4;
        QTest::newRow("euro is one gbk byte") << QStringLiteral("€") << 1;
    }
    void gbkLength() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(TextRules::gbkLength(text), bytes);
    }

    void gbkBytes() {
        QCOMPARE(TextRules::toGbk("中文"), QByteArray("\xD6\xD0\xCE\xC4"));
        QCOMPARE(TextRules::fromGbk(QByteArray("\xD6\xD0\xCE\xC4")), QStringLiteral("中文"));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // A character outside GBK must come back unchanged from the round trip.
        QCOMPARE(TextRules::fromGbk(TextRules::toGbk(emoji)), emoji); // not replaced by '?'
    }

    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "2005-03-01" << QDate(2005, 3, 1);
        // Month and day may be written with one digit each.
        QTest::newRow("short parts") << "2005-3-1" << QDate(2005, 3, 1);
        QTest::newRow("leap day") << "2004-02-29" << QDate(2004, 2, 29);
        // February 29 of a year that is not a leap year gives an invalid QDate, as do slashes and
        // an empty text.
        QTest::newRow("no leap day") << "2005-02-29" << QDate();
        QTest::newRow("slashes") << "2005/03/01" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(TextRules::parseDateText(text), date);
        // Every valid date is written back as exactly 10 characters, yyyy-MM-dd.
        if (date.isValid())
            QCOMPARE(TextRules::dateText(date).size(), 10);
    }

    void dateTextFormsAndSqlReadsIt() {
        TestDatabase t;
        QCOMPARE(TextRules::dateText(QDate(2005, 3, 1)), QStringLiteral("2005-03-01"));
        t.db().exec("INSERT INTO employee (employee_id, employee_birthday) VALUES ('1', ?)",
                    {TextRules::dateText(QDate(2005, 3, 1))});
        // Each engine's own date functions read the text as a date.
        const char* year = TestDatabase::onServer()
                               ? "SELECT extract(year FROM employee_birthday::date) FROM employee"
                               : "SELECT strftime('%Y', employee_birthday) FROM employee";
        QCOMPARE(t.db().scalar(year).toInt(), 2005);
        // From the sixth character on, the text is the month and day, 03-01.
        QCOMPARE(t.db().scalar("SELECT substr(employee_birthday, 6) FROM employee").toString(),
                 QStringLiteral("03-01"));
    }
};

// Creates a QCoreApplication with no GUI and runs every TestStore slot. The moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
