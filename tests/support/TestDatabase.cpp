/*
 * Builds and tears down the test databases on SQLite or on the PostgreSQL server, picked by
 * QINGHE_TEST_ENGINE. Each SQLite fixture copies a template file made once per process; each
 * server fixture is a CREATE DATABASE … TEMPLATE copy of a server template, also made once. All
 * server DDL goes through one reused connection to the maintenance database. The fixture points
 * ProgramFolder at its temporary folder while it lives, and resets it in the destructor. The free
 * functions translate SQLite-style failure triggers to PL/pgSQL and name a table's ordering
 * columns, so one test body runs on either engine.
 */
#include "TestDatabase.h"

#include "common/ProgramFolder.h"
#include "store/Tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Runs a statement on the server's maintenance database (creating and dropping
// the test databases).
void serverExec(const QString& sql) {
    // One named connection is kept across calls, so later statements reuse it instead of
    // reconnecting. The inner block lets the local handle go before the function returns.
    const QString name = QStringLiteral("qinghe-test-admin");
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid()) {
            const store::ConnectionSettings s =
                TestDatabase::serverSettings(QStringLiteral("postgres"));
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(s.host);
            db.setPort(s.port);
            db.setDatabaseName(s.database);
            db.setUserName(s.user);
        }
        if (!db.isOpen()) {
            if (!db.open())
                qFatal("cannot connect to the test server: %s", qPrintable(db.lastError().text()));
            // Keeps server notices out of the test output, for example the notice that DROP
            // DATABASE IF EXISTS gives when the database is absent.
            QSqlQuery(QStringLiteral("SET client_min_messages = warning"), db);
        }
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s failed on the test server: %s", qPrintable(sql),
                   qPrintable(q.lastError().text()));
    }
}

// The database each server fixture is copied from, made once per test program
// (creating one hashes the admin password, which is slow on purpose).
QString serverTemplate() {
    // The lambda runs once per process. The pid in the name keeps concurrent test programs apart.
    // The database is dropped first in case an earlier process with the same pid left one behind.
    static const QString name = [] {
        const QString n = QStringLiteral("qt_%1_template").arg(QCoreApplication::applicationPid());
        serverExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(n));
        serverExec(QStringLiteral("CREATE DATABASE %1").arg(n));
        store::Database::create(TestDatabase::serverSettings(n), TestDatabase::adminPassword());
        return n;
    }();
    return name;
}

// Creating a database hashes the admin password, which is slow on purpose:
// build one template per test program and copy it.
QString templatePath() {
    // Static, so the folder and its template file live until the program exits and every fixture
    // can copy from it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/template.mdb");
        store::Database::create(p, TestDatabase::adminPassword());
        return p;
    }();
    return path;
}

} // namespace

// An unset or "sqlite" value means SQLite. Any other value except "postgresql" ends the program
// rather than silently falling back.
bool TestDatabase::onServer() {
    const QByteArray engine = qgetenv("QINGHE_TEST_ENGINE");
    if (engine.isEmpty() || engine == "sqlite")
        return false;
    if (engine != "postgresql")
        qFatal("QINGHE_TEST_ENGINE must be sqlite or postgresql, not %s", engine.constData());
    return true;
}

// Parses space-separated key=value pairs: "port=5433" gives key "port" and value "5433". Keys
// other than host, port and user are ignored. A port that is not a number becomes 0 through toInt.
store::ConnectionSettings TestDatabase::serverSettings(const QString& database) {
    const QString description = qEnvironmentVariable("QINGHE_TEST_PG");
    if (description.isEmpty())
        qFatal("QINGHE_TEST_ENGINE=postgresql needs QINGHE_TEST_PG (\"host=… port=… user=…\"), "
               "which scripts/test-server.sh sets: run the tests through make test");
    store::ConnectionSettings s;
    s.engine = store::Engine::PostgreSQL;
    s.database = database;
    for (const QString& part : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("user"))
            s.user = value;
    }
    return s;
}

// The counter gives names qt_PID_empty_1, qt_PID_empty_2 and so on, unique within the process.
// Nothing here drops these databases.
store::ConnectionSettings TestDatabase::newEmptyServerDatabase() {
    static int made = 0;
    const QString name =
        QStringLiteral("qt_%1_empty_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    serverExec(QStringLiteral("CREATE DATABASE %1").arg(name));
    return serverSettings(name);
}

// The program's data folder is created first, because both the SQLite copy and connection.ini are
// placed inside it.
TestDatabase::TestDatabase(bool open) {
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    ProgramFolder::setPath(m_dir.path());
    if (onServer()) {
        static int made = 0;
        // A per-process counter, so several fixtures alive at once get distinct server databases.
        m_serverDatabase =
            QStringLiteral("qt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
        serverExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                       .arg(m_serverDatabase, serverTemplate()));
        // The connection file the program reads at start (data/connection.ini), so
        // that a main window started on the fixture connects to the same database.
        const store::ConnectionSettings s = settings();
        QFile ini(m_dir.path() + QStringLiteral("/data/connection.ini"));
        // NewOnly makes the open fail if the file already exists. The file is created readable and
        // writable by its owner only.
        if (!ini.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner))
            qFatal("cannot write %s", qPrintable(ini.fileName()));
        ini.write(QStringLiteral("[connection]\nengine=postgresql\nhost=%1\nport=%2\n"
                                 "database=%3\nuser=%4\n")
                      .arg(s.host)
                      .arg(s.port)
                      .arg(s.database, s.user)
                      .toUtf8());
    } else {
        // The template is copied rather than created, which skips the slow password hashing.
        // Afterwards the copy is set to owner read and write.
        QFile::copy(templatePath(), path());
        QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // With open false, m_db stays empty until the caller opens a connection itself.
    if (open)
        m_db = openAgain();
}

// The fixture's own connection is closed before the drop. WITH (FORCE) also ends any other
// sessions still connected, such as one opened by a main window.
TestDatabase::~TestDatabase() {
    m_db.reset();
    if (!m_serverDatabase.isEmpty())
        serverExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverDatabase));
    ProgramFolder::setPath(QString());
}

