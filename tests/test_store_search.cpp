// Searching the employee list by a part of the name through the name index, and
// keeping that index current under every write to the employees.
#include "TestDatabase.h"
#include "store/Database.h"
#include "store/EmployeeFieldWrite.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeRemoval.h"
#include "store/EmployeeStore.h"
#include "store/Initialisation.h"
#include "store/RecordQuery.h"
#include "store/RecordRowStream.h"
#include "store/Renumbering.h"
#include "store/Tables.h"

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
    std::unique_ptr<TestDatabase> m_rows[2];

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

    // Rows read in any order (the end first, as Ctrl+End does, then jumps back and
    // forth as a dragged scroll bar does) are the rows of a plain statement at the
    // same positions: every row, with and without missing rowids, a filter in
    // table order, and sorts with ties.
    void farRowsMatchPlainQuery_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("gaps"); // some rows deleted first
        using Q = store::RecordQuery;
        for (bool gaps : {false, true}) {
            const char* g = gaps ? ", rows deleted" : "";
            QTest::newRow(qPrintable(QString("all%1").arg(g)))
                << Q() << "1 = 1 ORDER BY rowid" << gaps;
            QTest::newRow(qPrintable(QString("filter%1").arg(g)))
                << Q().where("employee_type", Condition::NotEqual, "辞职")
                << "(employee_type <> '辞职' OR employee_type IS NULL) ORDER BY rowid" << gaps;
            Q bySex;
            bySex.order = {{"employee_sex", true}, {"employee_birthday", false}};
            QTest::newRow(qPrintable(QString("sorted with ties%1").arg(g)))
                << bySex << "1 = 1 ORDER BY employee_sex DESC, employee_birthday, rowid" << gaps;
        }
    }
    void farRowsMatchPlainQuery() {
        QFETCH(store::RecordQuery, query);
        QFETCH(QString, plain);
        QFETCH(bool, gaps);
        std::unique_ptr<TestDatabase>& t = m_rows[gaps];
        if (!t) { // one database of 20,000 rows for each kind
            t = std::make_unique<TestDatabase>();
            t->db().transaction([&] {
                for (int i = 0; i < 20000; ++i)
                    t->db().exec("INSERT INTO employee (employee_id, employee_sex, employee_type, "
                                 "employee_birthday) VALUES (?, ?, ?, ?)",
                                 {QString::asprintf("%06d", i), i % 3 ? "男" : "女",
                                  i % 7 ? "正式" : "辞职", QString::asprintf("19%02d", i % 50)});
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
        const int n = int(expected.size());
        for (int row : {n - 1, n - 40, n / 2, n / 2 - 8192, 8191, 8192, 0, 16383, 16384, n / 2 + 1,
                        3 * n / 4, n - 8193}) {
            QCOMPARE(m.text(row, "employee_id"), expected[row]);
        }
        QCOMPARE(listed(m), expected);
    }

    // With statistics, a query on sex and department walks the department index
    // (a few rows) instead of the sex index (half the employees). A file without
    // statistics gets them when it is opened; a session's close keeps them current.
    void plannerPicksTheSelectiveIndex_data() {
        QTest::addColumn<store::RecordQuery>("query");
        QTest::addColumn<QString>("index");
        using Q = store::RecordQuery;
        QTest::newRow("sex, department")
            << Q().where("employee_sex", Condition::Equal, "男")
                   .where("employee_firstdept", Condition::Equal, "部门7")
            << "ix_employee_dept";
        // The name index or the department index, either leaves the sex index.
        QTest::newRow("sex, department, name")
            << Q().where("employee_sex", Condition::Equal, "女")
                   .where("employee_firstdept", Condition::Equal, "部门7")
                   .where("employee_name", Condition::LikeContains, "7")
            << "";
    }
    void plannerPicksTheSelectiveIndex() {
        SQLITE_ONLY("SQLite's query plans and its statistics table; the server keeps its own");
        QFETCH(store::RecordQuery, query);
        QFETCH(QString, index);
        TestDatabase t;
        t.db().transaction([&] {
            for (int i = 0; i < 4000; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                            "employee_firstdept, employee_type) VALUES (?, ?, ?, ?, ?)",
                            {QString::asprintf("%06d", i), QString("员工%1").arg(i),
                             i % 2 ? "男" : "女", QString("部门%1").arg(i % 40),
                             QString("类型%1").arg(i % 30)});
        });
        auto plan = [&] {
            const store::BuiltQuery b = store::buildQuery(store::tables::employee(), query);
            QSqlQuery q = t.db().exec(
                "EXPLAIN QUERY PLAN " + b.select(store::tables::employee(), {"rowid"}), b.params);
            QStringList lines;
            while (q.next())
                lines << q.value(3).toString();
            return lines.join("\n");
        };
        QVERIFY2(plan().contains("ix_employee_sex"), qPrintable(plan())); // no statistics yet
        t.db().reopen();
        if (!index.isEmpty())
            QVERIFY2(plan().contains(index), qPrintable(plan()));
        QVERIFY2(!plan().contains("ix_employee_sex"), qPrintable(plan()));
    }
};

QTEST_GUILESS_MAIN(TestStoreSearch)
#include "test_store_search.moc"
