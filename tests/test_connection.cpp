// Choosing the database: the connection file (owner-only, never a password), the libpq
// strings built from it, the connection window, the login's database line, and the
// start on settings that cannot be used.
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "ScriptedPrompts.h"
#include "ServerDatabase.h"
#include "TestDatabase.h"
#include "common/Modal.h"
#include "settings/UConnectionSet.h"
#include "store/Connection.h"
#include "store/DbError.h"
#include "users/UUserLogin.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <sys/stat.h>

using store::ConnectionSettings;
using store::Engine;

namespace {

// Builds PostgreSQL settings with only engine, host, port, database and user set, so service and
// passFile keep their defaults unless a case sets them afterwards, as the service-only rows below
// do.
ConnectionSettings server(const QString& host, int port, const QString& database,
                          const QString& user = {}) {
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.host = host;
    s.port = port;
    s.database = database;
    s.user = user;
    return s;
}

// Writes raw bytes over whatever is at the path, so a case can plant content or an existing file
// that the store's own saving would never produce; a failed open records a failure and returns
// from this helper only.
void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Keeps only the permission bits, so a file that only its owner may read and write reads as 0600;
// -1 means stat failed, for example because the file does not exist.
int fileMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A port on this machine nobody listens on: a server there cannot be reached.
constexpr int kDeadPort = 1;

} // namespace

