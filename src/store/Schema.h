#pragma once

#include "store/Connection.h"

#include <QStringList>
#include <functional>

namespace store {

class Database;

namespace schema {

// Every table (store/Tables.h), in the order of creation.
QStringList tableNames();

// The statements that create every table of a new database, generated from the
// table descriptions (the indexes follow through ensureIndexes).
QStringList createStatements(Engine engine = Engine::SQLite);

// Called after each step of an upgrade that does real work (an index built, a
// part of the name index filled); it throws to stop the upgrade.
using StepDone = std::function<void()>;

// Adds the indexes that make the lists fast; harmless on a database that has them.
void ensureIndexes(const Database& db, const StepDone& stepDone = {});

// True when one of the indexes ensureIndexes() makes on the table begins with the
// column (its rows can be counted by value and key range from the index alone).
bool indexLeadsWith(const QString& table, const QString& column);

// Brings a file made by an earlier version up to date: the tables and columns
// described since, then the indexes. Runs at each opening for writing; each step
// is harmless on a file that has what it adds.
void upgrade(const Database& db, const StepDone& stepDone = {});

// The number of steps upgrade() will report on this file: 0 for a current one.
int pendingSteps(const Database& db);

// Names of the tables the file lacks (compared without regard to case); a table
// described as added later is never missing, the upgrade creates it.
QStringList missingTables(const Database& db);

} // namespace schema
} // namespace store
