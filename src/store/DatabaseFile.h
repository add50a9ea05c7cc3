#pragma once

#include <QString>
#include <functional>

namespace store {

class Database;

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
