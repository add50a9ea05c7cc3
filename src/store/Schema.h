#pragma once

#include <QStringList>

namespace store {

class Database;

namespace schema {

// The thirteen tables, in the order of creation.
QStringList tableNames();

// The statements that create every table and index of a new database.
QStringList createStatements();

// Adds the indexes that make the lists fast; harmless on a database that has them.
void ensureIndexes(const Database& db);

// Names of the tables the file lacks (compared without regard to case).
QStringList missingTables(const Database& db);

} // namespace schema
} // namespace store
