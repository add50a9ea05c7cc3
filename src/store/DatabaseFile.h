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

} // namespace store
