#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

namespace store {

class Database;
struct Condition;
struct RecordQuery;
struct Table;

// An index of the text inside employee names, so that a search for a part of a
// name costs what its matches cost rather than a pass over every name.
//
// Table employee_name_gram (tables::employeeNameGram()) holds, for every
// character position of a name, the code point there and the one after it (or
// none at the end) as one integer, with the employee's rowid. A text of one
// character is then a range of that table, one of two characters a single value,
// and a longer one the rowids that have each of its pairs, checked against the
// name. Triggers on employee keep the table current within the statement that
// writes the employee, whichever code (or tool) runs it.
namespace nameindex {

// Creates the table and its triggers and fills it from the employees, when the
// file was made before the index existed; does nothing when it is there. Runs
// in a savepoint: a failure leaves the file as it was. The names are read in
// parts of some 20,000 employees, stepDone() called after each and after the
// index is written (pendingSteps() counts them); stepDone may throw to stop.
void ensure(const Database& db, const std::function<void()>& stepDone = {});
int pendingSteps(const Database& db);

// Deletes every employee and empties the index with them, as one truncation of
// each table: the row trigger would otherwise turn the deletion into one of every
// row from every index. The keys of deleted employees (store/KeyGaps.h) are
// emptied too. Run it inside the caller's transaction. Returns the number of
// employees deleted.
int deleteAllEmployees(const Database& db);

// A condition on rowid through the index, with its values appended to params.
// leads: the engine may start from the index's matches (and read each of them);
// otherwise the condition only tests the rows another condition selects.
// exact: it selects exactly the rows where the condition holds; otherwise it
// selects candidates, and the plain test must follow it. sql is empty when the
// index cannot serve the condition (another table or column, another operator,
// an empty text, or a character the engine reads otherwise than the program).
struct Lookup {
    QString sql;
    bool exact = false;
};
Lookup lookup(const Table& table, const Condition& c, QVariantList& params, bool leads = true);

// About how many rows of the index a search for c meets (an employee whose name
// holds the text twice counts twice; for three characters or more, the fewest
// of any of its pairs), counted in the index up to atMost (the count stops
// there); -1 when the index cannot serve c.
qint64 matchEstimate(const Database& db, const Table& table, const Condition& c, qint64 atMost);

// When query is one condition the index answers exactly, without reading the
// names (a text of one or two characters) and with no order given: a statement
// selecting the matching rowids in table order from the index alone. Empty
// otherwise.
QString keysInTableOrder(const Table& table, const RecordQuery& query, QVariantList& params);

} // namespace nameindex
} // namespace store
