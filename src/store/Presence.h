#pragma once

#include "store/DbError.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

namespace store {

class Database;

// Who else works on the database. Each running copy of the program registers itself
// in table RunningCopy (user, computer, since when) and removes its entry when it
// ends. A copy that died (killed, crashed, the computer switched off) cannot remove
// its entry; such an entry is recognised by what only a live copy keeps:
//   - on a server, the entry names the copy's backend (its process number and start
//     time); when pg_stat_activity no longer lists that backend, the copy is gone;
//   - on a file, the copy holds a lock on a small file of its own in the folder
//     beside the database (adjt.mdb-running/); when that lock can be taken, the copy
//     is gone (the system lets go of a dead process's locks).
// Whole-database work (renumbering, initialisation, restore) takes the hold below
// and refuses while other live copies are registered.
namespace presence {

// Creates the table of running copies in a database that lacks it, and on a server
// the trigger that tells the other copies of every logged change (see ChangeWatch).
// Called when a database is opened for writing; harmless when it has them.
void upgrade(const Database& db);

struct Copy {
    qint64 id = 0;
    QString user;
    QString computer;
    QString since; // "yyyy-mm-dd hh:mm:ss"
};

// The live copies registered in db, in the order they registered; the entries of
// dead copies are left out.
QList<Copy> liveCopies(const Database& db);

// The entry of this running copy: registered when constructed, removed when
// destroyed. Entries of dead copies found on the way are removed.
class Registration {
public:
    // user: the logged-in user. Throws DbError when the entry cannot be written.
    Registration(Database& db, const QString& user);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    qint64 id() const { return m_id; }
    // Registers again after the database was replaced (a restore) or reconnected:
    // the entry may be gone, and on a server the backend is a new one.
    void renew();

private:
    // What proves this copy alive: its process and token (see table RunningCopy).
    std::pair<QVariant, QString> identity();
    void enter();
    Database& m_db;
    QString m_user;
    qint64 m_id = 0;
    int m_lockFd = -1;  // the lock this copy keeps while it runs (file only)
    QString m_lockPath; // and its file
};

// "还有 N 位用户在使用数据库：用户名（计算机名）、…，请他们退出后再试。"
QString othersText(const QList<Copy>& others);

// Whole-database work refused: text() says why (othersText(), or another copy's
// whole-database work still holding the database).
class Refused : public DbError {
public:
    using DbError::DbError;
};

// The database for this copy alone, while the object lives: other copies' write
// transactions wait (with a message, see WriteGate) until it is given back. On a
// server an advisory lock on a connection of its own (so that it outlives the
// program's connection being closed around a restore); on a file an exclusive lock
// on adjt.mdb-running/hold.lock. The program's own connection db passes while the
// hold lasts.
class WholeHold {
public:
    // own: this copy's entry, left out of the others (none: every live entry counts).
    // Throws Refused when other live copies are registered or the hold cannot be
    // taken within a few seconds; DbError when the database cannot be reached.
    WholeHold(Database& db, const Registration* own);
    ~WholeHold();
    WholeHold(const WholeHold&) = delete;
    WholeHold& operator=(const WholeHold&) = delete;

private:
    Database& m_db;
    std::unique_ptr<Database> m_serverHold; // the server: the advisory lock's connection
    int m_fd = -1;                          // the file: the lock's file
};

// Opened by the database at the start of each outermost transaction, closed after
// its end: while another copy holds the whole database it waits, showing
// "另一位用户正在维护整个数据库…" through the progress seam, until the hold is given
// back; stopped there it throws DbError and the transaction writes nothing. On a
// server a shared advisory lock for the transaction, on a file a shared lock on the
// hold's file, so that no hold is taken while the transaction runs.
class WriteGate {
public:
    explicit WriteGate(const Database& db);
    ~WriteGate();
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

private:
    int m_fd = -1;
};

// Whether this copy holds the whole database now (a WholeHold lives): connections it
// opens meanwhile belong to that work.
bool heldByThisCopy();

// The folder beside a database file that holds the copies' lock files.
QString lockFolder(const QString& databaseFile);

} // namespace presence
} // namespace store
