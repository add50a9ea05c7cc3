#pragma once

#include "store/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// One column of a table: its name as the program spells it, its SQL declaration,
// and, for a column that lists show, its title.
struct Column {
    QString name;
    QString decl = QStringLiteral("TEXT");
    QString title; // empty: no list shows it
};

// A table as the whole program sees it. The schema creates it from this, the
// lists, viewer, exports, delete cascade, renumbering and initialisation read
// its names from here, so a column is named in one place only.
struct Table {
    QString name;
    // The key that numbers the rows in table order: the auto-numbered column, or
    // for a table that declares none the engine's own row number (implicitKey()).
    // Statements that pick "the first row" or read in table order name it through
    // here, never by the engine's spelling.
    QString key;
    QString employeeColumn; // the employee number a row belongs to; empty for none
    QString prefix;         // what every column name begins with (the history tables)
    // The change counter: raised by one with every write of a row, and checked by a
    // save against the value the row had when it was read, so that a save never
    // overwrites what another user stored meanwhile. Empty for tables without one.
    QString version;
    QList<Column> columns; // every column, in creation order
    QStringList listed;    // the columns a list of the whole table shows, in order
    // True for a table that database files made before it lack: opening such a
    // file for writing creates it (schema::upgrade) instead of refusing the file.
    bool addedLater = false;
    // A key of several columns; the table is then stored in its order, without rowid.
    QStringList primaryKey;
    // True for a table whose number of rows a server keeps as rows come and go
    // (dialect::keepCount()), so that a list of all its rows reads one number
    // instead of counting a million index entries. SQLite counts from its pages.
    bool countKept = false;
    // What else the server counts of such a table: its rows by their values in some
    // columns (how many rows hold each combination), kept as the total is. A list
    // whose conditions test those columns alone is counted from them.
    struct CountedBy {
        QStringList columns; // at most three, all of them text
        // Counted by the first character of the one column instead of its value:
        // where the rows of each first character begin in the list sorted by it.
        bool firstCharacter = false;
    };
    QList<CountedBy> countedBy;

    // Position in columns of a column (any letter case), or -1.
    int indexOf(const QString& column) const;
    bool has(const QString& column) const { return indexOf(column) >= 0; }
    // The column by name (any letter case); throws DbError for an unknown name.
    const Column& column(const QString& name) const;
    // The same by the name without the prefix ("Name" for Family_Name).
    const Column& unprefixed(const QString& name) const { return column(prefix + name); }
    // The listed columns with their titles.
    QList<Column> listedColumns() const;
    // The CREATE TABLE statement on the engine (store/Dialect.h).
    QString createStatement(Engine engine = Engine::SQLite) const;
    // A subquery giving the key of the first row in table order, for the tables
    // whose first row is the one that counts (the settings, a user by name):
    // "(SELECT key FROM name [WHERE where] ORDER BY key LIMIT 1)".
    QString firstRow(const QString& where = {}) const;
};

namespace tables {

// The row key of a table that declares none. SQLite numbers every row as rowid;
// on PostgreSQL such a table has an explicit auto-numbered key column of the same
// name (store/Dialect.cpp), so every statement is the same on both engines.
QString implicitKey();

// Every table of the database, in the order of creation.
QList<const Table*> all();

const Table& systemSet(); // the one row of settings
const Table& dept();      // the departments, two levels
const Table& prepSet();   // the input presets, by category
const Table& employee();
const Table& family();
const Table& leave();
const Table& awardAndPenalize();
const Table& cultivate();
const Table& moveTo();
const Table& workStoy();
const Table& abdicate();
const Table& tabUser();            // the users and their export field choice
const Table& newOldSerialNumber(); // the last renumbering's old and new numbers
// The text-in-name index of the employees: one row per character position of a
// name (store/NameIndex.h).
const Table& employeeNameGram();
// The keys of deleted employees, for the positions of rows in table order
// (store/KeyGaps.h). SQLite files only.
const Table& employeeKeyGap();
// The change log: one row per logged change, chained by hash (store/ChangeLog.h).
const Table& changeLog();
// The copies of the program working on the database now: who, on which computer,
// since when, and how a dead copy's entry is told apart (store/Presence.h). Not in
// all(): its rows describe running programs, not data, and are never copied.
const Table& runningCopy();

// The six kinds of history record, in menu order (family, leave, awards and
// penalties, training, moves, previous employers).
QList<const Table*> historyKinds();
// Every table whose rows belong to an employee by number, the employee table
// excluded: the six kinds and the resignation records.
QList<const Table*> employeeRecordTables();

} // namespace tables
} // namespace store
