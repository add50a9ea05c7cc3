#pragma once

#include <QString>
#include <QtGlobal>

namespace store {

class Database;
struct Table;

// The keys missing between the first and the last employee of a file, so that
// the position of a row in table order follows from its key without counting
// the rows before it: the rows up to a key are the keys up to it less the
// missing ones.
//
// Table employee_key_gap (tables::employeeKeyGap()) holds the key of every
// employee deleted; triggers on employee add it there and take it out again when
// a row gets that key back, whichever code (or tool) writes the employee. A file
// made otherwise (rows copied with their keys, an earlier version of the program)
// has it filled when it is opened for writing. Readers check it against the
// table's count before they rely on it: a table that does not add up is read as
// if there were none. SQLite files only; a server's keys have gaps of their own
// (numbers a rolled-back insert took).
namespace keygaps {

// The employees' lowest and highest key and their number (0, 0, 0: none).
struct KeyRange {
    qint64 low = 0;
    qint64 high = 0;
    qint64 rows = 0;
};
KeyRange employeeKeys(const Database& db);

// Creates the table and its triggers where missing, and fills it again when it
// does not add up with the employees (at most some millions of missing keys; a
// file with more is read without it). Opening for writing.
void ensure(const Database& db);

// A statement counting the missing keys in [from, to) with those two values bound;
// empty when the database keeps no such table.
QString countBetween(const Database& db);

// Around a deletion of every employee: the deletion trigger is dropped first
// (it would record every key), and the table emptied and the trigger made again
// after. Does nothing where the table is not kept.
void beforeDeletingAll(const Database& db);
void afterDeletingAll(const Database& db);

} // namespace keygaps
} // namespace store
