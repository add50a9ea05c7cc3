// Several copies of the program on one database: who is connected, whole-database
// work alone, the others' changes seen. The other copy is a second connection of
// this process or, where its death matters, a second process (this program started
// again as a child that registers and waits).
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedProgress.h"
#include "common/Clock.h"
#include "history/UFamily.h"
#include "maintenance/UDataBak.h"
#include "store/ChangeWatch.h"
#include "store/DatabaseFile.h"
#include "store/DeptStore.h"
#include "store/EmployeeFieldWrite.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeRemoval.h"
#include "store/HistoryStore.h"
#include "store/Presence.h"
#include "users/UUserSet.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <iostream>
#include <string>

using store::presence::Registration;
using store::presence::WholeHold;

namespace {

// The child: opens the database the environment names, registers as 李四, says so
// on its output and stays until its input ends (or it is killed).
int runChild() {
    const QString database = qEnvironmentVariable("QINGHE_CHILD_DATABASE");
    auto db = TestDatabase::onServer()
                  ? store::Database::open(TestDatabase::serverSettings(database))
                  : store::Database::open(database);
    Registration entry(*db, QStringLiteral("李四"));
    std::cout << "registered " << entry.id() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// The database of a fixture as the child finds it: the file, or the server database.
QString childDatabase(const TestDatabase& t) {
    return t.settings().isServer() ? t.settings().database : t.path();
}

QStringList users(const QList<store::presence::Copy>& copies) {
    QStringList names;
    for (const auto& c : copies)
        names << c.user;
    return names;
}

qint64 entryRows(const store::Database& db) {
    return db.scalar("SELECT count(*) FROM RunningCopy").toLongLong();
}

QString refusal(const QString& user) {
    return QStringLiteral("还有 1 位用户在使用数据库：%1（%2），请他们退出后再试。")
        .arg(user, QSysInfo::machineHostName());
}

// Progress that gives the hold back at its first look, as the other copy's work
// ending while this copy waits.
class ReleaseWhileWaiting : public Progress {
public:
    explicit ReleaseWhileWaiting(std::unique_ptr<WholeHold>& hold) : m_hold(hold) {
        m_previous = &Progress::current();
        Progress::install(this);
    }
    ~ReleaseWhileWaiting() override { Progress::install(m_previous); }
    QStringList texts;

protected:
    void started(const QString& text, const QString&, qint64, QWidget*) override { texts << text; }
    bool reached(qint64) override {
        m_hold.reset();
        return true;
    }
    void finished() override {}

private:
    std::unique_ptr<WholeHold>& m_hold;
    Progress* m_previous = nullptr;
};

} // namespace

class TestPresence : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5))); }
    void cleanup() { Clock::setFixed({}); }

    // Each copy is listed with its user, computer and start while it runs, and its
    // entry is gone when it ends.
    void copiesRegisterAndLeave() {
        TestDatabase t;
        auto second = t.openAgain();
        Registration own(t.db(), "admin");
        {
            Registration other(*second, "李四");
            const auto copies = store::presence::liveCopies(t.db());
            QCOMPARE(users(copies), (QStringList{"admin", "李四"}));
            QCOMPARE(copies[1].computer, QSysInfo::machineHostName());
            QCOMPARE(copies[1].since, QString("2026-12-13 09:30:05"));
            QCOMPARE(copies[1].id, other.id());
        }
        QCOMPARE(users(store::presence::liveCopies(*second)), QStringList{"admin"});
        QCOMPARE(entryRows(t.db()), 1);
    }

    // A second program killed with SIGKILL cannot remove its entry: the entry is no
    // longer counted, whole-database work is allowed again, and the next copy to
    // register removes it.
    void killedCopyNoLongerCounted() {
        TestDatabase t;
        Registration own(t.db(), "admin");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QINGHE_CHILD_DATABASE", childDatabase(t));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning,
                                 20000);
        QVERIFY(child.readLine().startsWith("registered"));
        QCOMPARE(users(store::presence::liveCopies(t.db())), (QStringList{"admin", "李四"}));
        try {
            WholeHold hold(t.db(), &own);
            QFAIL("the hold was taken while another copy runs");
        } catch (const store::presence::Refused& e) {
            QCOMPARE(e.text(), refusal("李四"));
        }

        child.kill(); // SIGKILL: no destructor runs
        QVERIFY(child.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(users(store::presence::liveCopies(t.db())), QStringList{"admin"},
                                  10000);
        QCOMPARE(entryRows(t.db()), 2); // still there, but dead
        { WholeHold hold(t.db(), &own); }
        auto third = t.openAgain();
        Registration next(*third, "王五");
        QCOMPARE(entryRows(t.db()), 2); // the dead entry made room for the new one
        QCOMPARE(users(store::presence::liveCopies(t.db())), (QStringList{"admin", "王五"}));
    }

    // While one copy holds the whole database, another copy's write waits with a
    // message and goes on once the hold is given back; stopped while waiting, it
    // writes nothing. The holder's own writes pass.
    void writesWaitForTheHold() {
        TestDatabase t;
        auto other = t.openAgain();
        auto hold = std::make_unique<WholeHold>(t.db(), nullptr);
        const int own = store::DeptStore(t.db()).InsertDept(0, true, "本机部门");
        QVERIFY(own > 0);
        {
            ScriptedProgress stopped;
            stopped.stopAfter = 0;
            QVERIFY_THROWS_EXCEPTION(store::DbError,
                                     store::DeptStore(*other).InsertDept(0, true, "放弃的部门"));
            QCOMPARE(stopped.runs.size(), 1);
            QVERIFY(stopped.runs[0].text.startsWith("另一位用户正在维护整个数据库"));
        }
        QCOMPARE(t.db().scalar("SELECT count(*) FROM dept WHERE dept_name = '放弃的部门'").toInt(),
                 0);
        ReleaseWhileWaiting released(hold);
        store::DeptStore(*other).InsertDept(0, true, "等待后的部门");
        QCOMPARE(released.texts.size(), 1);
        QVERIFY(!hold);
        QCOMPARE(
            t.db().scalar("SELECT count(*) FROM dept WHERE dept_name = '等待后的部门'").toInt(), 1);
    }

    // Renumbering, initialisation and restore in the main window: refused, naming who
    // else is connected, before anything is asked or changed; allowed once the other
    // copy has ended.
    void wholeDatabaseWorkRefusedWhileOthersWork_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("done");
        QTest::newRow("renumbering") << "RepairNumber"
                                     << "您确实要如此操作吗？"
                                     << "修复完成";
        QTest::newRow("initialisation") << "Initialize"
                                        << "初始化将删除"
                                        << "初始化成功！";
        QTest::newRow("restore") << "N16"
                                 << ""
                                 << "";
    }
    void wholeDatabaseWorkRefusedWhileOthersWork() {
        QFETCH(QString, command);
        QFETCH(QString, question);
        QFETCH(QString, done);
        MainWindowFixture f;
        f.addEmployee("000001", "张三", "男", "总部", "");
        f.addEmployee("000003", "李四", "女", "总部", "");
        QVERIFY(f.start());
        auto other = f.t.openAgain();
        auto entry = std::make_unique<Registration>(*other, "李四");
        f.prompts.clear();
        {
            ScriptedDialogs none; // no window opens
            f.w->action(command)->trigger();
        }
        QCOMPARE(f.prompts.messages(), QStringList{refusal("李四")});
        QVERIFY(f.prompts.confirmTexts.isEmpty());
        QCOMPARE(f.t.db().scalar("SELECT count(*) FROM employee").toInt(), 2);
        QCOMPARE(f.t.db().scalar("SELECT max(employee_id) FROM employee").toString(),
                 QString("000003"));

        entry.reset();
        f.prompts.clear();
        {
            ScriptedDialogs dialogs;
            if (command == "N16")
                dialogs.expect<TForm_DataBak>([](TForm_DataBak& d) { d.reject(); });
            else
                f.prompts.confirmAnswers << true;
            f.w->action(command)->trigger();
        }
        if (!question.isEmpty()) {
            QCOMPARE(f.prompts.confirmTexts.size(), 1);
            QVERIFY(f.prompts.confirmTexts[0].contains(question));
            QCOMPARE(f.prompts.messages().size(), 1);
            QVERIFY(f.prompts.messages()[0].startsWith(done));
        }
        // Still registered, also after the database was closed around a restore.
        QCOMPARE(users(store::presence::liveCopies(f.t.db())), QStringList{"admin"});
    }

    // The user management window lists who is connected now, this copy marked.
    void userWindowListsConnectedCopies() {
        MainWindowFixture f;
        QVERIFY(f.start());
        auto other = f.t.openAgain();
        Registration entry(*other, "李四");
        TForm_UserSet window(f.w->db());
        window.setOwnCopy(f.w->registration()->id());
        window.show();
        QTreeWidget* list = window.ConnectedList;
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("admin（本机）"));
        QCOMPARE(list->topLevelItem(1)->text(0), QString("李四"));
        QCOMPARE(list->topLevelItem(1)->text(1), QSysInfo::machineHostName());
        QCOMPARE(list->topLevelItem(1)->text(2), QString("2026-12-13 09:30:05"));
    }

    // The main list follows another copy's changes: a changed row shows its new
    // value, a deleted one disappears, the current employee stays current, the order
    // stays, and the count line follows.
    void mainListFollowsOtherCopy() {
        MainWindowFixture f;
        const QStringList names{"赵一", "钱二", "孙三", "李四", "周五"};
        for (int i = 0; i < names.size(); ++i)
            f.addEmployee(QString("00000%1").arg(i + 1), names[i], "男", "总部", "");
        QVERIFY(f.start());
        f.w->action("MainMenu_Compositor2")->trigger(); // by name
        store::EmployeeListModel* list = mainList(*f.w);
        const auto column = [&](const QString& name) {
            QStringList values;
            for (int r = 0; r < list->rowCount(); ++r)
                values << list->text(r, name);
            return values;
        };
        const QStringList sorted = column("employee_name");
        QCOMPARE(sorted.size(), 5);
        const int current = sorted.indexOf("孙三");
        clickRow(*f.w, current);
        QCOMPARE(currentRow(*f.w), current);
        QLabel* count = part<QLabel>(*f.w, "Label2");
        QVERIFY(count->text().contains("5"));

        store::Database& other = f.t.db();
        const auto key = [&](const QString& id) {
            return other.scalar("SELECT rowid FROM employee WHERE employee_id = ?", {id})
                .toLongLong();
        };
        store::writeEmployeeField(other, key("000003"), "employee_memo", "别处改的");
        // The first in the order, so that the current row moves up by one.
        const QString gone = sorted.first();
        store::deleteEmployeeWithRecords(other, list->text(0, "employee_id"));
        if (!TestDatabase::onServer()) {
            // A file tells nothing by itself: the program looks when a window of it
            // becomes active.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(f.w.get(), &activate);
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), 4, 10000);
        QVERIFY(!column("employee_name").contains(gone));
        QStringList expected = sorted;
        expected.removeOne(gone);
        QCOMPARE(column("employee_name"), expected);
        QCOMPARE(list->text(currentRow(*f.w), "employee_name"), QString("孙三"));
        QCOMPARE(list->text(currentRow(*f.w), "employee_memo"), QString("别处改的"));
        QVERIFY(count->text().contains("4"));
        QVERIFY(!count->text().contains("5"));
    }

    // An open history window follows the other copy too: a record added there
    // appears, one deleted there disappears, the current record stays current.
    void historyWindowFollowsOtherCopy() {
        TestDatabase t;
        ScriptedPrompts prompts;
        auto other = t.openAgain();
        const auto add = [](store::Database& db, const QString& name) {
            return store::HistoryStore(db, store::tables::family())
                .insert({{"Family_EmployeeID", "000001"}, {"Family_Name", name}});
        };
        const qint64 first = add(t.db(), "甲");
        add(t.db(), "乙");
        add(t.db(), "丙");
        TForm_Family window(t.db(), {"000001", "张三", "生产部", "一车间"});
        window.show();
        store::RecordListModel* list = window.list;
        QCOMPARE(list->rowCount(), 3);
        window.grid->setCurrentIndex(list->index(1, 0));
        const int name = list->columnIndex("Family_Name");
        QCOMPARE(list->text(1, name), QString("乙")); // shown, as a painted grid has read it

        add(*other, "丁");
        store::HistoryStore(*other, store::tables::family()).remove(first);
        if (!TestDatabase::onServer()) {
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(&window, &activate);
        }
        QTRY_COMPARE_WITH_TIMEOUT(list->text(0, name), QString("乙"), 10000);
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->text(2, name), QString("丁"));
        QCOMPARE(window.grid->currentIndex().row(), 0);
        QCOMPARE(prompts.log, QStringList());
    }

    // A database file replaced under a copy (a restore by another program despite
    // everything): its next save says so plainly, and its watch tells the window.
    void replacedFileSaidPlainly() {
        SQLITE_ONLY("the file replaced under an open connection");
        TestDatabase t;
        const QString backup = t.folder() + "/copy.bak";
        QVERIFY(store::backupDatabase(t.db(), backup));
        auto other = t.openAgain();
        store::ChangeWatch watch(*other);
        QSignalSpy replaced(&watch, &store::ChangeWatch::replaced);
        QVERIFY(store::restoreDatabase(backup, t.path()));
        watch.check();
        QCOMPARE(replaced.size(), 1);
        watch.check(); // said once
        QCOMPARE(replaced.size(), 1);
        try {
            store::DeptStore(*other).InsertDept(0, true, "丢失的部门");
            QFAIL("a write to the replaced file passed");
        } catch (const store::DbError& e) {
            QVERIFY2(e.text().startsWith("数据库文件已被替换"), qPrintable(e.text()));
        }
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QINGHE_CHILD_DATABASE")) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QApplication app(argc, argv);
    TestPresence test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_presence.moc"