// Each slot is a Qt Test case; a slot ending in _data feeds rows to the slot of the same name, and
// cleanup runs after every case.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // Clears the modal hook after each case, so dialog scripting left by one case cannot answer
    // windows opened in the next.
    void cleanup() { modal::setHook({}); }

    // Every field goes to the file and comes back as it was, the file is the owner's
    // only (also when it replaces one that others could read), and it holds no password.
    void fileRoundTrip() {
        TestDatabase t(false);
        const QString path = store::connectionFilePath();
        // The connection file's place follows the test database's folder, under its data
        // subfolder.
        QCOMPARE(path, t.folder() + "/data/connection.ini");
        // A space in the host, a non-ASCII name holding " = ", and a quote and a backslash in the
        // user check that separators and escapes survive the file in both directions.
        ConnectionSettings s = server("/tmp/sock dir", 6543, "人事 = 档案", "o'brien\\x");
        s.service = "office";
        s.passFile = "/home/clerk/.pgpass";
        writeText(path, "old");
        // Mode 0644 before saving, so the 0600 check proves saving narrows an existing file's mode
        // and does not only create new files that way.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
        store::saveConnectionSettings(s);
        QCOMPARE(fileMode(path), 0600);
        const ConnectionSettings back = store::loadConnectionSettings();
        QCOMPARE(back.engine, Engine::PostgreSQL);
        QCOMPARE(back.host, s.host);
        QCOMPARE(back.port, s.port);
        QCOMPARE(back.database, s.database);
        QCOMPARE(back.user, s.user);
        QCOMPARE(back.service, s.service);
        QCOMPARE(back.passFile, s.passFile);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Lowercased first, so no capitalisation of the key escapes the check.
        QVERIFY(!f.readAll().toLower().contains("password="));

        // The program's own file is left unnamed, another file is kept as named.
        ConnectionSettings file;
        file.file = t.path();
        // Saved with the program's own file, which reads back as that same path.
        store::saveConnectionSettings(file);
        QCOMPARE(store::loadConnectionSettings().file, t.path());
        // A relative name resolves against t.folder(), not the data folder holding the connection
        // file: "other/x.mdb" becomes folder + "/other/x.mdb".
        writeText(path, "engine=sqlite\nfile=other/x.mdb\n");
        QCOMPARE(store::loadConnectionSettings().file, t.folder() + "/other/x.mdb");
    }

    void noFileMeansTheProgramsFile() {
        TestDatabase t(false);
        // With no connection file, loading falls back to SQLite on the test database's own path.
        const ConnectionSettings s = store::loadConnectionSettings();
        QCOMPARE(s.engine, Engine::SQLite);
        QCOMPARE(s.file, t.path());
        QVERIFY(!QFile::exists(store::connectionFilePath())); // looking creates nothing
    }

    void unusableFile_data() {
        // Each row pairs bad file content with a fragment that the error text must contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown engine")
            << QByteArray("engine=mysql\n") << "未知的数据库类型“mysql”";
        QTest::newRow("port not a number")
            << QByteArray("engine=postgresql\nport=54x\n") << "端口“54x”不是数字";
        QTest::newRow("a password")
            << QByteArray("engine=postgresql\npassword=secret\n") << "不能在连接设置中保存密码";
        QTest::newRow("a line without =") << QByteArray("[connection]\nhost\n") << "无法理解的一行";
    }
    // Every row must throw DbError whose text names both the cause and the connection file's path.
    void unusableFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        TestDatabase t(false);
        writeText(store::connectionFilePath(), content);
        try {
            store::loadConnectionSettings();
            // Reached only when loading did not throw.
            QFAIL("read");
        } catch (const store::DbError& e) {
            QVERIFY2(e.text().contains(why), qPrintable(e.text()));
            QVERIFY2(e.text().contains(store::connectionFilePath()), qPrintable(e.text()));
        }
    }

    // An empty problem string marks settings that connectionProblem accepts.
    void problems_data() {
        QTest::addColumn<ConnectionSettings>("settings");
        QTest::addColumn<QString>("problem"); // empty: usable
        ConnectionSettings file;
        file.file = "/x/adjt.mdb";
        QTest::newRow("a file") << file << "";
        QTest::newRow("a server") << server("db.office", 5432, "hr") << "";
        // A service alone needs neither host nor database; without a service, the "no host" row
        // shows a host is required.
        ConnectionSettings serviceOnly = server("", 5432, "");
        serviceOnly.service = "office";
        QTest::newRow("a service alone") << serviceOnly << "";
        QTest::newRow("no host") << server("", 5432, "hr")
                                 << "请填写服务器地址（主机名或套接字文件夹），或服务名";
        QTest::newRow("no database") << server("h", 5432, "") << "请填写数据库名";
        // Ports must lie in 1..65535, so both 0 and 65536 are rejected with the same text.
        QTest::newRow("port 0") << server("h", 0, "hr") << "端口应在 1 到 65535 之间";
        QTest::newRow("port too large") << server("h", 65536, "hr") << "端口应在 1 到 65535 之间";
        // A line break would start a line of its own in the file.
        QTest::newRow("line break in a name")
            << server("h", 5432, "hr\nengine=sqlite") << "数据库名中不能有换行等控制字符";
        // A carriage return counts as a control character just as a newline does.
        ConnectionSettings brokenFile;
        brokenFile.file = "/x/a\rb";
        QTest::newRow("control character in the file")
            << brokenFile << "数据库文件中不能有换行等控制字符";
    }
    // Usable rows stop after the check; rejected rows must also fail to save and leave no
    // connection file behind.
    void problems() {
        QFETCH(ConnectionSettings, settings);
        QFETCH(QString, problem);
        QCOMPARE(store::connectionProblem(settings), problem);
        if (problem.isEmpty())
            return;
        TestDatabase t(false);
        QVERIFY_THROWS_EXCEPTION(store::DbError, store::saveConnectionSettings(settings));
        QVERIFY(!QFile::exists(store::connectionFilePath()));
    }

    // A file is shown with its full path, a server as host:port/database, and a service by its
    // name alone.
    void descriptions_data() {
        QTest::addColumn<ConnectionSettings>("settings");
        QTest::addColumn<QString>("text");
        ConnectionSettings file;
        file.file = "/srv/qinghe/data/adjt.mdb";
        QTest::newRow("file") << file << "本机文件 /srv/qinghe/data/adjt.mdb";
        QTest::newRow("server") << server("db.office", 5433, "hr") << "服务器 db.office:5433/hr";
        ConnectionSettings service = server("", 5432, "");
        service.service = "office";
        QTest::newRow("service") << service << "服务器 服务 office";
    }
    void descriptions() {
        QFETCH(ConnectionSettings, settings);
        QFETCH(QString, text);
        QCOMPARE(store::describeConnection(settings), text);
    }

    void connectionString() {
        // Every value is single-quoted, and inside it a quote becomes \' and a backslash \\, so
        // it's\me is written as 'it\'s\\me'; the port is quoted too.
        ConnectionSettings s = server("/run/pg", 5433, "hr", "it's\\me");
        s.passFile = "/home/a b/.pgpass";
        QCOMPARE(store::libpqConnectionString(s),
                 QString("host='/run/pg' port='5433' dbname='hr' user='it\\'s\\\\me' "
                         "passfile='/home/a b/.pgpass'"));
        // A service names its own port unless a host is given here.
        ConnectionSettings service = server("", 5432, "");
        service.service = "office";
        // With a service and no host, only the service is written: the port 5432 and the empty
        // host and database are left out.
        QCOMPARE(store::libpqConnectionString(service), QString("service='office'"));
    }

    // libpq itself reads the string: a database name that tries to close its quote and
    // name another database is one (missing) database, never the other one.
    void connectionStringCannotBeInjected() {
        // Needs a reachable server described by the environment and a psql program on PATH.
        const ConnectionSettings test = serverdb::fromEnvironment();
        ConnectionSettings s = test;
        s.database = "nothere' dbname='postgres";
        QProcess psql;
        // -X skips the user's psqlrc and -At prints unaligned rows without headers, so the output
        // is just the database name.
        psql.start("psql", {"-X", "-At", "-d", store::libpqConnectionString(s), "-c",
                            "SELECT current_database()"});
        QVERIFY(psql.waitForFinished(30000));
        // A non-zero exit shows the connection failed, as it must for a database with that whole
        // name.
        QVERIFY(psql.exitCode() != 0);
        QVERIFY2(psql.readAllStandardError().contains("nothere' dbname='postgres"),
                 "the whole value is the database's name");
        // Control run with the same settings and a real name: it connects, so the failure above
        // came from the name and not from the server.
        s.database = "postgres";
        psql.start("psql", {"-X", "-At", "-d", store::libpqConnectionString(s), "-c",
                            "SELECT current_database()"});
        QVERIFY(psql.waitForFinished(30000));
        QCOMPARE(psql.readAllStandardOutput().trimmed(), QByteArray("postgres"));
    }

    void environment() {
        // The base stands for the program's own environment; PGHOST in it must be overridden and
        // PATH must pass through.
        QProcessEnvironment base;
        base.insert("PGHOST", "elsewhere");
        base.insert("PGPASSFILE", "/mine/.pgpass");
        base.insert("PATH", "/usr/bin");
        ConnectionSettings s = server("/run/pg", 5433, "hr", "clerk");
        const QProcessEnvironment env = store::libpqEnvironment(s, base);
        QCOMPARE(env.value("PGHOST"), QString("/run/pg"));
        QCOMPARE(env.value("PGPORT"), QString("5433"));
        QCOMPARE(env.value("PGDATABASE"), QString("hr"));
        QCOMPARE(env.value("PGUSER"), QString("clerk"));
        // The settings name no passFile, so the inherited PGPASSFILE stays.
        QCOMPARE(env.value("PGPASSFILE"), QString("/mine/.pgpass")); // as the program's own
        QCOMPARE(env.value("PATH"), QString("/usr/bin"));
        // An empty service sets no PGSERVICE, and no password variable is ever added.
        QVERIFY(!env.contains("PGSERVICE"));
        QVERIFY(!env.contains("PGPASSWORD"));
    }

    // The login names the database; "连接设置…" opens the window, whose saving needs the
    // administrator's password; a saved change ends the login for a new connection.
    void loginOpensTheConnectionWindow() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserLogin login(t.db());
        // The tooltip uses the describeConnection text for the open database.
        QCOMPARE(login.LabelDatabase->toolTip(), "数据库：本机文件 " + t.path());
        login.show();
        ScriptedDialogs dialogs;
        // Registered before the button is clicked; the lambda runs when the connection window
        // opens. Index 0 is the file engine, index 1 a server, which disables the file field.
        dialogs.expect<TForm_ConnectionSet>([](TForm_ConnectionSet& w) {
            QCOMPARE(w.ComboEngine->currentIndex(), 0);
            QVERIFY(w.EditAdminPassword->isEnabled());
            w.ComboEngine->setCurrentIndex(1);
            QVERIFY(!w.EditFile->isEnabled());
            w.EditHost->setText("db.office");
            w.SpinPort->setValue(5433);
            w.EditDatabase->setText("hr");
            // A wrong administrator password refuses the save: the window stays open, nothing is
            // written, and a beep and a refusal are logged.
            w.EditAdminPassword->setText("wrong");
            w.BtnSave->click();
            QVERIFY(w.isVisible());
            QVERIFY(!QFile::exists(store::connectionFilePath()));
            w.EditAdminPassword->setText(TestDatabase::adminPassword());
            w.BtnSave->click();
        });
        login.btConnection->click();
        // ConnectionChanged tells the caller the login ended so the program can reconnect.
        QCOMPARE(login.result(), TForm_UserLogin::ConnectionChanged);
        QCOMPARE(prompts.log,
                 (QStringList{"<beep>", "管理员密码不正确，连接设置没有保存",
                              "连接设置已保存，程序将连接：服务器 db.office:5433/hr"}));
        QCOMPARE(fileMode(store::connectionFilePath()), 0600);
        QCOMPARE(store::loadConnectionSettings().host, QString("db.office"));
    }

    // The file row's "%1" is filled with t.path() in the test, since the database only exists
    // there.
    void testButton_data() {
        QTest::addColumn<bool>("toServer");
        QTest::addColumn<QString>("message");
        QTest::newRow("the file") << false << "连接成功：本机文件 %1";
        QTest::newRow("a dead server")
            << true << QString("连接失败：无法连接数据库服务器 127.0.0.1:%1").arg(kDeadPort);
    }
    void testButton() {
        QFETCH(bool, toServer);
        QFETCH(QString, message);
        TestDatabase t(false);
        ScriptedPrompts prompts;
        TForm_ConnectionSet w(nullptr);
        // Opened without a database, the window has no administrator password to check, so the
        // field is disabled.
        QVERIFY(!w.EditAdminPassword->isEnabled());
        if (toServer) {
            w.ComboEngine->setCurrentIndex(1);
            w.EditHost->setText("127.0.0.1");
            w.SpinPort->setValue(kDeadPort);
            w.EditDatabase->setText("hr");
        }
        w.BtnTest->click();
        QCOMPARE(prompts.log.size(), 1);
        // Compared by prefix, so text after the expected part is allowed.
        QVERIFY2(
            prompts.log[0].startsWith(message.contains("%1") ? message.arg(t.path()) : message),
            qPrintable(prompts.log[0]));
        QVERIFY(!QFile::exists(store::connectionFilePath())); // testing saves nothing
    }

    // A server that cannot be reached: one question naming host and port; "否" ends the
    // program before any login, with nothing open.
    void unreachableServerAtStart() {
        MainWindowFixture f;
        // Closes the test database so the start reads the planted connection file.
        f.t.close();
        store::writeConnectionFile(store::connectionFilePath(),
                                   server("127.0.0.1", kDeadPort, "hr"));
        // The queued false answers the one question about the unreachable server with "no".
        f.prompts.confirmAnswers.enqueue(false);
        f.w = std::make_unique<TForm_Main>();
        ScriptedDialogs none;
        QVERIFY(!f.w->Create());
        QCOMPARE(f.prompts.log.size(), 2);
        QCOMPARE(f.prompts.log[0], "<beep>");
        QVERIFY2(f.prompts.log[1].contains(QString("127.0.0.1:%1").arg(kDeadPort)),
                 qPrintable(f.prompts.log[1]));
        // No expectations were registered, so an empty list proves no window, not even the login,
        // was shown.
        QVERIFY(none.opened.isEmpty());
    }

    // "是" opens the connection window (saving allowed: no database to ask); the start
    // then goes on to the login on the corrected settings.
    void correctingTheSettingsAtStart() {
        MainWindowFixture f;
        f.t.close();
        store::writeConnectionFile(store::connectionFilePath(),
                                   server("127.0.0.1", kDeadPort, "hr"));
        f.prompts.confirmAnswers.enqueue(true);
        f.w = std::make_unique<TForm_Main>();
        ScriptedDialogs dialogs;
        dialogs.expect<TForm_ConnectionSet>([](TForm_ConnectionSet& w) {
            QCOMPARE(w.EditHost->text(), QString("127.0.0.1"));
            // Back to the file engine; the login tooltip below shows this lands on the test
            // database's path.
            w.ComboEngine->setCurrentIndex(0);
            // No administrator password is entered, yet the save goes through.
            w.BtnSave->click();
        });
        // Expectations are answered in order: first the connection window, then the login.
        dialogs.expect<TForm_UserLogin>([&](TForm_UserLogin& login) {
            login.show();
            QCOMPARE(login.LabelDatabase->toolTip(), "数据库：本机文件 " + f.t.path());
            login.ComboBox1->setEditText("admin");
            login.Edit1->setText(TestDatabase::adminPassword());
            login.btOK->click();
        });
        QVERIFY(f.w->Create());
        // The main window keeps the settings that were saved during the start.
        QCOMPARE(f.w->connectionSettings().engine, Engine::SQLite);
        QCOMPARE(f.w->currentUser(), QString("admin"));
    }

    // A change saved from the login: the program connects to the other database and
    // logs in there.
    void changingTheDatabaseAtLogin() {
        MainWindowFixture f;
        f.t.close();
        const QString other = f.t.folder() + "/other.mdb";
        // The copy carries the same admin account, so logging in on it with the same password
        // works.
        QVERIFY(QFile::copy(f.t.path(), other));
        f.w = std::make_unique<TForm_Main>();
        ScriptedDialogs dialogs;
        // Three expectations in order: the first login, the connection window it opens, then a
        // second login on the new file.
        dialogs.expect<TForm_UserLogin>([](TForm_UserLogin& login) {
            login.show();
            login.btConnection->click();
        });
        dialogs.expect<TForm_ConnectionSet>([&](TForm_ConnectionSet& w) {
            w.EditFile->setText(other);
            w.EditAdminPassword->setText(TestDatabase::adminPassword());
            w.BtnSave->click();
        });
        dialogs.expect<TForm_UserLogin>([&](TForm_UserLogin& login) {
            login.show();
            QCOMPARE(login.LabelDatabase->toolTip(), "数据库：本机文件 " + other);
            login.ComboBox1->setEditText("admin");
            login.Edit1->setText(TestDatabase::adminPassword());
            login.btOK->click();
        });
        QVERIFY(f.w->Create());
        // The main window ends up with the copied file open, not the original.
        QCOMPARE(f.w->db().path(), other);
    }
};

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