// For SQLite only the file path is set; every other field keeps its default.
store::ConnectionSettings TestDatabase::settings() const {
    if (!m_serverDatabase.isEmpty())
        return serverSettings(m_serverDatabase);
    store::ConnectionSettings s;
    s.file = path();
    return s;
}

std::unique_ptr<store::Database> TestDatabase::openAgain() const {
    return store::Database::open(settings());
}

QString TestDatabase::path() const {
    return m_dir.path() + QStringLiteral("/data/adjt.mdb");
}

namespace {

// Reads size bytes as an unsigned big-endian number: the bytes 0x01 0x2C give 300.
int bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    int v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

} // namespace

// The root page number comes from sqlite_master. Pages count from 1, so page N starts at
// (N-1)*pageSize. Root 1 holds the schema itself, which the check below rules out.
void TestDatabase::overwriteDataPage(const QString& table) {
    if (onServer())
        QFAIL("a damaged page is a file's: the test must say SQLITE_ONLY first");
    const int root = m_db->scalar("SELECT rootpage FROM sqlite_master WHERE type IN "
                                  "('table', 'index') AND name = ? COLLATE NOCASE",
                                  {table})
                         .toInt();
    const int pageSize = m_db->scalar("PRAGMA page_size").toInt();
    QVERIFY(root > 1);
    // The connection is closed before the file is written, so no open handle writes over the
    // zeroed page or serves it from its cache.
    m_db.reset();

    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(root - 1) * pageSize));
    const QByteArray page = file.read(pageSize);
    int target = root;
    // An interior page of a table (5) or an index (2): take a child from the middle.
    if (quint8(page[0]) == 0x05 || quint8(page[0]) == 0x02) {
        // The cell count sits at offset 3, and an interior page's cell pointers start after its
        // 12-byte header. With 6 cells, the pointer at offset 12+2*3=18 is read. That cell's first
        // four bytes are its left child's page number.
        const int cells = bigEndian(page, 3, 2);
        const int cell = bigEndian(page, 12 + 2 * (cells / 2), 2);
        target = bigEndian(page, cell, 4);
    }
    QVERIFY(file.seek(qint64(target - 1) * pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\0')), qint64(pageSize));
    file.close();
    m_db = openAgain();
}

// Example: "CREATE TRIGGER t BEFORE DELETE ON leave BEGIN SELECT RAISE(ABORT, 'no'); END" becomes
// function t_fails() with IF true. Trigger t then runs it for each row.
void injectFailure(store::Database& db, const QString& sqliteTrigger) {
    if (db.engine() != store::Engine::PostgreSQL) {
        db.exec(sqliteTrigger);
        return;
    }
    static const QRegularExpression form(
        QStringLiteral("^CREATE TRIGGER (\\w+) (BEFORE|AFTER) (INSERT|UPDATE|DELETE) ON (\\w+)\\s*"
                       "(?:WHEN (.*?))?\\s*BEGIN SELECT RAISE\\(ABORT, '([^']*)'\\); END$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(sqliteTrigger.simplified());
    // QFAIL returns from this function, so nothing below runs for an unrecognised form.
    if (!m.hasMatch())
        QFAIL(qPrintable("injectFailure does not know this trigger's form: " + sqliteTrigger));
    const QString name = m.captured(1);
    QString when = m.captured(5);
    when.replace(QRegularExpression(QStringLiteral("\\bold\\.")), QStringLiteral("OLD."))
        .replace(QRegularExpression(QStringLiteral("\\bnew\\.")), QStringLiteral("NEW."));
    // The condition goes into the function: a trigger's own WHEN cannot hold a
    // subquery, which some conditions use (a count of the table's rows).
    db.exec(
        QStringLiteral("CREATE OR REPLACE FUNCTION %1_fails() RETURNS trigger LANGUAGE plpgsql "
                       "AS $body$ BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; "
                       "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
            .arg(name, when.isEmpty() ? QStringLiteral("true") : "(" + when + ")", m.captured(6)));
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %1_fails()")
                .arg(name, m.captured(2), m.captured(3), m.captured(4)));
}

void removeFailure(store::Database& db, const QString& trigger) {
    if (db.engine() != store::Engine::PostgreSQL) {
        db.exec(QStringLiteral("DROP TRIGGER ") + trigger);
        return;
    }
    // The function goes with the trigger that uses it.
    db.exec(QStringLiteral("DROP FUNCTION %1_fails() CASCADE").arg(trigger));
}

// Table names match case-insensitively. A composite primary key comes back comma-joined, for
// example "a, b".
QString tableOrder(const QString& table) {
    for (const store::Table* t : store::tables::all())
        if (t->name.compare(table, Qt::CaseInsensitive) == 0)
            return t->primaryKey.isEmpty() ? t->key : t->primaryKey.join(QStringLiteral(", "));
    return store::tables::implicitKey(); // a table the descriptions do not know (the log)
}
