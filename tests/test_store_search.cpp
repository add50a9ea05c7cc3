// Searching the employee list by a part of the name through the name index, and
// keeping that index current under every write to the employees.
#include "ScriptedProgress.h"
#include "TestDatabase.h"
#include "store/Database.h"
#include "store/EmployeeFieldWrite.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeRemoval.h"
#include "store/EmployeeStore.h"
#include "store/Initialisation.h"
#include "store/PlannerStatistics.h"
#include "store/RecordQuery.h"
#include "store/RecordRowStream.h"
#include "store/Renumbering.h"
#include "store/Tables.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(store::RecordQuery)

using store::Condition;
using store::Database;

namespace {

// Names with what a search must treat literally or by code point: letters in
// both cases, digits, LIKE's wildcards and escape, quotes, blanks, characters
// outside the basic plane, repeated characters, an empty and a missing name.
const char* const kNames[] = {
    "张三",    "张三丰", "李四",     "王小明", "明明", "Anna", "anna",   "ANNA",
    "O'Brien", "100%",   "a_b",      "a%b",    "x\\y", "😀笑",  "笑😀😀",   "𠀀字",
    "",        "空 格 ", "张三张三", "李明华", "abc",  "AbC",  "\"引\"", "ab12",
    "Ω欧米伽", "ßtraße", "明",       "a",      "__",   "%%",   "明😀",    "三张三丰",
};

void addNamed(Database& db, const QStringList& names) {
    db.transaction([&] {
        const int base = db.scalar("SELECT count(*) FROM employee").toInt();
        for (int i = 0; i < names.size(); ++i)
            db.exec("INSERT INTO employee (employee_id, employee_name, employee_sex) "
                    "VALUES (?, ?, ?)",
                    {QString::asprintf("%06d", base + i + 1), names[i], i % 2 ? "男" : "女"});
        // A missing name too.
        db.exec("INSERT INTO employee (employee_id, employee_sex) VALUES (?, '男')",
                {QString::asprintf("%06d", base + int(names.size()) + 1)});
    });
}

QStringList fixtureNames() {
    QStringList names;
    for (const char* n : kNames)
        names << QString::fromUtf8(n);
    return names;
}

QStringList ids(QSqlQuery q) {
    QStringList result;
    while (q.next())
        result << q.value(0).toString();
    return result;
}

QStringList listed(store::RecordListModel& m) {
    QStringList result;
    for (int r = 0; r < m.rowCount(); ++r)
        result << m.text(r, "employee_id");
    return result;
}

// The rows of the index as they must be for the names in the table, computed
// here from the code points of each name.
QSet<QPair<qint64, qint64>> expectedGrams(Database& db) {
    QSet<QPair<qint64, qint64>> grams;
    QSqlQuery q = db.exec("SELECT rowid, employee_name FROM employee");
    while (q.next()) {
        const QList<uint> cps = q.value(1).toString().toUcs4();
        for (qsizetype i = 0; i < cps.size(); ++i) {
            const qint64 next = i + 1 < cps.size() ? qint64(cps[i + 1]) + 1 : 0;
            grams.insert({(qint64(cps[i]) << 21) | next, q.value(0).toLongLong()});
        }
    }
    return grams;
}

QSet<QPair<qint64, qint64>> storedGrams(Database& db) {
    QSet<QPair<qint64, qint64>> grams;
    QSqlQuery q = db.exec("SELECT gram, emp FROM " + store::tables::employeeNameGram().name);
    while (q.next())
        grams.insert({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return grams;
}

} // namespace

class TestStoreSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestDatabase> m_rows[3];

    Database& db() {
        if (!m_db) {
            m_db = std::make_unique<TestDatabase>();
            addNamed(m_db->db(), fixtureNames());
        }
        return m_db->db();
    }

private slots:
    // The index gives exactly the rows the plain tests give: instr for the main
    // window's search, LIKE (ASCII letters in either case, wildcards literal) for
    // the find window and the combination query; alone, beside another
    // condition, in another order, and streamed for an export.
    void searchMatchesPlainTest_data() {
        QTest::addColumn<QString>("text");
        for (const char* t :
             {"张",  "三",   "明",   "a",       "A",      "n",      "b",        "C",    "1",
              "%",   "_",    "'",    "\"",      "\\",     " ",      "😀",        "𠀀",   "Ω",
              "ß",   "张三", "三丰", "明明",    "nn",     "NN",     "aN",       "O'",   "a_",
              "_b",  "%b",   "0%",   "__",      "%%",     "x\\",    "😀笑",      "笑😀",  "😀😀",
              "空 ", "ab",   "Ab",   "张李",    "张三丰", "三张三", "张三张三", "100%", "abc",
              "bC",  "ANNA", "a_b",  "O'Brien", "😀😀😀",    "明明明", "ab12",     "xyz",  "格 "})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void searchMatchesPlainTest() {
        QFETCH(QString, text);
        QString pattern = text;
        pattern.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
        pattern = "%" + pattern + "%";
        struct Plain {
            Condition::Op op;
            QString test;
            QVariant value;
        };
        // On the server: strpos, and ILIKE, which in the byte-order ("C") collation of
        // the text columns folds ASCII letters only, as SQLite's LIKE does.
        const bool server = TestDatabase::onServer();
        const Plain plains[] = {
            {Condition::Contains,
             server ? "strpos(employee_name, ?) > 0" : "instr(employee_name, ?) > 0", text},
            {Condition::LikeContains,
             server ? "employee_name ILIKE ? ESCAPE '\\'" : "employee_name LIKE ? ESCAPE '\\'",
             pattern},
        };
        store::EmployeeListModel m(db());
        for (const Plain& p : plains) {
            const QStringList expected = ids(db().exec(
                "SELECT employee_id FROM employee WHERE " + p.test + " ORDER BY rowid", {p.value}));
            m.open(store::RecordQuery().where("employee_name", p.op, text));
            QCOMPARE(listed(m), expected);

            const QStringList expectedWomen =
                ids(db().exec("SELECT employee_id FROM employee WHERE employee_sex = '女' AND " +
                                  p.test + " ORDER BY employee_id DESC",
                              {p.value}));
            store::RecordQuery women =
                store::RecordQuery().where("employee_sex", Condition::Equal, "女");
            women.where("employee_name", p.op, text);
            women.order = {{"employee_id", true}};
            m.open(women);
            QCOMPARE(listed(m), expectedWomen);

            store::RecordRowStream rows(db(), store::tables::employee(), women, {"employee_id"});
            QStringList streamed;
            while (rows.next())
                streamed << rows.text(0);
            QCOMPARE(streamed, expectedWomen);
        }
    }

    // Every way the employees change keeps the index equal to the names, in the
    // same transaction: a rolled-back write leaves it as it was.
    void indexFollowsEveryWrite() {
        TestDatabase t;
        Database& d = t.db();
        addNamed(d, fixtureNames());
        QCOMPARE(storedGrams(d), expectedGrams(d));
        QVERIFY(storedGrams(d).size() > 50);

        store::EmployeeStore employees(d);
        std::optional<store::EmployeeRecord> r = employees.load("000001");
        QVERIFY(r);
        r->set("employee_name", QString::fromUtf8("赵六😀"));
        QVERIFY(employees.update(*r, store::PhotoWrite::Keep));
        QCOMPARE(storedGrams(d), expectedGrams(d));

        const qint64 second =
            d.scalar("SELECT rowid FROM employee WHERE employee_id = '000002'").toLongLong();
        store::writeEmployeeField(d, second, "employee_name", "Renamed");
        store::writeEmployeeField(d, second, "employee_sex", "男"); // name unchanged
        QCOMPARE(storedGrams(d), expectedGrams(d));

        store::deleteEmployeeWithRecords(d, "000003");
        store::EmployeeRecord added;
        added.set("employee_id", "000100");
        added.set("employee_name", QString::fromUtf8("新员工"));
        employees.insertNumbered(added, false, 100);
        QCOMPARE(storedGrams(d), expectedGrams(d));

        const auto before = storedGrams(d);
        QVERIFY_THROWS_EXCEPTION(store::DbError, d.transaction([&] {
            d.exec("UPDATE employee SET employee_name = 'gone' WHERE employee_id = '000004'");
            d.exec("DELETE FROM employee WHERE employee_id = '000005'");
            d.exec("INSERT INTO no_such_table VALUES (1)");
        }));
        QCOMPARE(storedGrams(d), before);

        // Renumbering changes the numbers, not the rows; the searches still find them.
        QCOMPARE(store::renumberEmployees(d).outcome, store::RenumberResult::Outcome::Renumbered);
        QCOMPARE(storedGrams(d), expectedGrams(d));
        store::EmployeeListModel m(d);
        m.open(store::RecordQuery().where("employee_name", Condition::Contains,
                                          QString::fromUtf8("员工")));
        QCOMPARE(listed(m),
                 ids(d.exec("SELECT employee_id FROM employee WHERE employee_name = '新员工'")));

        store::initialiseDatabase(d);
        QCOMPARE(storedGrams(d).size(), 0);
        addNamed(d, {"again", "再次"});
        QCOMPARE(storedGrams(d), expectedGrams(d));
        store::deleteEmployeeWithRecords(d, "000001"); // the trigger is back
        QCOMPARE(storedGrams(d), expectedGrams(d));
    }

    // A file made before the index existed gets it, filled, on its first opening
    // for writing (also when a restore opens a backup of such a file again).
    void olderFileGetsIndexOnOpening() {
        SQLITE_ONLY("files made before the name index; every server database is made with it");
        TestDatabase t;
        const QString g = store::tables::employeeNameGram().name;
        for (const char* kind : {"insert", "delete", "update"})
            t.db().exec(QString("DROP TRIGGER %1_%2").arg(g, kind));
        t.db().exec("DROP TABLE " + g);
        addNamed(t.db(), fixtureNames());
        t.db().reopen();
        QCOMPARE(storedGrams(t.db()), expectedGrams(t.db()));
        QVERIFY(!storedGrams(t.db()).isEmpty());
        addNamed(t.db(), {"后来"});
        QCOMPARE(storedGrams(t.db()), expectedGrams(t.db()));
    }

    // Opening such a file at its size takes a while (a million employees: some ten
    // seconds), so the upgrade reports its steps to the progress dialog: the name
    // index in parts of 20,000 employees, its writing, the statistics of two
    // tables. Stopping undoes the whole upgrade: the file keeps every byte, the
    // opening fails with its own message, and the next opening upgrades it.
    void olderFileUpgradeReportsProgress() {
        SQLITE_ONLY("files made before the name index; every server database is made with it");
        TestDatabase t;
        const QString g = store::tables::employeeNameGram().name;
        for (const char* kind : {"insert", "delete", "update"})
            t.db().exec(QString("DROP TRIGGER %1_%2").arg(g, kind));
        t.db().exec("DROP TABLE " + g);
        QStringList names;
        for (int i = 0; i < 45000; ++i)
            names << QString("职工%1").arg(i);
        addNamed(t.db(), names);
        const QString path = t.db().path();
        t.db().close();
        auto bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        QVERIFY(!before.isEmpty());
        // Stopped inside the first statement (the dialog's 取消 while one long
        // statement runs interrupts it), and between two steps.
        for (const qint64 stopAt : {0, 2}) {
            ScriptedProgress progress;
            progress.stopAfter = stopAt;
            try {
                t.db().reopen();
                QFAIL("the opening went on after the upgrade was stopped");
            } catch (const store::DbError& e) {
                QCOMPARE(e.text(), QString("数据库文件的升级已停止，文件没有改动。"));
            }
            QCOMPARE(progress.runs.size(), 1);
            QCOMPARE(progress.runs[0].done, stopAt);
            QVERIFY(progress.runs[0].ended);
            QVERIFY(bytes() == before);
        }
        QVERIFY(bytes() == before);
        ScriptedProgress progress;
        t.db().reopen();
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].text, QString("正在升级数据库文件"));
        QCOMPARE(progress.runs[0].unit, QString("步"));
        // 45,001 employees: three parts, the writing, two tables measured.
        QCOMPARE(progress.runs[0].total, 6);
        QCOMPARE(progress.runs[0].done, 6);
        QVERIFY(progress.runs[0].ended);
        QCOMPARE(storedGrams(t.db()), expectedGrams(t.db()));
        QVERIFY(t.db().scalar("SELECT count(*) FROM sqlite_stat1 WHERE tbl = ?", {g}).toInt() > 0);
        // Up to date now: the next opening reports nothing.
        t.db().reopen();
        QCOMPARE(progress.runs.size(), 1);
    }

