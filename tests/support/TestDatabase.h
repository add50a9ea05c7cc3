#pragma once

#include "store/Database.h"

#include <QTemporaryDir>
#include <memory>

// A temporary program folder holding a fresh database (data/adjt.mdb), with the
// program folder pointed at it while the fixture lives.
//
// With QINGHE_TEST_ENGINE=postgresql the fresh database is one of its own on the
// PostgreSQL server that QINGHE_TEST_PG describes ("host=… port=… user=…", set by
// scripts/test-server.sh), dropped again when the fixture ends; the program folder
// is still a temporary folder for everything else the program writes.
class TestDatabase {
public:
    // The admin password of the fixture database.
    static QString adminPassword() { return QStringLiteral("admin"); }
    // True when the tests run on the server.
    static bool onServer();
    // The server's connection settings for a database of that name.
    static store::ConnectionSettings serverSettings(const QString& database);
    // A new database on the server without any table (the server run only).
    static store::ConnectionSettings newEmptyServerDatabase();

    explicit TestDatabase(bool open = true);
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    // The database file (SQLite only: on the server there is no file).
    QString path() const;
    // Where the fixture's database is, on either engine.
    store::ConnectionSettings settings() const;
    // A second connection to the same database.
    std::unique_ptr<store::Database> openAgain() const;
    store::Database& db() { return *m_db; }
    // Closes the fixture's own connection (e.g. before the main window opens one).
    void close() { m_db.reset(); }

    // Damages the file as a failing disk would: overwrites one page of a table or
    // an index with zeros (for one of several pages, a leaf from the middle, so that
    // the rows before it still read), then opens the connection again.
    void overwriteDataPage(const QString& table);

private:
    QTemporaryDir m_dir;
    QString m_serverDatabase; // the database on the server; empty for SQLite
    std::unique_ptr<store::Database> m_db;
};

// Creates a trigger that makes a write fail, written in SQLite's form
// "CREATE TRIGGER name BEFORE|AFTER INSERT|UPDATE|DELETE ON table [WHEN condition]
// BEGIN SELECT RAISE(ABORT, 'text'); END"; on the server the same as a PL/pgSQL
// trigger (the condition's old./new. as OLD./NEW.).
void injectFailure(store::Database& db, const QString& sqliteTrigger);
// The columns that give a table's rows in table order, on either engine (its key;
// the row number of a table that declares none is named the same on both).
QString tableOrder(const QString& table);

// Removes a trigger that injectFailure() made, on either engine.
void removeFailure(store::Database& db, const QString& trigger);

// Ends a test that is about the SQLite file itself (its pages, journal, the sqlite3
// shell) when the suite runs on the server, saying why.
#define SQLITE_ONLY(why)                                                                           \
    do {                                                                                           \
        if (TestDatabase::onServer())                                                              \
            QSKIP("SQLite only: " why);                                                            \
    } while (false)
