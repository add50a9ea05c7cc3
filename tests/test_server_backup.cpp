// Backup and restore of a database on a PostgreSQL server with pg_dump and pg_restore:
// the round trip, files of the wrong kind refused before anything changes, stopping
// and failing leaving both the server and the old backup as they were, and the window's
// messages.
#include "MainWindowFixture.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "ServerDatabase.h"
#include "TestDatabase.h"
#include "Widgets.h"
#include "app/Umain.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "maintenance/UDataBak.h"
#include "store/Connection.h"
#include "store/DatabaseFile.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/EmployeeFilters.h"
#include "store/RecordQuery.h"
#include "store/Tables.h"
#include <QAction>
#include <QTreeWidget>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The departments as the server holds them, in key order.
QString depts(const serverdb::Scratch& s) {
    return s.psql("SELECT string_agg(dept_name, ',' ORDER BY dept_id) FROM dept").trimmed();
}

// A scratch database with the program's tables and two departments.
struct Office {
    serverdb::Scratch server;
    QTemporaryDir folder;
    Office() {
        server.createProgramTables();
        server.psql("INSERT INTO dept (dept_name, dept_type) VALUES ('总部', 1), ('财务', 0)");
    }
    QString file(const QString& name) const { return folder.filePath(name); }
    // Only the files the test put there: no copy left behind.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

class TestServerBackup : public QObject {
    Q_OBJECT
private slots:
    // Backup, change, restore: the server holds the backed-up rows again; the backup is
    // the owner's only, and the progress counts the tables up to all of them.
    void roundTrip() {
        Office o;
        const QString bak = o.file("adjt.bak");
        QList<qint64> seen;
        QVERIFY(store::backupServerDatabase(o.server.settings(), bak, [&](qint64 done, qint64) {
            seen << done;
            return true;
        }));
        QVERIFY(readBytes(bak).startsWith("PGDMP"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(bak).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QVERIFY(seen.size() > 3);
        const int tables = store::serverBackupTables(bak);
        QCOMPARE(seen.last(), qint64(tables));

        o.server.psql("DELETE FROM dept WHERE dept_name = '财务'; "
                      "INSERT INTO dept (dept_name, dept_type) VALUES ('后来', 1)");
        seen.clear();
        QString logFailure;
        QVERIFY(store::restoreServerDatabase(
            bak, o.server.settings(),
            [&](qint64 done, qint64 total) {
                seen << done;
                return total == tables;
            },
            &logFailure));
        QCOMPARE(depts(o.server), QString("总部,财务"));
        QCOMPARE(seen.first(), 0);
        QCOMPARE(seen.last(), qint64(tables));
        QVERIFY2(logFailure.isEmpty(), qPrintable(logFailure));
        QCOMPARE(
            o.server.psql("SELECT count(*) FROM changelog WHERE log_action = '还原'").trimmed(),
            QString("1"));
        QCOMPARE(o.files(), QStringList{"adjt.bak"});
    }

    // The counts of employees the server keeps for its lists (all of them, and by value)
    // are right after a restore: of a backup that holds them, and of one made before
    // the server kept them (its employee table comes back without the triggers, beside
    // the count table of the database restored over); either way they follow later
    // writes again.
    void restoreKeepsEmployeeCounts() {
        Office o;
        const store::Table& employee = store::tables::employee();
        const store::BuiltQuery women =
            store::buildQuery(employee, store::filters::bySex("女"), store::Engine::PostgreSQL);
        // The bound value spelled in, for psql.
        const QString keptWomen =
            store::dialect::keptCountWhere(
                store::Engine::PostgreSQL, employee,
                store::keptCountFor(employee, store::filters::bySex("女").conditions), women.where)
                .replace("?", "'女'");
        const QString sql =
            QString(
                "SELECT coalesce(%1::text, 'none') || ' of ' || (SELECT count(*) FROM employee) "
                "|| ', women ' || coalesce(%2::text, 'none') || ' of ' || "
                "(SELECT count(*) FROM employee WHERE employee_sex = '女')")
                .arg(store::dialect::keptCount(store::Engine::PostgreSQL, employee), keptWomen);
        auto counts = [&] { return o.server.psql(sql).trimmed(); };
        auto add = [&](const QString& id, const QString& sex) {
            o.server.psql(
                QString("INSERT INTO employee (employee_id, employee_sex) VALUES ('%1', '%2')")
                    .arg(id, sex));
        };
        add("1", "女");
        add("2", "男");
        add("3", "女");
        QCOMPARE(counts(), QString("3 of 3, women 2 of 2"));
        const QString kept = o.file("kept.bak"), earlier = o.file("earlier.bak");
        QVERIFY(store::backupServerDatabase(o.server.settings(), kept));
        // As an earlier version left the database: none of the counts' objects.
        o.server.psql("DROP TABLE qinghe_kept_count; "
                      "DROP TRIGGER qinghe_kept_employee_added ON employee; "
                      "DROP TRIGGER qinghe_kept_employee_removed ON employee; "
                      "DROP TRIGGER qinghe_kept_employee_moved ON employee; "
                      "DROP TRIGGER qinghe_kept_employee_emptied ON employee; "
                      "DROP FUNCTION qinghe_kept_employee_added, qinghe_kept_employee_removed, "
                      "qinghe_kept_employee_moved, qinghe_kept_employee_emptied, "
                      "qinghe_kept_begin, qinghe_kept_pending_rows, qinghe_kept_commit, "
                      "qinghe_kept_fold");
        add("4", "女");
        QVERIFY(store::backupServerDatabase(o.server.settings(), earlier));
        {
            const auto opened = store::Database::open(o.server.settings()); // makes them again
        }
        QCOMPARE(counts(), QString("4 of 4, women 3 of 3"));
        add("5", "男");
        o.server.psql("UPDATE employee SET employee_sex = '男' WHERE employee_id = '1'");
        QCOMPARE(counts(), QString("5 of 5, women 2 of 2"));

        QVERIFY(store::restoreServerDatabase(kept, o.server.settings()));
        QCOMPARE(counts(), QString("3 of 3, women 2 of 2"));
        add("6", "女");
        add("7", "男");
        QCOMPARE(counts(), QString("5 of 5, women 3 of 3"));
        QVERIFY(store::restoreServerDatabase(earlier, o.server.settings()));
        QCOMPARE(counts(), QString("4 of 4, women 3 of 3"));
        o.server.psql("DELETE FROM employee WHERE employee_id IN ('1', '2')");
        o.server.psql("UPDATE employee SET employee_sex = NULL WHERE employee_id = '3'");
        QCOMPARE(counts(), QString("2 of 2, women 1 of 1"));
    }

    // Anything but this program's server backup is refused before the server changes.
    void wrongKindRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("an SQLite database") << "sqlite";
        QTest::newRow("random bytes") << "bytes";
        QTest::newRow("a dump of another database") << "other";
        QTest::newRow("no file") << "missing";
    }
    void wrongKindRefused() {
        QFETCH(QString, kind);
        Office o;
        const QString bak = o.file("adjt.bak");
        if (kind == "sqlite") {
            TestDatabase t(false);
            QVERIFY(QFile::copy(t.path(), bak));
        } else if (kind == "bytes") {
            writeBytes(bak, QByteArray(20000, '\x5a'));
        } else if (kind == "other") {
            serverdb::Scratch other;
            other.psql("CREATE TABLE dept (dept_id int, dept_name text)");
            // Our backup would refuse to keep it: pg_dump itself makes it.
            QProcess dump;
            dump.setProcessEnvironment(store::libpqEnvironment(other.settings()));
            dump.start("pg_dump", {"-Fc", "-w", "-f", bak});
            QVERIFY(dump.waitForFinished(60000) && dump.exitCode() == 0);
            QVERIFY_THROWS_EXCEPTION(
                store::DbError, store::backupServerDatabase(other.settings(), o.file("b.bak")));
        }
        bool progressed = false;
        QVERIFY_THROWS_EXCEPTION(store::DbError, store::restoreServerDatabase(
                                                     bak, o.server.settings(), [&](qint64, qint64) {
                                                         progressed = true;
                                                         return true;
                                                     }));
        QVERIFY(!progressed);
        QCOMPARE(depts(o.server), QString("总部,财务"));
    }

    // Stopped halfway, a restore leaves the server as it was (one transaction, ended
    // with its tool), a backup leaves the old backup and no copy beside it.
    void stoppingChangesNothing() {
        Office o;
        const QString bak = o.file("adjt.bak");
        QVERIFY(store::backupServerDatabase(o.server.settings(), bak));
        const QByteArray before = readBytes(bak);
        o.server.psql("INSERT INTO dept (dept_name, dept_type) VALUES ('后来', 1)");

        QVERIFY(!store::restoreServerDatabase(bak, o.server.settings(),
                                              [](qint64 done, qint64) { return done < 3; }));
        QCOMPARE(depts(o.server), QString("总部,财务,后来"));

        QVERIFY(!store::backupServerDatabase(o.server.settings(), bak,
                                             [](qint64 done, qint64) { return done < 3; }));
        QCOMPARE(readBytes(bak), before);
        QCOMPARE(o.files(), QStringList{"adjt.bak"});
    }

    // A server that cannot be reached: a failure in pg_dump's words naming the server,
    // the old backup kept.
    void unreachableServer() {
        QTemporaryDir folder;
        const QString bak = folder.filePath("adjt.bak");
        writeBytes(bak, "old");
        store::ConnectionSettings dead = serverdb::fromEnvironment();
        dead.host = "127.0.0.1";
        dead.port = 1;
        try {
            store::backupServerDatabase(dead, bak);
            QFAIL("backed up");
        } catch (const store::DbError& e) {
            QVERIFY2(e.text().startsWith("备份数据库服务器失败") && e.text().contains("127.0.0.1"),
                     qPrintable(e.text()));
        }
        QCOMPARE(readBytes(bak), QByteArray("old"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"adjt.bak"});
    }

    // The window on a server: the same messages as on the file, the progress in tables.
    void window() {
        Office o;
        TestDatabase t(true); // the program folder, where the backup goes
        ScriptedPrompts prompts;
        ScriptedProgress progress;
        {
            TForm_DataBak w(&t.db());
            w.setConnection(o.server.settings());
            w.Button1->setText("开始备份");
            w.Button1->click();
        }
        QCOMPARE(prompts.log, QStringList{"备份成功！"});
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].unit, QString("张表"));
        QVERIFY(readBytes(ProgramFolder::backupPath()).startsWith("PGDMP"));

