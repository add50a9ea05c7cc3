// Several clerks on one database: two connections to the same database (the second
// standing for another copy of the program), on the SQLite file and on the server.
#include "EmployeeFormFill.h"
#include "HistoryFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "employees/Uemployee.h"
#include "history/WorkStoyGridModel.h"
#include "queries/WorkAgeList.h"
#include "settings/UDeptSet.h"
#include "store/ChangeLog.h"
#include "store/DeptStore.h"
#include "store/EmployeeFieldWrite.h"
#include "store/EmployeeRemoval.h"
#include "store/EmployeeStore.h"
#include "store/HistoryStore.h"
#include "store/RecordConflict.h"
#include "store/Tables.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <thread>

using hf::Kind;

namespace {

const QString Changed = store::RecordConflict::changedText();
const QString Removed = store::RecordConflict::removedText();
const QDateTime Now(QDate(2024, 5, 20), QTime(9, 30, 15));

// What the other clerk's change adds to the message.
QString byOther(const QString& action) {
    return QStringLiteral("\n（乙于 2024-05-20 09:30:15 %1）").arg(action);
}

// The employee 000001 and the clerks: "甲" works through the fixture's connection,
// "乙" through a second one.
struct Office {
    TestDatabase t;
    std::unique_ptr<store::Database> other = t.openAgain();
    ScriptedPrompts prompts;

    Office() {
        Clock::setFixed(Now);
        addDepts(t.db());
        for (const CurrentEmployee& e : {hf::Zhang, hf::Li})
            t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_firstdept, "
                        "employee_seconddept, employee_phototype, employee_birthday, "
                        "employee_joindate, employee_startworkdate, employee_bargainstart, "
                        "employee_bargainstop) VALUES (?, ?, ?, ?, 'NULL', '1980-03-09', "
                        "'2000-01-01', '2000-01-01', '2000-01-01', '2030-01-01')",
                        {e.id, e.name, e.firstDept, e.secondDept});
        store::changelog::setUser("甲");
    }
    ~Office() {
        store::changelog::setUser({});
        Clock::setFixed({});
    }
    store::Database& db() { return t.db(); }
    // Runs work as the other clerk, on the other connection.
    void asOther(const std::function<void(store::Database&)>& work) {
        store::changelog::setUser("乙");
        work(*other);
        store::changelog::setUser("甲");
    }
    QString employeeField(const QString& column, const QString& number = "000001") {
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM employee WHERE employee_id = ?").arg(column),
                    {number})
            .toString();
    }
    qint64 addRecord(const store::Table& table, const QString& marker) {
        const hf::Traits& tr = hf::traits(kindOf(table));
        QStringList columns{table.employeeColumn, tr.markerColumn};
        QVariantList values{hf::Zhang.id, marker};
        for (auto it = tr.record.begin(); it != tr.record.end(); ++it) {
            columns << it.key();
            values << it.value();
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        return db().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table.name, columns.join(", "), marks.join(", ")),
                           values, table.key);
    }
    QStringList markers(Kind k) {
        const store::Table& table = *hf::traits(k).table;
        QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(hf::traits(k).markerColumn, table.name, table.key));
        QStringList result;
        while (store::nextRow(q))
            result << q.value(0).toString();
        return result;
    }
    static Kind kindOf(const store::Table& table) {
        for (int k = hf::Family; k <= hf::WorkStoy; ++k)
            if (hf::traits(Kind(k)).table == &table)
                return Kind(k);
        qFatal("not a history kind");
    }
};

// Runs work(connection, index) on count threads at once, each with a connection of
// its own, started together; fails the test with the first error met.
void atOnce(const TestDatabase& t, int count,
            const std::function<void(store::Database&, int)>& work) {
    std::atomic<int> ready{0};
    QStringList errors;
    QMutex errorsLock;
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            try {
                std::unique_ptr<store::Database> db = t.openAgain();
                ++ready;
                while (ready.load() < count)
                    std::this_thread::yield();
                work(*db, i);
            } catch (const std::exception& e) {
                ++ready;
                const QMutexLocker lock(&errorsLock);
                errors << QString::fromUtf8(e.what());
            }
        });
    for (std::thread& th : threads)
        th.join();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
}

} // namespace

class ConcurrencyTest : public QObject {
    Q_OBJECT

private slots:
    // --- the entry form ------------------------------------------------------

