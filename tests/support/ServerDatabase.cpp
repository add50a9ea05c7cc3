/*
 * Creates and drops throwaway PostgreSQL databases for server tests, driving the psql client with
 * settings passed through the libpq environment. The Scratch constructor starts from the
 * "postgres" database settings, creates a database named from the process id and a counter, and
 * points its settings at that database. The destructor connects back to "postgres" and force-drops
 * it. createProgramTables builds the program's tables, through the store's own creation if it
 * succeeds and otherwise from translated schema statements.
 */
#include "ServerDatabase.h"

#include "TestDatabase.h"

#include "common/PasswordHash.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace serverdb {

namespace {

// Runs psql; the output, or a failed test with psql's own words.
QString runPsql(const store::ConnectionSettings& where, const QString& sql) {
    QProcess p;
    p.setProcessEnvironment(store::libpqEnvironment(where));
    // -X skips the user's psqlrc, -At prints bare unaligned values without headers, and
    // ON_ERROR_STOP=1 turns a failing statement into a non-zero exit. Any failure aborts the whole
    // run through qFatal.
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-At"), QStringLiteral("-v"),
             QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("psql failed on \"%s\": %s", qPrintable(sql), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

store::ConnectionSettings fromEnvironment() {
    return TestDatabase::serverSettings(QStringLiteral("postgres"));
}

Scratch::Scratch() : m_settings(fromEnvironment()) {
    // The counter is shared by all Scratch objects in the process, so two of them get different
    // names, e.g. scratch_4242_0 and scratch_4242_1.
    static QAtomicInt counter;
    const QString name = QStringLiteral("scratch_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1));
    // Dropping first keeps a database left under the same name from making CREATE fail.
    runPsql(m_settings, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    runPsql(m_settings, QStringLiteral("CREATE DATABASE %1").arg(name));
    m_settings.database = name;
}

Scratch::~Scratch() {
    // The scratch database cannot be dropped while connected to it, so the drop is issued from
    // "postgres". WITH (FORCE) also ends other sessions still open on it.
    store::ConnectionSettings maintenance = m_settings;
    maintenance.database = QStringLiteral("postgres");
    runPsql(maintenance,
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.database));
}

QString Scratch::psql(const QString& sql) const {
    return runPsql(m_settings, sql);
}

void Scratch::createProgramTables() const {
    // The store's own creation where it has one for a server (its keys and types);
    // otherwise the table descriptions' statements in the server's types.
    try {
        // If the store's creation throws DbError, the tables are built below from the schema
        // statements instead.
        store::Database::create(m_settings, QStringLiteral("admin"));
        return;
    } catch (const store::DbError&) {
    }
    QStringList statements;
    for (QString sql : store::schema::createStatements()) {
        // SQLite-style types are rewritten, e.g. "id INTEGER PRIMARY KEY AUTOINCREMENT" becomes
        // "id SERIAL PRIMARY KEY".
        sql.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                    QStringLiteral("SERIAL PRIMARY KEY"));
        sql.replace(QStringLiteral(" BLOB"), QStringLiteral(" BYTEA"));
        statements << sql;
    }
    // Seeds the systemSet row with a numbering width of 6 and last number 0, and the admin user
    // with the hash of the password "admin".
    statements << QStringLiteral("INSERT INTO systemSet (systemname, CorpName, Employee_number, "
                                 "EndEmployee_id) VALUES ('青禾人事档案系统', '某某单位', 6, 0)");
    statements << QStringLiteral("INSERT INTO TabUser (User_Name, User_PassWord, user_leave) "
                                 "VALUES ('admin', '%1', '1')")
                      .arg(password::hash(QStringLiteral("admin")));
    // All statements go in one psql call inside BEGIN and COMMIT, so with ON_ERROR_STOP a failure
    // stops before the commit.
    runPsql(m_settings, QStringLiteral("BEGIN;") + statements.join(QLatin1Char(';')) +
                            QStringLiteral(";COMMIT"));
}

} // namespace serverdb