    // Rows read in any order (the end first, as Ctrl+End does, then jumps back and
    // forth as a dragged scroll bar does) are the rows of a plain statement at the
    // same positions: every row, with and without missing rowids (rows deleted,
    // whose keys the file keeps, and also keys given apart, which it does not know
    // are missing), a filter in table order, sorts with ties and NULLs either way,
    // a filter with a sort; right after opening, and again once the list has
    // learned its positions while idle (then every far read walks from a known row).
    void farRowsMatchPlainQuery_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("gaps"); // 1: some rows deleted first; 2: and keys given apart
        using Q = store::RecordQuery;
        auto sorted = [](Q q, const char* column, bool descending) {
            q.order = {{column, descending}};
            return q;
        };
        const Q working = Q().where("employee_type", Condition::NotEqual, "辞职");
        for (int gaps : {0, 1, 2}) {
            const char* g = gaps == 2 ? ", rows deleted, keys apart" : gaps ? ", rows deleted" : "";
            auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(QString("%1%2").arg(name, g)));
            };
            *row("all") << Q() << "1 = 1 ORDER BY rowid" << gaps;
            *row("filter") << working
                           << "(employee_type <> '辞职' OR employee_type IS NULL) ORDER BY rowid"
                           << gaps;
            Q bySex;
            bySex.order = {{"employee_sex", true}, {"employee_birthday", false}};
            *row("two sort keys") << bySex
                                  << "1 = 1 ORDER BY employee_sex DESC NULLS LAST, "
                                     "employee_birthday ASC NULLS FIRST, rowid"
                                  << gaps;
            *row("ties ascending") << sorted(Q(), "employee_sex", false)
                                   << "1 = 1 ORDER BY employee_sex ASC NULLS FIRST, rowid" << gaps;
            *row("ties descending") << sorted(Q(), "employee_sex", true)
                                    << "1 = 1 ORDER BY employee_sex DESC NULLS LAST, rowid" << gaps;
            *row("NULLs first") << sorted(Q(), "employee_birthday", false)
                                << "1 = 1 ORDER BY employee_birthday ASC NULLS FIRST, rowid"
                                << gaps;
            *row("NULLs last") << sorted(Q(), "employee_birthday", true)
                               << "1 = 1 ORDER BY employee_birthday DESC NULLS LAST, rowid" << gaps;
            *row("filter, sorted") << sorted(working, "employee_birthday", true)
                                   << "(employee_type <> '辞职' OR employee_type IS NULL) ORDER BY "
                                      "employee_birthday DESC NULLS LAST, rowid"
                                   << gaps;
        }
    }
    void farRowsMatchPlainQuery() {
        QFETCH(store::RecordQuery, query);
        QFETCH(QString, plain);
        QFETCH(int, gaps);
        std::unique_ptr<TestDatabase>& t = m_rows[gaps];
        if (!t) { // one database of 20,000 rows for each kind
            t = std::make_unique<TestDatabase>();
            t->db().transaction([&] {
                for (int i = 0; i < 20000; ++i)
                    t->db().exec("INSERT INTO employee (rowid, employee_id, employee_sex, "
                                 "employee_type, employee_birthday) VALUES (?, ?, ?, ?, ?)",
                                 {i + 1 + (gaps == 2 && i >= 10000 ? 37 : 0),
                                  QString::asprintf("%06d", i), i % 3 ? "男" : "女",
                                  // the filter's column: the excluded value, two others, NULLs
                                  i % 7 == 0    ? QVariant("辞职")
                                  : i % 13 == 4 ? QVariant(QMetaType(QMetaType::QString))
                                  : i % 5 == 1  ? QVariant("试用")
                                                : QVariant("正式"),
                                  i % 11 == 5 || (i > 9000 && i < 9900)
                                      ? QVariant(QMetaType(QMetaType::QString))
                                      : QVariant(QString::asprintf("19%02d", i % 50))});
                if (gaps)
                    t->db().exec("DELETE FROM employee WHERE rowid % 1000 = 17 OR rowid < 5 OR "
                                 "rowid BETWEEN 12000 AND 12100");
            });
        }
        const QStringList expected =
            ids(t->db().exec("SELECT employee_id FROM employee WHERE " + plain));
        store::EmployeeListModel m(t->db());
        m.open(query);
        QCOMPARE(m.rowCount(), expected.size());
        // Every row in table order: the file's own record of its missing keys finds
        // any row at once, unless it does not add up (keys given apart).
        if (t->db().engine() == store::Engine::SQLite && query.conditions.isEmpty() &&
            query.order.isEmpty())
            QCOMPARE(m.positionsKnown(), gaps != 2);
        const int n = int(expected.size());
        const QList<int> rows{n - 1,     n - 40,   n / 2, n / 2 - 8192, 2047,    2048,
                              8191,      8192,     0,     16383,        16384,   n / 2 + 1,
                              3 * n / 4, n - 8193, 4095,  10000,        n - 2049};
        for (int row : rows)
            QCOMPARE(m.text(row, "employee_id"), expected[row]);
        QCOMPARE(listed(m), expected);

        m.open(query);
        QTRY_VERIFY_WITH_TIMEOUT(m.positionsKnown(), 20000);
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            QCOMPARE(m.text(*it, "employee_id"), expected[*it]);
        for (int row = n - 1; row >= 0; row -= 997)
            QCOMPARE(m.text(row, "employee_id"), expected[row]);
    }

    // The file's record of its missing employee keys (which the far rows of a
    // list in table order rely on) follows deletions, keys taken back, keys
    // changed and initialisation; a file that lacks it or whose record does not add
    // up (rows given keys apart, an earlier version) gets it whole when opened.
    void missingKeysAreKept() {
        SQLITE_ONLY("the record of missing keys is kept in SQLite files only");
        TestDatabase t;
        Database& db = t.db();
        const auto addEmployees = [&](int n) {
            db.transaction([&] {
                for (int i = 0; i < n; ++i)
                    db.exec("INSERT INTO employee (employee_id) VALUES (?)",
                            {QString::asprintf("%06d", i)});
            });
        };
        addEmployees(50);
        const auto recorded = [&] {
            return ids(db.exec("SELECT k FROM employee_key_gap WHERE k > (SELECT min(rowid) FROM "
                               "employee) AND k < (SELECT max(rowid) FROM employee) ORDER BY k"));
        };
        const auto missing = [&] {
            return ids(db.exec("WITH RECURSIVE n(k) AS (SELECT min(rowid) FROM employee UNION "
                               "ALL SELECT k + 1 FROM n WHERE k < (SELECT max(rowid) FROM "
                               "employee)) SELECT k FROM n WHERE k NOT IN (SELECT rowid FROM "
                               "employee) ORDER BY k"));
        };
        db.exec("DELETE FROM employee WHERE rowid IN (5, 6, 20)");
        db.exec("INSERT INTO employee (rowid, employee_id) VALUES (6, 'back')");
        db.exec("UPDATE employee SET rowid = 51 WHERE rowid = 30");
        QCOMPARE(recorded(), (QStringList{"5", "20", "30"}));
        QCOMPARE(recorded(), missing());

        // Unknown to the record: a deletion with its trigger gone, a key given apart.
        db.exec("DROP TRIGGER employee_key_gap_delete");
        db.exec("DELETE FROM employee WHERE rowid = 40");
        db.exec("INSERT INTO employee (rowid, employee_id) VALUES (75, 'apart')");
        QVERIFY(recorded() != missing());
        db.reopen();
        QCOMPARE(recorded(), missing());
        QCOMPARE(recorded().size(), 3 + 1 + 19 + 4);      // 5 20 30, 40, 51-69, 71-74
        db.exec("DELETE FROM employee WHERE rowid = 41"); // the trigger is back
        QCOMPARE(recorded(), missing());

        db.exec("DROP TABLE employee_key_gap"); // a file of an earlier version
        db.reopen();
        QCOMPARE(recorded(), missing());

        store::initialiseDatabase(db);
        QCOMPARE(db.scalar("SELECT count(*) FROM employee_key_gap").toInt(), 0);
        addEmployees(10);
        db.exec("DELETE FROM employee WHERE rowid = 4");
        QCOMPARE(recorded(), QStringList{"4"});
    }

    // With statistics, a query on sex and department walks the index of both (a
    // department's men) instead of the sex index (half the employees). A file
    // without statistics gets them when it is opened; a session's close keeps them
    // current. When that index leads and nothing else needs the rows it selects
    // (other conditions "column = value" on a column with an index of its own, name
    // parts the name index answers alone), those are looked up in their own index
    // by value and key ("probes") rather than by reading each row.
    void plannerPicksTheSelectiveIndex_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QString>("plain");
        // False where the engine picks that plan without statistics too.
        QTest::addColumn<bool>("statisticsNeeded");
        using Q = store::RecordQuery;
        const auto dept7 = [] {
            return Q().where("employee_firstdept", Condition::Equal, "部门7");
        };
        const QString deptSex = "INDEX ix_employee_dept_sex (employee_firstdept=? AND "
                                "employee_sex=?)";
        QTest::newRow("sex, department")
            << Q().where("employee_sex", Condition::Equal, "男")
                   .where("employee_firstdept", Condition::Equal, "部门7")
            << deptSex << QStringList() << "employee_sex = '男' AND employee_firstdept = '部门7'"
            << false;
        // A name part that many names hold (some 1,300 of 4,000) beside a department
        // of 100: the department's men are walked, the name's matches looked up.
        QTest::newRow("sex, department, common name part")
            << Q().where("employee_sex", Condition::Equal, "男")
                   .where("employee_firstdept", Condition::Equal, "部门7")
                   .where("employee_name", Condition::LikeContains, "7")
            << deptSex << QStringList()
            << "employee_sex = '男' AND employee_firstdept = '部门7' AND employee_name "
               "LIKE '%7%'"
            << false;
        // The type selects a third of the department's rows: a wrong look-up shows.
        QTest::newRow("department, type, sex, common name part")
            << dept7()
                   .where("employee_type", Condition::Equal, "类型7")
                   .where("employee_sex", Condition::Equal, "男")
                   .where("employee_name", Condition::Contains, "7")
            << deptSex << QStringList{"ix_employee_type (employee_type=? AND rowid=?)"}
            << "employee_firstdept = '部门7' AND employee_type = '类型7' AND employee_sex = '男' "
               "AND instr(employee_name, '7') > 0"
            << true;
        // Without the sex, the department index leads and the type is looked up.
        QTest::newRow("department, type, common name part")
            << dept7()
                   .where("employee_type", Condition::Equal, "类型7")
                   .where("employee_name", Condition::Contains, "7")
            << "INDEX ix_employee_dept"
            << QStringList{"ix_employee_type (employee_type=? AND rowid=?)"}
            << "employee_firstdept = '部门7' AND employee_type = '类型7' "
               "AND instr(employee_name, '7') > 0"
            << true;
        // The rows are read anyway for a range, or for a part of three characters
        // (the name itself is checked): no look-ups then.
        QTest::newRow("department, sex, range, common name part")
            << dept7()
                   .where("employee_sex", Condition::Equal, "男")
                   .where("employee_id", Condition::Less, "002000")
                   .where("employee_name", Condition::LikeContains, "7")
            << deptSex << QStringList()
            << "employee_firstdept = '部门7' AND employee_sex = '男' AND employee_id < "
               "'002000' AND employee_name LIKE '%7%'"
            << false;
        QTest::newRow("department, sex, common three-character part")
            << dept7()
                   .where("employee_sex", Condition::Equal, "男")
                   .where("employee_name", Condition::LikeContains, "员工1")
            << deptSex << QStringList()
            << "employee_firstdept = '部门7' AND employee_sex = '男' AND employee_name LIKE "
               "'%员工1%'"
            << false;
        // A rare one (one name): the name index leads, each match sought in the
        // index of department and sex.
        QTest::newRow("sex, department, rare name part")
            << Q().where("employee_sex", Condition::Equal, "男")
                   .where("employee_firstdept", Condition::Equal, "部门7")
                   .where("employee_name", Condition::LikeContains, "罕见")
            << "INDEX ix_employee_dept_sex (employee_firstdept=? AND employee_sex=? AND rowid=?)"
            << QStringList()
            << "employee_sex = '男' AND employee_firstdept = '部门7' AND employee_name "
               "LIKE '%罕见%'"
            << false;
    }
    // An index made when a file with statistics is opened is measured then, so
    // that the planner weighs it from the first query.
    void newIndexIsMeasuredOnOpening() {
        SQLITE_ONLY("SQLite's statistics table; the server measures its own indexes");
        TestDatabase t;
        t.db().transaction([&] {
            for (int i = 0; i < 200; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_sex, employee_firstdept) "
                            "VALUES (?, ?, ?)",
                            {QString::asprintf("%06d", i), i % 2 ? "男" : "女",
                             QString("部门%1").arg(i % 10)});
        });
        t.db().reopen();
        t.db().exec("DROP INDEX ix_employee_dept_sex");
        t.db().exec("DELETE FROM sqlite_stat1 WHERE idx = 'ix_employee_dept_sex'");
        t.db().reopen();
        QCOMPARE(t.db()
                     .scalar("SELECT stat FROM sqlite_stat1 WHERE idx = 'ix_employee_dept_sex'")
                     .toString(),
                 QString("200 20 20"));
    }
    void plannerPicksTheSelectiveIndex() {
        SQLITE_ONLY("SQLite's query plans and its statistics table; the server keeps its own");
        QFETCH(store::RecordQuery, query);
        QFETCH(QString, index);
        QFETCH(QStringList, probes);
        QFETCH(QString, plain);
        QFETCH(bool, statisticsNeeded);
        TestDatabase t;
        t.db().transaction([&] {
            for (int i = 0; i < 4000; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                            "employee_firstdept, employee_type) VALUES (?, ?, ?, ?, ?)",
                            {QString::asprintf("%06d", i),
                             i == 3447 ? QString("罕见") : QString("员工%1").arg(i),
                             (i / 40 + i) % 2 ? "男" : "女", QString("部门%1").arg(i % 40),
                             QString("类型%1").arg(i % 30)});
        });
        auto plan = [&] {
            const store::BuiltQuery b = store::buildQuery(
                store::tables::employee(), query, t.db().engine(),
                store::statistics::planFor(t.db(), store::tables::employee(), query));
            QSqlQuery q = t.db().exec(
                "EXPLAIN QUERY PLAN " + b.select(store::tables::employee(), {"rowid"}), b.params);
            QStringList lines;
            while (q.next())
                lines << q.value(3).toString();
            return lines.join("\n");
        };
        const auto expectedPlan = [&](const QString& p) {
            bool all = p.contains(index) && (!probes.isEmpty() || !p.contains("probe"));
            for (const QString& probe : probes)
                all = all && p.contains("SEARCH probe USING COVERING INDEX " + probe);
            return all;
        };
        if (statisticsNeeded)
            QVERIFY2(!expectedPlan(plan()), qPrintable(plan())); // no statistics yet
        t.db().reopen();
        const QString p = plan();
        QVERIFY2(expectedPlan(p), qPrintable(p));
        // Neither the sex nor the type index leads (half or a thirtieth of the rows).
        QVERIFY2(!p.contains(QRegularExpression(
                     "SEARCH employee USING (COVERING )?INDEX ix_employee_(sex|type) ")),
                 qPrintable(p));
        const QStringList expected =
            ids(t.db().exec("SELECT employee_id FROM employee WHERE " + plain + " ORDER BY rowid"));
        QVERIFY(!expected.isEmpty());
        store::EmployeeListModel m(t.db());
        m.open(query);
        QCOMPARE(listed(m), expected);
    }
};

QTEST_GUILESS_MAIN(TestStoreSearch)
#include "test_store_search.moc"
