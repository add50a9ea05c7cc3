#pragma once

#include "store/Connection.h"
#include "store/DbError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3;

namespace store {

// Moves q to its next row: false after the last row, DbError when the read failed.
// Every loop over rows steps with this, so that a damaged file never passes for a
// shorter list.
bool nextRow(QSqlQuery& q);

// The one connection to the database file. Every statement goes through exec(),
// which binds the values and turns a failure into a DbError.
class Database {
public:
    // Opens an existing database file. Throws DbError when the file is missing,
    // is not a database, or lacks one of the program's tables. Never creates a file.
    static std::unique_ptr<Database> open(const QString& path);
    // Opens an existing database file for reading only, with the same test as open();
    // nothing is ever written to the file (a file marked read-only opens too).
    static std::unique_ptr<Database> openReadOnly(const QString& path);

    // Creates a fresh database with the content of a new installation. An empty
    // admin password leaves admin without one, so the first start asks for it.
    // Fails if the file exists already.
    static void create(const QString& path, const QString& adminPassword = {});

    // The same for the database the connection settings name: the SQLite file, or a
    // database on a PostgreSQL server. Throws DbError with one Chinese message (naming
    // host and port for a server) when it cannot be used; never half-connected.
    static std::unique_ptr<Database> open(const ConnectionSettings& where);
    static void create(const ConnectionSettings& where, const QString& adminPassword = {});
    // Connects to a database on a server that holds no tables yet, for building one
    // there (create(), copying a file to the server). Throws DbError when it cannot be
    // reached or already holds tables.
    static std::unique_ptr<Database> openEmpty(const ConnectionSettings& where);
    // Creates a database file without tables (readable by its owner only) and
    // connects to it, for building a database there (copying a server's database
    // into a file). Fails if the file exists already.
    static std::unique_ptr<Database> createEmpty(const QString& path);

    Engine engine() const { return m_engine; }
    // Where the database is (for a server: host, port, database and user).
    const ConnectionSettings& settings() const { return m_settings; }

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database file; for a server, a description "database@host:port".
    QString path() const { return m_path; }

    // Closes the connection, e.g. while the file is replaced; every statement fails
    // until reopen(). Whoever holds this object keeps a valid one meanwhile.
    void close();
    // Connects to the same file again, with the test of opening. Throws DbError and
    // stays closed when the file cannot be used.
    void reopen();

    // Runs one statement with positional parameters ("?") and returns the
    // active query, positioned before the first row.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    // Prepares a statement to run many times (bind, exec, read, finish); throws DbError.
    QSqlQuery prepare(const QString& sql) const;
    // The statement of sql prepared once for this connection and kept until it closes,
    // for the few statements every save runs (the change log's): bind by position,
    // exec, read, then finish() it so that it holds no read open. The reference stays
    // valid while the connection is open; throws DbError as prepare().
    QSqlQuery& cached(const QString& sql) const;
    // Runs an INSERT of one row and returns the new row's key (the auto-numbered key
    // column named key).
    qint64 insert(const QString& sql, const QVariantList& params, const QString& key) const;
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    // Runs work in one transaction: committed when it returns, rolled back when it
    // throws (the exception is passed on).
    void transaction(const std::function<void()>& work);
    // The same for work that can be stopped half-way (the operator cancelled):
    // committed when work returns true, rolled back when it returns false or
    // throws. Returns what work returned. Inside another transaction a false
    // result rolls nothing back by itself; the caller passes it on.
    // On SQLite a transaction takes the file's write lock at its start, waiting up to
    // the busy timeout for another copy of the program; on a server a transaction
    // ended by a serialization failure or deadlock is run once more.
    bool tryTransaction(const std::function<bool()>& work);

    QSqlDatabase connection() const;
    // The text of a failure as the operator reads it: a Chinese explanation of the
    // common causes (read-only file or folder, disk full, locked, damaged file),
    // followed by the database's own text.
    static QString errorText(const QSqlError& error);
    // The same from an SQLite result code (primary or extended; 0 when unknown) and
    // the database's own text.
    static QString explained(int sqliteCode, const QString& text);
    // True when the failure was another program's lock outlasting the busy timeout.
    static bool isLocked(const QSqlError& error);
    // SQLite's own handle; nullptr on a server.
    sqlite3* rawHandle() const;

    // While this copy's whole-database work holds the database (presence::WholeHold),
    // its own transactions pass the gate that makes the other copies' wait.
    bool heldWhole() const { return m_heldWhole; }
    void setHeldWhole(bool held) { m_heldWhole = held; }
    // The text of a server failure as the operator reads it (SQLSTATE and the
    // server's text), the common causes explained in Chinese.
    static QString serverErrorText(const QString& sqlState, const QString& text);

private:
    explicit Database(const QString& path, const QString& connectionName);
    // Connects to the server the settings name (not yet checking its tables).
    static std::unique_ptr<Database> connectServer(const ConnectionSettings& where);
    void openServer();
    // The tables and first rows of a new database, in one transaction.
    static void fillNew(Database& created, const QString& adminPassword);
    // Connects to an existing file and checks that it holds the program's tables.
    static std::unique_ptr<Database> connect(const QString& path, bool readOnly);
    void connectChecked();
    // One run of tryTransaction()'s work.
    bool runTransaction(const std::function<bool()>& work);
    // Brings a file made by an earlier version up to date, showing progress.
    void upgradeOnOpening();
    // The primary SQLite result code of a failure, from its code or its text.
    static int knownCode(int sqliteCode, const QString& text);
    QString m_path;
    Engine m_engine = Engine::SQLite;
    ConnectionSettings m_settings;
    bool m_readOnly = false;
    QString m_connectionName;
    int m_transactionDepth = 0;
    bool m_heldWhole = false;
    // Node-based, so that references handed out by cached() survive later insertions.
    mutable std::unordered_map<QString, QSqlQuery> m_cached;
};

} // namespace store
