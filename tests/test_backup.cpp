// Backup and restore of the database file from the main window: the window, its
// messages, what the files hold afterwards and the main window reconnected.
#include "MainWindowFixture.h"
#include "ScriptedProgress.h"

#include "app/StatusLine.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "maintenance/UDataBak.h"
#include "queries/UCombinationQuery.h"
#include "store/DatabaseFile.h"
#include "store/EmployeeListModel.h"
#include "store/Schema.h"

#include <QSqlRecord>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every row of every table, as text; the change log without its restore rows.
QStringList contentOf(const QString& path) {
    auto db = store::Database::openReadOnly(path);
    QStringList rows;
    const QStringList tables = store::schema::tableNames() << QStringLiteral("ChangeLog");
    for (const QString& table : tables) {
        QSqlQuery q = db->exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (store::nextRow(q)) {
            QStringList values{table};
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            if (!values.contains(QStringLiteral("还原")))
                rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// A restored file is the backup with one log row of the restore added.
void checkRestoredFrom(const QString& restored, const QString& backup) {
    QCOMPARE(contentOf(restored), contentOf(backup));
    auto db = store::Database::openReadOnly(restored);
    QCOMPARE(db->scalar("SELECT count(*) FROM ChangeLog WHERE log_action = '还原'").toInt(), 1);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// True when changing a folder's permissions stops this process from writing into it
// (not so for root, who writes anyway).
bool permissionsBind(const QString& folder) {
    const QString probe = folder + "/probe";
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile f(probe);
    const bool written = f.open(QIODevice::WriteOnly);
    f.close();
    QFile::remove(probe);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return !written;
}

// Files over this size cannot be written by this process while it lives: a write
// that fails midway, for root as for anyone.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Three employees, the main window started on them.
struct Company : MainWindowFixture {
    Company() {
        addDept("办公室", true);
        addEmployee("000001", "张三", "男", "办公室", "无");
        addEmployee("000002", "李四", "女", "办公室", "无");
        addEmployee("000003", "王五", "男", "办公室", "无");
        t.close(); // the main window's connection is the only one
    }
    QString data() const { return t.folder() + "/data"; }
    // Makes the database some tens of megabytes, so that a copy takes several blocks.
    void grow() {
        auto db = store::Database::open(mdb());
        db->transaction([&] {
            for (int i = 0; i < 8000; ++i)
                db->exec("INSERT INTO employee (employee_id, employee_memo) VALUES (?, ?)",
                         {QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0')),
                          QString(2000, QLatin1Char('x'))});
        });
    }
    QString mdb() const { return ProgramFolder::databasePath(); }
    QString bak() const { return ProgramFolder::backupPath(); }
    QStringList listed() const {
        QStringList r;
        for (int i = 0; i < mainList(*w)->rowCount(); ++i)
            r << mainList(*w)->text(i, "employee_name");
        return r;
    }
    QStringList dataFiles() const {
        return QDir(data()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Runs a command whose window is TForm_DataBak; press says which button to press
    // (or nothing, to close it); during runs while the window is shown.
    void runDataBak(const char* command, const char* press,
                    const std::function<void(TForm_DataBak&)>& during = {}) {
        caption.clear();
        modal::setHook([this, press, during](QDialog& d) {
            auto* window = qobject_cast<TForm_DataBak*>(&d);
            if (!window)
                return int(QDialog::Rejected);
            caption = window->windowTitle() + '/' + window->Button1->text();
            window->show();
            if (during)
                during(*window);
            if (press)
                window->findChild<QPushButton*>(press)->click();
            progress = window->ProgressBar1->value();
            return window->result();
        });
        w->action(command)->trigger();
    }
    void backup() { runDataBak("N15", "Button1"); }
    QString caption;
    int progress = -1;
};

// Every entry of a folder, whatever its kind.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A backup (or restore) run in a child process that is killed with SIGKILL once the
// new file holds data, as kill -9 during the copy would; the name of the file it
// left, empty when it did not go so.
QString killedCopy(bool restore) {
    const QString data = QFileInfo(ProgramFolder::databasePath()).absolutePath();
    const QStringList before = entries(data);
    const pid_t child = ::fork();
    if (child == 0) {
        const auto killed = [](qint64 done, qint64) {
            if (done > 0)
                ::raise(SIGKILL);
            return true;
        };
        try {
            if (restore) {
                store::restoreDatabase(ProgramFolder::backupPath(), ProgramFolder::databasePath(),
                                       killed);
            } else {
                auto db = store::Database::openReadOnly(ProgramFolder::databasePath());
                store::backupDatabase(*db, ProgramFolder::backupPath(), killed);
            }
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) ||
        WTERMSIG(status) != SIGKILL)
        return {};
    QStringList left = entries(data);
    for (const QString& name : before)
        left.removeOne(name);
    return left.size() == 1 ? left.first() : QString();
}

// Records the steps that put a new file in place while it lives.
struct FileSteps {
    QStringList steps;
    FileSteps() {
        store::setFileStepObserver([this](store::FileStep step) {
            switch (step) {
            case store::FileStep::SyncFile:
                steps << "sync file";
                break;
            case store::FileStep::Rename:
                steps << "rename";
                break;
            case store::FileStep::SyncFolder:
                steps << "sync folder";
                break;
            }
        });
    }
    ~FileSteps() { store::setFileStepObserver(nullptr); }
};

const QString kRestoreQuestion = QStringLiteral("确定要还原上次备份的内容吗？你的操作不可恢复！");
const QString kRestoreFailed =
    QStringLiteral("提示:\n\r\r还原失败！\n\r可能原因:当前数据库没有备份!\n\r请及时备份数据库!");

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupChangeRestore() {
        SQLITE_ONLY("the backup is a byte copy of the database file (the server's dump and "
                    "restore: test_server_backup)");
        Company f;
        QVERIFY(f.start());
        ScriptedProgress progress;
        f.backup();
        QCOMPARE(f.caption, QStringLiteral("备份数据/开始备份"));
        QCOMPARE(f.prompts.log, QStringList{"备份成功！"});
        QCOMPARE(f.progress, 1000);
        // A file under a megabyte counts as one, all of it done.
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].total, 1);
        QCOMPARE(progress.runs[0].done, 1);
        const QByteArray saved = bytesOf(f.mdb());
        QCOMPARE(bytesOf(f.bak()), saved);
        // Readable by its owner only (the owner's bits, the group's and the others').
        QCOMPARE(int(QFile::permissions(f.bak()) & 0x7077),
                 int(QFile::ReadOwner | QFile::WriteOwner));

        f.w->db().exec("DELETE FROM employee WHERE employee_id = '000002'");
        f.w->db().exec("UPDATE systemSet SET CorpName = '新公司'");
        f.w->FormShowRefresh();
        QCOMPARE(f.listed(), (QStringList{"张三", "王五"}));

        f.prompts.clear();
        f.prompts.confirmAnswers << true;
        f.runDataBak("N16", "Button1");
        QCOMPARE(f.caption, QStringLiteral("还原数据/开始还原"));
        QCOMPARE(f.prompts.log, (QStringList{"confirm: " + kRestoreQuestion, "数据还原成功"}));
        QCOMPARE(progress.runs.size(), 2);
        QCOMPARE(progress.runs[1].total, 1);
        QCOMPARE(progress.runs[1].done, 1);
        checkRestoredFrom(f.mdb(), f.bak());
        QCOMPARE(bytesOf(f.bak()), saved);
        // The main window works on the restored file.
        QCOMPARE(f.listed(), (QStringList{"张三", "李四", "王五"}));
        QCOMPARE(part<QTreeWidget>(*f.w, "dept_Tree")->topLevelItem(0)->text(0),
                 QStringLiteral("某某单位"));
        QCOMPARE(f.w->db().scalar("SELECT count(*) FROM employee").toInt(), 3);
        QCOMPARE(f.dataFiles(), (QStringList{"adjt.bak", "adjt.mdb"}));
    }

    // The window repaints while the copy runs: shown, the bar moves in steps.
    void progressMovesWhileCopying() {
        SQLITE_ONLY("progress in megabytes of the file copy");
        Company f;
        f.grow();
        QVERIFY(f.start());
        QList<int> values;
        f.runDataBak("N15", nullptr, [&](TForm_DataBak& window) {
            QObject::connect(window.ProgressBar1, &QProgressBar::valueChanged,
                             [&](int v) { values << v; });
            window.Button1->click();
        });
        QCOMPARE(f.prompts.log, QStringList{"备份成功！"});
        QVERIFY2(std::any_of(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }),
                 qPrintable(QString::number(values.size())));
        QCOMPARE(values.last(), 1000);
        QCOMPARE(bytesOf(f.bak()), bytesOf(f.mdb()));
    }

    // Stopped in the progress dialog midway: the file being replaced stands as it was,
    // no half copy is left, nothing more is said.
    void stoppedCopyChangesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("backup") << "N15"
                                << "正在备份数据";
        QTest::newRow("restore") << "N16"
                                 << "正在还原数据";
    }
    void stoppedCopyChangesNothing() {
        SQLITE_ONLY("a stopped copy of the database file (the server's: test_server_backup)");
        QFETCH(QString, command);
        QFETCH(QString, text);
        Company f;
        f.grow();
        QVERIFY(f.start());
        f.backup();
        f.w->db().exec("DELETE FROM employee WHERE employee_id = '000002'");
        f.w->FormShowRefresh();
        const QByteArray database = bytesOf(f.mdb());
        const QByteArray backup = bytesOf(f.bak());
        QVERIFY(database != backup);
        f.prompts.clear();

        ScriptedProgress progress;
        progress.stopAfter = 3; // megabytes
        if (command == "N16")
            f.prompts.confirmAnswers << true;
        f.runDataBak(qPrintable(command), "Button1");
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].text, text);
        QCOMPARE(progress.runs[0].unit, QStringLiteral("MB"));
        QVERIFY(progress.runs[0].total > 10);
        QVERIFY(progress.runs[0].done >= 3 && progress.runs[0].done < progress.runs[0].total);
        QVERIFY(progress.runs[0].ended);
        QCOMPARE(f.prompts.messages(), QStringList{});
        QCOMPARE(bytesOf(f.mdb()), database);
        QCOMPARE(bytesOf(f.bak()), backup);
        QCOMPARE(f.dataFiles(), (QStringList{"adjt.bak", "adjt.mdb"}));
        QCOMPARE(f.listed().size(), 8002);
    }

    void secondBackupReplacesFirst() {
        SQLITE_ONLY("the backup is a byte copy of the database file");
        Company f;
        QVERIFY(f.start());
        f.backup();
        f.w->db().exec("DELETE FROM employee");
        f.backup();
        QCOMPARE(f.prompts.log, (QStringList{"备份成功！", "备份成功！"}));
        QCOMPARE(bytesOf(f.bak()), bytesOf(f.mdb()));
        QCOMPARE(f.dataFiles(), (QStringList{"adjt.bak", "adjt.mdb"}));
    }

    void failingBackupKeepsTheOldOne_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only data folder") << "folder";
        QTest::newRow("write fails midway") << "size";
    }
    void failingBackupKeepsTheOldOne() {
        SQLITE_ONLY("a file copy failing on a read-only folder or the file size limit");
        QFETCH(QString, cause);
        Company f;
        QVERIFY(f.start());
        f.backup();
        const QByteArray old = bytesOf(f.bak());
        f.w->db().exec("DELETE FROM employee");
        f.prompts.clear();
        if (cause == "folder") {
            if (!permissionsBind(f.data()))
                QSKIP("running as root: a read-only folder does not stop writing; the "
                      "file size limit row makes the write fail instead");
            QFile::setPermissions(f.data(), QFile::ReadOwner | QFile::ExeOwner);
            f.backup();
            QFile::setPermissions(f.data(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            const qint64 size = QFileInfo(f.mdb()).size();
            QVERIFY(size > 8192);
            f.runDataBak("N15", nullptr, [&](TForm_DataBak& window) {
                FileSizeLimit limit(rlim_t(size / 2));
                window.Button1->click();
            });
        }
        QCOMPARE(f.prompts.log, QStringList{"备份失败！"});
        QCOMPARE(bytesOf(f.bak()), old);
        QCOMPARE(f.dataFiles(), (QStringList{"adjt.bak", "adjt.mdb"}));
    }

    // Whatever happens in the restore window, the main window reconnects and shows
    // every employee of the file as it then is.
    void restoreRefusedDeclinedOrCancelled_data() {
        QTest::addColumn<QString>("backup"); // "none", "garbage", "no leave table", "truncated",
                                             // "unreadable", "good"
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("no backup")
            << "none"
            << "Button1" << true << QStringList{"confirm: " + kRestoreQuestion, kRestoreFailed};
        QTest::newRow("not a database")
            << "garbage"
            << "Button1" << true << QStringList{"confirm: " + kRestoreQuestion, kRestoreFailed};
        QTest::newRow("lacks a table")
            << "no leave table"
            << "Button1" << true << QStringList{"confirm: " + kRestoreQuestion, kRestoreFailed};
        QTest::newRow("cut short")
            << "truncated"
            << "Button1" << true << QStringList{"confirm: " + kRestoreQuestion, kRestoreFailed};
        QTest::newRow("unreadable")
            << "unreadable"
            << "Button1" << true << QStringList{"confirm: " + kRestoreQuestion, kRestoreFailed};
        QTest::newRow("No") << "good"
                            << "Button1" << false << QStringList{"confirm: " + kRestoreQuestion};
        QTest::newRow("取消") << "good"
                              << "Button2" << false << QStringList{};
    }
    void restoreRefusedDeclinedOrCancelled() {
        SQLITE_ONLY(
            "backup files damaged as SQLite files (the server's refusals: test_server_backup)");
        QFETCH(QString, backup);
        QFETCH(QString, press);
        QFETCH(bool, answer);
        QFETCH(QStringList, log);
        Company f;
        QVERIFY(f.start());
        f.backup();
        const QByteArray good = bytesOf(f.bak());
        if (backup == "none")
            QVERIFY(QFile::remove(f.bak()));
        else if (backup == "garbage")
            writeBytes(f.bak(), QByteArray(good.size(), 'Q'));
        else if (backup == "no leave table")
            store::Database::open(f.bak())->exec("DROP TABLE leave");
        else if (backup == "truncated")
            writeBytes(f.bak(), good.left(good.size() - 4096)); // its last page lost
        else if (backup == "unreadable") {
            if (!permissionsBind(f.data()))
                QSKIP("running as root: file permissions do not stop reading");
            QFile::setPermissions(f.bak(), QFile::WriteOwner);
        }
        // A change after the backup, and a filtered list: both show whether the
        // main window reads the file anew.
        f.w->db().exec("DELETE FROM employee WHERE employee_id = '000001'");
        f.w->action("AllWomen")->trigger();
        QCOMPARE(f.listed(), QStringList{"李四"});
        const QByteArray current = bytesOf(f.mdb());

        f.prompts.clear();
        if (press == "Button1")
            f.prompts.confirmAnswers << answer;
        f.runDataBak("N16", qPrintable(press));
        QCOMPARE(f.prompts.log, log);
        QCOMPARE(bytesOf(f.mdb()), current);
        QCOMPARE(f.listed(), (QStringList{"李四", "王五"}));
        QCOMPARE(part<QLabel>(*f.w, "Label2")->text(), QStringLiteral("本单位现总共有　2　位职工"));
        QCOMPARE(f.dataFiles().filter("adjt.mdb"), QStringList{"adjt.mdb"});
    }

    // The new file reaches the disk before it takes the target's name, and the name
    // before the folder is synced: a crash leaves the old file or the whole new one.
    void newFileSyncedBeforeItTakesTheName_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("backup") << "N15";
        QTest::newRow("restore") << "N16";
    }
    void newFileSyncedBeforeItTakesTheName() {
        SQLITE_ONLY("the steps that put a copied database file in place");
        QFETCH(QString, command);
        Company f;
        QVERIFY(f.start());
        if (command == "N16")
            f.backup();
        f.prompts.clear();
        f.prompts.confirmAnswers << true;
        FileSteps recorded;
        f.runDataBak(qPrintable(command), "Button1");
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(recorded.steps, (QStringList{"sync file", "rename", "sync folder"}));
    }

    // A backup or restore killed midway leaves its new file behind: the next start,
    // backup or restore removes it, and leaves alone everything that only looks like
    // one (other names, a folder, a link, a pipe, another user's file, a file that a
    // running copy is writing).
    void leftoverOfKilledCopyRemoved_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("start") << "start";
        QTest::newRow("backup") << "backup";
        QTest::newRow("restore") << "restore";
    }
    void leftoverOfKilledCopyRemoved() {
        SQLITE_ONLY("a database file copy killed midway");
        QFETCH(QString, when);
        Company f;
        store::backupDatabase(*store::Database::openReadOnly(f.mdb()), f.bak());
        if (when != "start")
            QVERIFY(f.start());
        const QString data = f.data();
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("keep.txt");
        writeBytes(outside, "keep");
        for (const char* name : {"adjt.bak.abcde", "adjt.bak.abcdefg", "adjt.bak.abc-de",
                                 "xadjt.bak.abcdef", "adjt.bak", "adjt.mdb.journal"})
            if (!QFileInfo::exists(data + '/' + name))
                writeBytes(data + '/' + name, "keep");
        QVERIFY(QDir(data).mkdir("adjt.mdb.Folder"));
        QVERIFY(QFile::link(outside, data + "/adjt.bak.Link01"));
        QCOMPARE(::mkfifo(QFile::encodeName(data + "/adjt.bak.Fifo01").constData(), 0600), 0);
        writeBytes(data + "/adjt.mdb.Locked", "a copy under way");
        const int running =
            ::open(QFile::encodeName(data + "/adjt.mdb.Locked").constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(running >= 0);
        QCOMPARE(::flock(running, LOCK_EX), 0);
        if (::geteuid() == 0) {
            writeBytes(data + "/adjt.bak.Others", "another user's");
            QCOMPARE(
                ::chown(QFile::encodeName(data + "/adjt.bak.Others").constData(), 65534, 65534), 0);
        }
        const QStringList kept = entries(data);

        QStringList leftovers{killedCopy(false)};
        if (when != "backup")
            leftovers << killedCopy(true);
        for (const QString& name : leftovers)
            QVERIFY2(name.startsWith("adjt.") && name.size() == 15, qPrintable(name));
        QVERIFY(QFileInfo(data + '/' + leftovers.last()).size() > 0);

        f.prompts.clear();
        if (when == "start") {
            QVERIFY(f.start());
        } else if (when == "backup") {
            f.backup();
        } else {
            f.prompts.confirmAnswers << true;
            f.runDataBak("N16", "Button1");
        }
        // Beside them, the folder of the running copies' locks (store/Presence.h).
        QStringList after = entries(data);
        QStringList before = kept;
        after.removeOne("adjt.mdb-running");
        before.removeOne("adjt.mdb-running");
        QCOMPARE(after, before);
        QCOMPARE(bytesOf(outside), QByteArray("keep"));
        ::close(running);
    }

    // A query window left open (it is not modal) works on the restored file: the main
    // list and the connection it holds live through the restore.
    void openQueryWindowWorksAfterRestore() {
        Company f;
        QVERIFY(f.start());
        f.backup();
        f.w->db().exec("DELETE FROM employee WHERE employee_id = '000002'");
        f.w->action("MainMenu_CombinationQuery")->trigger();
        TForm_CombinationQuery* query = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* q = qobject_cast<TForm_CombinationQuery*>(top))
                query = q;
        QVERIFY(query);
        f.prompts.confirmAnswers << true;
        f.runDataBak("N16", "Button1");

        query->ComboBox1->setCurrentIndex(2); // 性别
        emit query->ComboBox1->activated(2);
        query->ComboBox2->setEditText("等于");
        query->Edit1->setText("女");
        QTest::mouseClick(query->SpeedButton3, Qt::LeftButton);
        QTest::mouseClick(query->SpeedButton2, Qt::LeftButton);
        QCOMPARE(f.listed(), QStringList{"李四"});
        QCOMPARE(part<QLabel>(*f.w, "Label2")->text(),
                 QStringLiteral("共有 1 位符合查询条件的职工"));
        delete query;
    }

    // After a restore the status line tells the reload's own time: neither the time
    // since the program started nor the minutes the restore window stood open.
    void statusLineTimesTheReloadAfterRestore() {
        Company f;
        QVERIFY(f.start());
        f.backup();
        QTest::qWait(1500); // the program has been running a while
        f.prompts.confirmAnswers << true;
        f.runDataBak("N16", "Button1", [](TForm_DataBak&) { QTest::qWait(1500); });
        const QRegularExpressionMatch shown =
            QRegularExpression("^载入程序耗时： (\\d+) 毫秒$")
                .match(part<StatusLine>(*f.w, "StatusBar1")->panelText(5));
        QVERIFY2(shown.hasMatch(), qPrintable(part<StatusLine>(*f.w, "StatusBar1")->panelText(5)));
        QVERIFY2(shown.captured(1).toInt() < 1500, qPrintable(shown.captured(1)));
    }

    // A database file that cannot be used any more once the restore window has closed
    // (here: overwritten meanwhile) ends the program as a failed start does.
    void unusableFileAfterRestoreEndsTheProgram() {
        SQLITE_ONLY("a database file overwritten while the program runs");
        Company f;
        QVERIFY(f.start());
        const QByteArray garbage(8192, 'Q');
        f.runDataBak("N16", "Button2", [&](TForm_DataBak&) { writeBytes(f.mdb(), garbage); });
        QCOMPARE(f.prompts.log, (QStringList{"<beep>", "数据库连接失败，程序即将关闭"}));
        QVERIFY(!f.w->isVisible());
        QCOMPARE(bytesOf(f.mdb()), garbage);
    }

    // The backup is only read: one marked read-only is restored all the same.
    void readOnlyBackupIsRestored() {
        SQLITE_ONLY("the backup is a byte copy of the database file");
        Company f;
        QVERIFY(f.start());
        f.backup();
        QVERIFY(QFile::setPermissions(f.bak(), QFile::ReadOwner));
        const QByteArray saved = bytesOf(f.bak());
        f.w->db().exec("DELETE FROM employee");
        f.prompts.clear();
        f.prompts.confirmAnswers << true;
        f.runDataBak("N16", "Button1");
        QCOMPARE(f.prompts.log, (QStringList{"confirm: " + kRestoreQuestion, "数据还原成功"}));
        checkRestoredFrom(f.mdb(), f.bak());
        QCOMPARE(bytesOf(f.bak()), saved);
        QCOMPARE(f.listed().size(), 3);
    }
};

QTEST_MAIN(TestBackup)
#include "test_backup.moc"
