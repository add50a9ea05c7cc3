#pragma once

#include <QString>
#include <functional>

namespace store {

class Database;
struct ConnectionSettings;

// Progress of a copy: bytes copied so far of the whole file. Returning false stops
// the copy; the target is then left as it was.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes a byte copy of the open database's file to target (the backup). The copy is
// read through the connection while it holds a read transaction, so no write can
// change the file meanwhile. It goes into a new file beside target, readable by the
// owner only, is synced and then renamed over target: a failure throws DbError and
// leaves target as it was. False when progress stopped the copy.
bool backupDatabase(Database& db, const QString& target, const CopyProgress& progress = {});

// Checks that backup is a whole database of this program (as opening at start-up
// does), then copies it over target the same way. backup is only read. A missing, unusable or
// unreadable backup, or any failure while copying, throws DbError and leaves target as it was; so
// does a stop (false then). No connection to target may be open.
bool restoreDatabase(const QString& backup, const QString& target,
                     const CopyProgress& progress = {});

// The same on a PostgreSQL server, with the server's own tools; progress counts tables
// instead of bytes. The backup is pg_dump's custom format (-Fc), written to a new file
// beside target and renamed over it once pg_dump has finished and the file reads back as
// a whole backup of this program; a failure throws DbError (with pg_dump's words) and
// leaves target as it was, a stop returns false the same way. The connection reaches the
// tools through libpq's environment (PGHOST, PGPORT, ...), never a password.
bool backupServerDatabase(const ConnectionSettings& where, const QString& target,
                          const CopyProgress& progress = {});

// Restores a backup made by backupServerDatabase into the server database, with
// pg_restore --clean --single-transaction: all of it or, on a failure or a stop (the
// tool is ended and the server rolls the transaction back), nothing. A file of another
// kind (an SQLite file, anything pg_restore cannot list, a backup without this program's
// tables) is refused with a DbError before anything changes. The restored database then
// gets its change log row; when that alone fails, the restore stands and *logFailure
// (when given) says why.
bool restoreServerDatabase(const QString& backup, const ConnectionSettings& where,
                           const CopyProgress& progress = {}, QString* logFailure = nullptr);

// How many tables' data a server backup holds; DbError when backup is no backup of this
// program's server database.
int serverBackupTables(const QString& backup);

// Removes the new files that a backup or restore killed midway left beside target:
// names of the form the copy gives them (target's name, a dot and six letters or
// digits), regular files owned by this user that no running copy holds. Anything
// else is left alone. A copy calls this for its source and its target before it
// starts; the program calls it at start for the database and its backup. Returns how many were
// removed.
int removeLeftoverCopies(const QString& target);

// The steps that put a new file in target's place, in the order they are taken.
enum class FileStep { SyncFile, Rename, SyncFolder };
// Sees every step of every later copy (tests check their order); none: nullptr.
using FileStepObserver = std::function<void(FileStep)>;
void setFileStepObserver(FileStepObserver observer);

} // namespace store
