#pragma once

#include "store/Connection.h"

#include <QStringList>

namespace store {

class Database;

namespace schema {

// Every table (store/Tables.h), in the order of creation.
QStringList tableNames();

// The statements that create every table of a new database, generated from the
// table descriptions (the indexes follow through ensureIndexes).
QStringList createStatements(Engine engine = Engine::SQLite);

// Adds the indexes that make the lists fast; harmless on a database that has them.
void ensureIndexes(const Database& db);

// Brings a file made by an earlier version up to date: the tables and columns
// described since, then the indexes. Runs at each opening for writing; each step
// is harmless on a file that has what it adds.
void upgrade(const Database& db);

// Names of the tables the file lacks (compared without regard to case); a table
// described as added later is never missing, the upgrade creates it.
QStringList missingTables(const Database& db);

} // namespace schema
} // namespace store