    // Both clerks edit 000001; the one who saves second is refused, is told who
    // changed it and when, and nothing of his is stored.
    void entryFormRefusesASecondSave_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("changed") << false;
        QTest::newRow("deleted") << true;
    }
    void entryFormRefusesASecondSave() {
        QFETCH(bool, deleted);
        Office o;
        TForm_Employee mine(o.db(), Mode::Edit, "", "", "000001", nullptr);
        mine.show();
        o.asOther([&](store::Database& db) {
            if (deleted) {
                store::deleteEmployeeWithRecords(db, "000001");
                return;
            }
            store::EmployeeStore store(db);
            store::EmployeeRecord r = *store.load("000001");
            r.set("employee_name", "张三丰");
            QVERIFY(store.update(r, store::PhotoWrite::Keep));
        });
        fillValid(mine);
        mine.Edit2->setText("张小三");
        mine.Button1->click();
        QCOMPARE(o.prompts.log, (QStringList{"<beep>", (deleted ? Removed : Changed) +
                                                           byOther(deleted ? "删除" : "修改")}));
        QVERIFY(mine.isVisible()); // what was typed is still there
        if (deleted) {
            QCOMPARE(employeeCount(o.db()), 1); // 000001 is not stored again
        } else {
            QCOMPARE(o.employeeField("employee_name"), QStringLiteral("张三丰"));
            QCOMPARE(o.employeeField("employee_idcard"), QString());
        }

        // Opened again, the same form saves.
        if (!deleted) {
            o.prompts.clear();
            TForm_Employee again(o.db(), Mode::Edit, "", "", "000001", nullptr);
            again.show();
            fillValid(again);
            again.Button1->click();
            QCOMPARE(o.prompts.log, QStringList{"更新成功！"});
            QCOMPARE(o.employeeField("employee_name"), QStringLiteral("张三"));
        }
    }

    // Both add an employee from a form opened at the same time: the second gets
    // the next number, not a refusal.
    void entryFormsAddingAtOnceGetDifferentNumbers() {
        Office o;
        o.db().exec("DELETE FROM employee");
        TForm_Employee mine(o.db(), Mode::Add, "生产部", "一车间", {}, nullptr);
        TForm_Employee theirs(*o.other, Mode::Add, "生产部", "一车间", {}, nullptr);
        mine.show();
        theirs.show();
        QCOMPARE(mine.Edit1->text(), QStringLiteral("000001"));
        QCOMPARE(theirs.Edit1->text(), QStringLiteral("000001"));
        fillValid(theirs);
        theirs.Button1->click();
        fillValid(mine);
        mine.Edit2->setText("李四");
        mine.Button1->click();
        QCOMPARE(o.prompts.messages(),
                 (QStringList{"添加成功！", "添加成功！",
                              "职工编号000001已被其他用户使用，本职工的编号为000002。"}));
        QCOMPARE(o.employeeField("employee_name", "000001"), QStringLiteral("张三"));
        QCOMPARE(o.employeeField("employee_name", "000002"), QStringLiteral("李四"));
        QCOMPARE(lastNumber(o.db()), 2);
        QCOMPARE(mine.Edit1->text(), QStringLiteral("000003"));
    }

    // Clerks storing employees at the same moment, each from a number proposed
    // before any of them stored: every employee gets a number of his own, the
    // counter ends at the last, and the change log's chain stays whole.
    void addsAtTheSameMomentGetDifferentNumbers() {
        Office o;
        o.db().exec("DELETE FROM employee");
        constexpr int Clerks = 4;
        constexpr int Each = 10;
        atOnce(o.t, Clerks, [](store::Database& db, int clerk) {
            store::EmployeeStore store(db);
            for (int i = 0; i < Each; ++i) {
                store::EmployeeRecord r;
                r.set("employee_id", "000001");
                r.set("employee_name", QStringLiteral("职工%1-%2").arg(clerk).arg(i));
                if (!store.insertNumbered(r, false, 1).stored)
                    throw std::runtime_error("a number was taken twice");
            }
        });
        QCOMPARE(employeeCount(o.db()), Clerks * Each);
        QCOMPARE(o.db().scalar("SELECT count(DISTINCT employee_id) FROM employee").toInt(),
                 Clerks * Each);
        QCOMPARE(o.db().scalar("SELECT max(employee_id) FROM employee").toString(),
                 QStringLiteral("%1").arg(Clerks * Each, 6, 10, QLatin1Char('0')));
        QCOMPARE(lastNumber(o.db()), Clerks * Each);
        QCOMPARE(store::changelog::verify(o.db()).outcome,
                 store::changelog::Verification::Outcome::Whole);
    }

    // Clerks saving different employees at the same moment: every save stored, and
    // the change log's chain (each row continues from the one before) stays whole.
    void savesOfDifferentEmployeesAtOnce() {
        Office o;
        constexpr int Clerks = 4;
        constexpr int Each = 10;
        for (int c = 0; c < Clerks; ++c)
            o.db().exec("INSERT INTO employee (employee_id, employee_name) VALUES (?, '')",
                        {QStringLiteral("C%1").arg(c)});
        atOnce(o.t, Clerks, [](store::Database& db, int clerk) {
            store::EmployeeStore store(db);
            for (int i = 1; i <= Each; ++i) {
                store::EmployeeRecord r = *store.load(QStringLiteral("C%1").arg(clerk));
                r.set("employee_name", QString::number(i));
                store.update(r, store::PhotoWrite::Keep);
            }
        });
        QCOMPARE(o.db()
                     .scalar("SELECT count(*) FROM employee WHERE employee_id LIKE 'C%' AND "
                             "employee_name = '10' AND employee_version = 10")
                     .toInt(),
                 Clerks);
        QCOMPARE(store::changelog::rowCount(o.db()), Clerks * Each);
        QCOMPARE(store::changelog::verify(o.db()).outcome,
                 store::changelog::Verification::Outcome::Whole);
    }

    // A database made before the counters: opening it adds them (0 in every row),
    // and checked saves work on it at once.
    void databaseWithoutCountersIsUpgraded() {
        Office o;
        const qint64 key = o.addRecord(store::tables::family(), "甲");
        for (const store::Table* t : {&store::tables::employee(), &store::tables::family()})
            o.db().exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(t->name, t->version));
        o.other.reset();
        o.t.close();
        std::unique_ptr<store::Database> db = o.t.openAgain();
        QCOMPARE(db->scalar("SELECT employee_version FROM employee WHERE employee_id = '000001'")
                     .toInt(),
                 0);
        store::EmployeeStore employees(*db);
        store::EmployeeRecord r = *employees.load("000001");
        r.set("employee_name", "张小三");
        QVERIFY(employees.update(r, store::PhotoWrite::Keep));
        const store::HistoryStore family(*db, store::tables::family());
        QVERIFY(family.update(key, {{"Family_Name", "乙"}}, family.record(key)->version));
        QCOMPARE(db->scalar("SELECT Family_Version FROM Family").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(store::RecordConflict,
                                 employees.update(r, store::PhotoWrite::Keep));
    }

    // --- the six history windows --------------------------------------------

    void historyWindowRefusesASecondSave_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("deleted");
        for (int k = hf::Family; k <= hf::WorkStoy; ++k) {
            QTest::addRow("%s, changed", hf::KindNames[k]) << k << false;
            QTest::addRow("%s, deleted", hf::KindNames[k]) << k << true;
        }
    }
    void historyWindowRefusesASecondSave() {
        QFETCH(int, kind);
        QFETCH(bool, deleted);
        const Kind k = Kind(kind);
        const store::Table& table = *hf::traits(k).table;
        Office o;
        const qint64 key = o.addRecord(table, "甲");
        auto w = hf::open(k, o.db(), hf::Zhang);
        hf::selectRow(*w, 0);
        w->editButton->click();
        QVERIFY(w->isUpdateMode());
        o.asOther([&](store::Database& db) {
            store::HistoryStore store(db, table);
            if (deleted)
                QVERIFY(store.remove(key));
            else
                QVERIFY(store.update(key, {{hf::traits(k).markerColumn, "乙改"}}));
        });
        o.prompts.clear();
        hf::fillValid(k, *w, "甲改");
        w->saveButton->click();
        QCOMPARE(o.prompts.log, (QStringList{"<beep>", (deleted ? Removed : Changed) +
                                                           byOther(deleted ? "删除" : "修改")}));
        QCOMPARE(o.markers(k), deleted ? QStringList() : QStringList{"乙改"});
        QVERIFY(w->isUpdateMode()); // what was typed stays
    }

    // --- edits in place ------------------------------------------------------

    // The previous-employers grid and the seniority grid store a cell only when
    // the row is still as the grid read it.
    void gridEditsAreChecked_data() {
        QTest::addColumn<bool>("seniority");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("employers, changed") << false << false;
        QTest::newRow("employers, deleted") << false << true;
        QTest::newRow("seniority, changed") << true << false;
        QTest::newRow("seniority, deleted") << true << true;
    }
    void gridEditsAreChecked() {
        QFETCH(bool, seniority);
        QFETCH(bool, deleted);
        Office o;
        const store::Table& ws = store::tables::workStoy();
        const qint64 key = o.addRecord(ws, "甲公司");
        std::unique_ptr<store::RecordListModel> list;
        QString stored;
        if (seniority) {
            auto l = std::make_unique<queries::WorkAgeList>(o.db());
            l->open(queries::WorkAgeList::allEmployees());
            list = std::move(l);
        } else {
            auto l = std::make_unique<WorkStoyGridModel>(
                o.db(), hf::traits(hf::WorkStoy).table->listedColumns());
            l->open(store::HistoryStore::ofEmployee(ws, hf::Zhang.id));
            list = std::move(l);
        }
        QVERIFY(!list->text(0, 1).isEmpty()); // the row as the grid shows it
        o.asOther([&](store::Database& db) {
            if (seniority && deleted)
                store::deleteEmployeeWithRecords(db, "000001");
            else if (seniority)
                store::writeEmployeeField(db, list->rowKey(0), "employee_name", "张三丰");
            else if (deleted)
                QVERIFY(store::HistoryStore(db, ws).remove(key));
            else
                QVERIFY(store::HistoryStore(db, ws).update(key, {{"WS_Corp", "乙公司"}}));
        });
        // The name column of the seniority list, the employer of the other.
        const QModelIndex cell =
            seniority ? list->index(0, 2) : list->index(0, list->columnIndex("WS_Corp"));
        QVERIFY(!list->setData(cell, "丙"));
        const QString expected = (deleted ? Removed : Changed) + byOther(deleted ? "删除" : "修改");
        QTRY_COMPARE_WITH_TIMEOUT(o.prompts.messages(), QStringList{expected}, 5000);
        if (seniority)
            QCOMPARE(o.employeeField("employee_name"),
                     deleted ? QString() : QStringLiteral("张三丰"));
        else
            QCOMPARE(o.markers(hf::WorkStoy), deleted ? QStringList() : QStringList{"乙公司"});
    }

    // --- departments ---------------------------------------------------------

    // Two department windows showing the same list, both adding 财务部: one
    // department, which the second window then lists.
    void sameDepartmentAddedTwiceIsOne() {
        Office o;
        TForm_DeptSet mine(o.db());
        TForm_DeptSet theirs(*o.other);
        mine.show();
        theirs.show();
        theirs.Edit1->setText("财务部");
        QTest::mouseClick(theirs.addFirst, Qt::LeftButton);
        mine.Edit1->setText("财务部");
        QTest::mouseClick(mine.addFirst, Qt::LeftButton);
        QCOMPARE(o.db().scalar("SELECT count(*) FROM dept WHERE dept_name = '财务部'").toInt(), 1);
        QCOMPARE(mine.FirstDeptList->findItems("财务部", Qt::MatchExactly).size(), 1);
        // A namesake added on purpose, with the first one in the list, is a second one.
        mine.Edit1->setText("财务部");
        QTest::mouseClick(mine.addFirst, Qt::LeftButton);
        QCOMPARE(o.db().scalar("SELECT count(*) FROM dept WHERE dept_name = '财务部'").toInt(), 2);
        QCOMPARE(o.prompts.log, QStringList());
    }

    // The same, at the same moment: every name once, whoever adds it.
    void departmentsAddedAtTheSameMoment() {
        Office o;
        constexpr int Clerks = 3;
        constexpr int Names = 12;
        atOnce(o.t, Clerks, [](store::Database& db, int) {
            const store::DeptStore depts(db);
            for (int i = 0; i < Names; ++i)
                depts.InsertDept(1, false, QStringLiteral("科%1").arg(i), 0);
        });
        QCOMPARE(o.db()
                     .scalar("SELECT count(*) FROM dept WHERE dept_upid = 1 AND dept_name "
                             "LIKE '科%'")
                     .toInt(),
                 Names);
    }

    // --- another copy's lock -------------------------------------------------

    // Another copy holds a write open on 000001 for a moment: the save waits for
    // it, then stores (the other rolled back) or is refused (the other changed it).
    void saveWaitsForAnotherWrite_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("other rolls back") << false;
        QTest::newRow("other commits a change") << true;
    }
    void saveWaitsForAnotherWrite() {
        QFETCH(bool, otherCommits);
        Office o;
        TForm_Employee mine(o.db(), Mode::Edit, "", "", "000001", nullptr);
        mine.show();
        QSemaphore holding;
        const store::ConnectionSettings where = o.t.settings();
        const bool server = TestDatabase::onServer();
        QString failure;
        std::thread other([&] {
            try {
                std::unique_ptr<store::Database> db = store::Database::open(where);
                db->exec(server ? "BEGIN" : "BEGIN IMMEDIATE");
                db->exec("UPDATE employee SET employee_name = '张三丰', employee_version = "
                         "employee_version + 1 WHERE employee_id = '000001'");
                holding.release();
                // How long the other copy works; the save waits for it, not for this.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                db->exec(otherCommits ? "COMMIT" : "ROLLBACK");
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
                holding.release();
            }
        });
        QVERIFY(holding.tryAcquire(1, 10000));
        fillValid(mine);
        mine.Edit2->setText("张小三");
        mine.Button1->click();
        other.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (otherCommits) {
            QCOMPARE(o.prompts.log, (QStringList{"<beep>", Changed}));
            QCOMPARE(o.employeeField("employee_name"), QStringLiteral("张三丰"));
        } else {
            QCOMPARE(o.prompts.log, QStringList{"更新成功！"});
            QCOMPARE(o.employeeField("employee_name"), QStringLiteral("张小三"));
        }
    }

    // A lock that outlasts the busy timeout: the save gives up after waiting, with
    // the message that says why, and nothing is written.
    void lockOutlastingTheTimeoutIsReported() {
        SQLITE_ONLY("a server transaction waits for a row lock until it is released");
        Office o;
        TForm_Employee mine(o.db(), Mode::Edit, "", "", "000001", nullptr);
        mine.show();
        o.other->exec("BEGIN IMMEDIATE");
        fillValid(mine);
        mine.Edit2->setText("张小三");
        QElapsedTimer waited;
        waited.start();
        mine.Button1->click();
        QVERIFY2(waited.elapsed() >= 4000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(o.prompts.log,
                 (QStringList{"数据库正被另一个程序使用，操作没有完成。请关闭同时打开它的程序，"
                              "稍后再试。",
                              "更新不成功"}));
        o.other->exec("ROLLBACK");
        QCOMPARE(o.employeeField("employee_name"), QStringLiteral("张三"));
        QCOMPARE(store::changelog::rowCount(o.db()), 0);
    }

    // --- serialization failures on the server ---------------------------------

    // A transaction ended by a serialization failure runs once more; failing again,
    // it is reported and nothing is stored.
    void serializationFailureIsRetriedOnce_data() {
        QTest::addColumn<int>("failures");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
    }
    void serializationFailureIsRetriedOnce() {
        QFETCH(int, failures);
        if (!TestDatabase::onServer())
            QSKIP("server only: SQLite has no serialization failures");
        Office o;
        o.db().exec("CREATE SEQUENCE tries");
        o.db().exec(QStringLiteral("CREATE FUNCTION fail_serialization() RETURNS trigger AS $$ "
                                   "BEGIN IF nextval('tries') <= %1 THEN RAISE EXCEPTION "
                                   "'could not serialize' USING ERRCODE = '40001'; END IF; "
                                   "RETURN NEW; END $$ LANGUAGE plpgsql")
                        .arg(failures));
        o.db().exec("CREATE TRIGGER fail_serialization BEFORE UPDATE ON employee FOR EACH ROW "
                    "EXECUTE FUNCTION fail_serialization()");
        store::EmployeeStore store(o.db());
        store::EmployeeRecord r = *store.load("000001");
        r.set("employee_name", "张小三");
        bool stored = false;
        try {
            stored = store.update(r, store::PhotoWrite::Keep);
        } catch (const store::DbError& e) {
            QVERIFY2(e.text().contains("40001") || e.text().contains("serialize"),
                     qPrintable(e.text()));
        }
        QCOMPARE(o.db().scalar("SELECT last_value FROM tries").toInt(), 2); // two runs
        QCOMPARE(stored, failures == 1);
        QCOMPARE(o.employeeField("employee_name"),
                 failures == 1 ? QStringLiteral("张小三") : QStringLiteral("张三"));
        QCOMPARE(o.prompts.log,
                 failures == 1 ? QStringList()
                               : QStringList{"其他用户正在同时修改同样的数据，重试一次仍未完成，"
                                             "修改没有保存。请稍后再试。"});
        QCOMPARE(store::changelog::rowCount(o.db()), failures == 1 ? 1 : 0);
    }
};

QTEST_MAIN(ConcurrencyTest)
#include "test_concurrency.moc"
