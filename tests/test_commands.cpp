// The commands around the program (qinghe_newdb, qinghe_gen, make demo-db), run
// as built next to this test, and how the program's window takes the screen.
#include "app/ScreenFill.h"
#include "common/PasswordFile.h"
#include "common/PasswordHash.h"
#include "store/Database.h"
#include "store/Tables.h"
#include "store/UserStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Builds the path of a program that sits in the same directory as this test binary. Each command
// under test is found there, not on PATH.
QString command(const QString& name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The defaults of -1 and CrashExit stay in place when the run times out, so a timed-out run never
// looks like a clean exit.
struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

// Starts the named sibling program with args, optionally in workDir, and waits up to 240000 ms
// (four minutes). Both output streams are decoded with the local 8-bit encoding. When workDir is
// empty, the child inherits the test's working directory.
Run run(const QString& name, const QStringList& args, const QString& workDir = {}) {
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(command(name), args);
    Run r;
    // waitForFinished returns false on timeout or error. In that case the process is killed and
    // reaped, err becomes "timed out", and exitCode keeps its -1.
    if (!p.waitForFinished(240000)) {
        // The wait after kill reaps the child before the QProcess is destroyed at the end of this
        // function.
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A failed QVERIFY here records the failure and returns only from this helper; the calling test
// still runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Row counts of every table the generator writes, and the last employee number.
QMap<QString, qint64> counts(const QString& path) {
    // The map holds one entry per table name, each a COUNT(*). Because QCOMPARE on two such maps
    // checks every table at once, tests take a count before a run and compare it after. The table
    // names come from code, so they are concatenated into the SQL.
    auto db = store::Database::open(path);
    QMap<QString, qint64> result;
    QStringList names{"employee", "dept", "PrepSet"};
    for (const store::Table* t : store::tables::employeeRecordTables())
        names << t->name;
    for (const QString& name : names)
        result[name] = db->scalar("SELECT COUNT(*) FROM " + name).toLongLong();
    // The generator's last issued employee number, read from systemSet. After 30 and then 20
    // generated employees it must be 50.
    result["EndEmployee_id"] = db->scalar("SELECT EndEmployee_id FROM systemSet").toLongLong();
    return result;
}

// Sums the six history tables. value() gives 0 for a name missing from the map.
qint64 historyCount(const QMap<QString, qint64>& c) {
    qint64 sum = 0;
    for (const char* t : {"Family", "Leave", "AwardAndPenalize", "Cultivate", "MoveTo", "WorkStoy"})
        sum += c.value(t);
    return sum;
}

// An empty string means no admin password is stored. That is the state a new database is left in
// when no password file is given.
QString adminHash(const QString& path) {
    auto db = store::Database::open(path);
    return store::UserStore(*db).firstPasswordHash("admin").value_or(QString());
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs file bytes with the expected password. Leading and trailing blanks and tabs
    // are kept, CRLF loses its CR, and only the first line counts. An empty file or an empty first
    // line gives an empty password while the read still succeeds.
    void passwordFileIsTheFirstLineAsTyped_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("password");
        QTest::newRow("line") << QByteArray("secret\n") << "secret";
        QTest::newRow("blanks kept") << QByteArray("  two words \t\n") << "  two words \t";
        QTest::newRow("CR LF") << QByteArray("pw\r\nsecond\r\n") << "pw";
        QTest::newRow("no line break") << QByteArray("last") << "last";
        QTest::newRow("first line only") << QByteArray("a\nb\n") << "a";
        QTest::newRow("empty") << QByteArray("") << "";
        QTest::newRow("empty line") << QByteArray("\nx\n") << "";
        QTest::newRow("Chinese") << QByteArray("密码 1\n") << "密码 1";
    }

    // Besides the read value, it checks that a missing file makes readPasswordFile return false
    // and fill why.
    void passwordFileIsTheFirstLineAsTyped() {
        QFETCH(QByteArray, file);
        QFETCH(QString, password);
        QTemporaryDir dir;
        writeFile(dir.filePath("pw"), file);
        QString read, why;
        QVERIFY(readPasswordFile(dir.filePath("pw"), &read, &why));
        QCOMPARE(read, password);
        QVERIFY(!readPasswordFile(dir.filePath("missing"), &read, &why));
        QVERIFY(!why.isEmpty());
    }

    // The password has a leading and a trailing space. Both commands must hash it unchanged, so
    // the trimmed text must fail to verify. qinghe_gen runs with zero employees, so only the
    // database and its password are written.
    void bothCommandsTakeTheSamePassword() {
        QTemporaryDir dir;
        writeFile(dir.filePath("pw"), "  open sesame \n");
        const QString pw = dir.filePath("pw");
        const Run made = run("qinghe_newdb", {"--admin-password-file", pw, dir.filePath("a.mdb")});
        QCOMPARE(made.exitCode, 0);
        const Run filled = run(
            "qinghe_gen", {"--employees", "0", "--admin-password-file", pw, dir.filePath("b.mdb")});
        QCOMPARE(filled.exitCode, 0);
        for (const char* db : {"a.mdb", "b.mdb"}) {
            const QString hash = adminHash(dir.filePath(db));
            QVERIFY2(password::verify("  open sesame ", hash), db);
            QVERIFY(!password::verify("open sesame", hash));
        }
    }

    // The name looks like a SQLite URI with an in-memory mode. The command must instead create an
    // ordinary file with exactly this name in the working directory.
    void newDatabaseTakesItsPathLiterally() {
        QTemporaryDir dir;
        const QString name = "file:zz.mdb?mode=memory";
        const Run r = run("qinghe_newdb", {name}, dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("created " + name + " in "), qPrintable(r.out));
        // Including hidden entries means any side file, such as a journal, would also fail this
        // exact one-entry list.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QCOMPARE(counts(dir.filePath(name))["employee"], 0);
        QCOMPARE(adminHash(dir.filePath(name)), QString()); // no password: asked at first start

        // An existing file is left alone and no success is reported.
        writeFile(dir.filePath("other.mdb"), "not a database");
        // The relative name resolves against the working directory passed to run, which is the
        // temporary directory.
        const Run again = run("qinghe_newdb", {"other.mdb"}, dir.path());
        QVERIFY(again.exitCode != 0);
        QVERIFY(!again.out.contains("created"));
        QFile other(dir.filePath("other.mdb"));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("not a database"));
        // Only the new database and other.mdb exist; a failed run leaves no extra file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Each row gives one invalid value and the option it belongs to. The refusal on stderr must
    // name both the option and the value, which is always the last argument in the row.
    void generatorRefusesBadNumbers_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        QTest::newRow("SQL text") << QStringList{"--employees", "5; DROP TABLE employee"}
                                  << "--employees";
        QTest::newRow("negative") << QStringList{"--employees", "-5"} << "--employees";
        QTest::newRow("fraction") << QStringList{"--employees", "2.5"} << "--employees";
        QTest::newRow("empty") << QStringList{"--employees", ""} << "--employees";
        QTest::newRow("no departments") << QStringList{"--departments", "0"} << "--departments";
        QTest::newRow("seed word") << QStringList{"--seed", "x"} << "--seed";
        QTest::newRow("negative history") << QStringList{"--history", "-1"} << "--history";
        QTest::newRow("history word") << QStringList{"--history", "many"} << "--history";
    }

    // A refused run must exit normally with code 2, print nothing to stdout, and leave every table
    // count as it was. On a path that does not exist yet, it must not create the file.
    void generatorRefusesBadNumbers() {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        QTemporaryDir dir;
        const QString db = dir.filePath("adjt.mdb");
        // The database is made first so counts() can open it before and after the refused run.
        QCOMPARE(run("qinghe_newdb", {db}).exitCode, 0);
        const auto before = counts(db);
        const Run r = run("qinghe_gen", args + QStringList{db});
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(option) && r.err.contains(args.last()), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(counts(db), before);
        // Nothing is created for a refused run either.
        QVERIFY(run("qinghe_gen", args + QStringList{dir.filePath("new.mdb")}).exitCode == 2);
        QVERIFY(!QFile::exists(dir.filePath("new.mdb")));
    }

    void secondRunReusesTheDepartments() {
        QTemporaryDir dir;
        const QString db = dir.filePath("adjt.mdb");
        const Run first = run("qinghe_gen", {"--employees", "30", db});
        QCOMPARE(first.exitCode, 0);
        // The first run adds 50 departments by default. The report ends with the path, a time with
        // one decimal, and a newline.
        QVERIFY2(QRegularExpression("^added 50 departments, 30 employees and \\d+ history records "
                                    "to .*adjt.mdb in \\d+\\.\\d s\\n$")
                     .match(first.out)
                     .hasMatch(),
                 qPrintable(first.out));
        const auto once = counts(db);
        QCOMPARE(once["dept"], 50);
        QCOMPARE(once["employee"], 30);

        // A second run with a different seed must reuse the 50 departments and presets. It adds 20
        // employees, so the totals reach 50 and the counter continues to 50.
        const Run second = run("qinghe_gen", {"--employees", "20", "--seed", "7", db});
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.out.startsWith("added 0 departments, 20 employees"),
                 qPrintable(second.out));
        const auto twice = counts(db);
        QCOMPARE(twice["dept"], 50);
        QCOMPARE(twice["PrepSet"], once["PrepSet"]);
        QCOMPARE(twice["employee"], 50);
        QCOMPARE(twice["EndEmployee_id"], 50);
        // The new employees sit in the departments there were.
        auto open = store::Database::open(db);
        // Every employee, old or new, must have a first department that exists in dept with
        // dept_type 1.
        QCOMPARE(open->scalar("SELECT COUNT(*) FROM employee WHERE employee_firstdept NOT IN "
                              "(SELECT dept_name FROM dept WHERE dept_type = 1)")
                     .toInt(),
                 0);
    }

    void historyPerEmployee_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("perEmployee");
        // 1.575 is the expected number of history records per employee when --history is absent.
        // 3000 employees then give 4725 records.
        QTest::newRow("default") << QStringList{} << 1.575;
        QTest::newRow("six") << QStringList{"--history", "6"} << 6.0;
        QTest::newRow("half") << QStringList{"--history", "0.5"} << 0.5;
        QTest::newRow("none") << QStringList{"--history", "0"} << 0.0;
    }

    void historyPerEmployee() {
        QFETCH(QStringList, args);
        QFETCH(double, perEmployee);
        QTemporaryDir dir;
        const QString db = dir.filePath("adjt.mdb");
        QCOMPARE(
            run("qinghe_gen", QStringList{"--employees", "3000"} + args + QStringList{db}).exitCode,
            0);
        const auto c = counts(db);
        const double expected = 3000 * perEmployee;
        // The tolerance is 6% plus one record. For the default, |count − 4725| ≤ 284.5; for "none"
        // the count may be at most 1.
        QVERIFY2(qAbs(historyCount(c) - expected) <= 0.06 * expected + 1,
                 qPrintable(QString::number(historyCount(c))));
        // All six tables must be non-empty only when there is more than one record per employee.
        // At 0.5 some tables may legitimately stay empty.
        if (perEmployee > 1)
            for (const char* t :
                 {"Family", "Leave", "AwardAndPenalize", "Cultivate", "MoveTo", "WorkStoy"})
                QVERIFY2(c[t] > 0, t);
    }

    // Every generated life runs in order and nothing lies after today: born, at work
    // from sixteen on, joined, the contract and the history with the company after
    // joining, earlier employers before it.
    void generatedDatesAreConsistent() {
        QTemporaryDir dir;
        const QString db = dir.filePath("adjt.mdb");
        QCOMPARE(run("qinghe_gen", {"--employees", "2000", "--history", "3", db}).exitCode, 0);
        auto open = store::Database::open(db);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // %1 is filled with the table's employee column, giving a subquery for that row's employee
        // join date.
        const QString joined = QStringLiteral("(SELECT employee_joindate FROM employee "
                                              "WHERE employee_id = %1)");
        // Each condition matches the rows that break the order, so every table must match none.
        // For WorkStoy, an earlier employer must end by the join date and start no later than it
        // stops.
        const QList<QPair<QString, QString>> broken = {
            {"employee",
             "employee_birthday > ? OR employee_startworkdate < date(employee_birthday, "
             "'+16 years') OR employee_joindate < employee_startworkdate OR "
             "employee_joindate > ? OR employee_bargainstart < employee_joindate OR "
             "employee_bargainstart > ? OR employee_bargainstop <= employee_bargainstart"},
            {"Leave", "Leave_StartDate > ? OR Leave_StopDate > ? OR Leave_StopDate < "
                      "Leave_StartDate OR Leave_StartDate < " +
                          joined.arg("Leave_EmployeeID")},
            {"AwardAndPenalize",
             "AP_StartDate > ? OR AP_StartDate < " + joined.arg("AP_EmployeeID")},
            {"Cultivate", "Cultivate_StopDate > ? OR Cultivate_StopDate < Cultivate_StartDate "
                          "OR Cultivate_StartDate < " +
                              joined.arg("Cultivate_EmployeeID")},
            {"MoveTo", "MT_Date > ? OR MT_Date < " + joined.arg("MT_EmployeeID")},
            {"WorkStoy",
             "WS_StopDate > " + joined.arg("WS_EmployeeID") + " OR WS_StartDate > WS_StopDate"},
        };
        for (const auto& [table, condition] : broken) {
            // Each table must have rows, because zero broken rows in an empty table would prove
            // nothing.
            QVERIFY2(open->scalar("SELECT count(*) FROM " + table).toInt() > 0, qPrintable(table));
            // Each "?" stands for today.
            const QVariantList params(condition.count('?'), today);
            const int wrong =
                open->scalar("SELECT count(*) FROM " + table + " WHERE " + condition, params)
                    .toInt();
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1: %2 rows").arg(table).arg(wrong)));
        }
        // Some contracts have ended, some run on: the due lists have something to show.
        QVERIFY(
            open->scalar("SELECT count(*) FROM employee WHERE employee_bargainstop < ?", {today})
                .toInt() > 0);
        QVERIFY(
            open->scalar("SELECT count(*) FROM employee WHERE employee_bargainstop > ?", {today})
                .toInt() > 0);
    }

    // Rows cover the signal to send and whether the database existed before the interrupted run.
    void interruptedGeneratorLeavesTheDatabaseAsItWas_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("existing");
        QTest::newRow("Ctrl+C") << int(SIGINT) << true;
        QTest::newRow("SIGTERM") << int(SIGTERM) << true;
        QTest::newRow("killed") << int(SIGKILL) << true;
        QTest::newRow("Ctrl+C on a new file") << int(SIGINT) << false;
    }

    void interruptedGeneratorLeavesTheDatabaseAsItWas() {
        QFETCH(int, signal);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString db = dir.filePath("adjt.mdb");
        QMap<QString, qint64> before;
        if (existing) {
            // The existing database gets 5 employees and 10 departments, so the counts to preserve
            // are non-zero.
            QCOMPARE(run("qinghe_gen", {"--employees", "5", "--departments", "10", db}).exitCode,
                     0);
            before = counts(db);
        }
        QProcess p;
        // 100000 employees keep the generator running long enough to interrupt it mid-way.
        p.start(command("qinghe_gen"), {"--employees", "100000", db});
        QVERIFY(p.waitForStarted());
        // Wait until a tenth of the employees are in: departments, presets and
        // thousands of employees written, none committed.
        QString err;
        QElapsedTimer waited;
        waited.start();
        // Reads stderr in steps of up to one second, for at most 120 s, until the 10% progress
        // mark appears.
        while (!err.contains("(10%") && waited.elapsed() < 120000) {
            p.waitForReadyRead(1000);
            err += QString::fromLocal8Bit(p.readAllStandardError());
        }
        QVERIFY2(err.contains("(10%"), qPrintable(err));
        // Plain lines, not a line redrawn in place: the output is no terminal.
        QVERIFY(!err.contains('\r'));
        QVERIFY(err.startsWith("adding employees: 0 / 100000 employees (0%"));
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(60000));
        err += QString::fromLocal8Bit(p.readAllStandardError());
        if (signal == SIGKILL) {
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            // The exit code is 128 plus the signal number: 130 for SIGINT and 143 for SIGTERM.
            QCOMPARE(p.exitCode(), 128 + signal);
            QVERIFY2(err.contains("interrupted"), qPrintable(err));
            QVERIFY(p.readAllStandardOutput().isEmpty());
        }
        // An interrupted run must leave an existing database with identical counts, and must not
        // leave a new file at all.
        if (existing)
            QCOMPARE(counts(db), before);
        else
            QVERIFY(!QFile::exists(db));
    }

    void makeDemoCreatesAFilledDatabaseOnce() {
        QTemporaryDir dir;
        const QString db = dir.filePath("data/adjt.mdb");
        // BUILD points to the parent of the directory holding the test binaries.
        QDir bin(QCoreApplication::applicationDirPath());
        bin.cdUp();
        // make runs in the source tree with target demo-db. The database path lies in a data
        // subdirectory that does not exist yet.
        const QStringList args{"-C",
                               QStringLiteral(QINGHE_SOURCE_DIR),
                               "--no-print-directory",
                               "demo-db",
                               "BUILD=" + bin.path(),
                               "DB=" + db,
                               "DEMO_EMPLOYEES=40"};
        QProcess make;
        make.start("make", args);
        QVERIFY(make.waitForFinished(120000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
        const auto filled = counts(db);
        QCOMPARE(filled["employee"], 40);
        QCOMPARE(filled["dept"], 50);
        // A second time the database is there and stays as it is.
        make.start("make", args);
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
        QCOMPARE(counts(db), filled);
    }

    void windowFillsTheScreenWithoutAWindowManager() {
        // Shown at its design size, as a bare X server leaves a window asked to
        // maximise itself.
        QWidget window;
        // The 400x300 size is well under any usual screen, so the window starts smaller than the
        // available area.
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        // This precondition ensures that the comparison after fillScreen actually shows a change.
        QVERIFY(window.frameGeometry().width() < available.width());
        fillScreen(window);
        QCOMPARE(window.geometry(), available);

        // Through the program's start, whatever the platform does with maximising.
        QWidget main;
        main.resize(400, 300);
        // Maximising may finish asynchronously, so QTRY_COMPARE polls. It compares frameGeometry,
        // which includes any decorations, against the available area.
        showMaximizedFillingScreen(main);
        QTRY_COMPARE(main.frameGeometry().size(), available.size());
    }
};

// QTEST_MAIN creates the application object that command() relies on for applicationDirPath.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