        // An SQLite file in the backup's place is refused with the restore's message.
        QVERIFY(QFile::remove(ProgramFolder::backupPath()));
        QVERIFY(QFile::copy(t.path(), ProgramFolder::backupPath()));
        o.server.psql("INSERT INTO dept (dept_name, dept_type) VALUES ('后来', 1)");
        prompts.clear();
        prompts.confirmAnswers.enqueue(true);
        {
            TForm_DataBak w(nullptr);
            w.setConnection(o.server.settings());
            w.Button1->setText("开始还原");
            w.Button1->click();
        }
        QCOMPARE(prompts.messages(), QStringList{TForm_DataBak::restoreFailedText()});
        QCOMPARE(depts(o.server), QString("总部,财务,后来"));
    }
    // From the main window: "备份数据" and "还原数据" on the server the connection file
    // names; after the restore the window works on the restored rows.
    void mainWindowBacksUpAndRestores() {
        Office o;
        TestDatabase t(false); // the program folder: connection file and backup
        store::saveConnectionSettings(o.server.settings());
        ScriptedPrompts prompts;
        ScriptedProgress progress;
        TForm_Main w;
        modal::setHook(MainWindowFixture::logInAsAdmin);
        QVERIFY(w.Create());
        QCOMPARE(w.db().engine(), store::Engine::PostgreSQL);
        const auto pressButton1 = [](QDialog& d) {
            auto* bak = qobject_cast<TForm_DataBak*>(&d);
            if (!bak)
                return int(QDialog::Rejected);
            bak->Button1->click();
            return bak->result();
        };
        modal::setHook(pressButton1);
        w.action("N15")->trigger();
        QCOMPARE(prompts.messages(), QStringList{"备份成功！"});
        o.server.psql("DELETE FROM dept");
        w.FormShowRefresh();
        QTreeWidget* tree = part<QTreeWidget>(w, "dept_Tree");
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        prompts.clear();
        prompts.confirmAnswers.enqueue(true);
        w.action("N16")->trigger();
        modal::setHook({});
        QCOMPARE(prompts.messages(), QStringList{"数据还原成功"});
        QCOMPARE(depts(o.server), QString("总部,财务"));
        QCOMPARE(w.db().scalar("SELECT count(*) FROM dept").toInt(), 2);
        // The window reconnected and shows the restored departments.
        tree = part<QTreeWidget>(w, "dept_Tree");
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("总部"));
    }
};

QTEST_MAIN(TestServerBackup)
#include "test_server_backup.moc"
