#pragma once

#include "store/DbError.h"

#include <QString>
#include <functional>

namespace store {

class Database;

// The part of a renumbering a failure happened in; each has its own message.
enum class RenumberStep {
    Settings,  // reading the width from the settings row
    Map,       // emptying or filling NewOldSerialNumber
    Employees, // counting and renumbering the employees
    Records,   // one of the tables of records (table() names it)
    Counter,   // writing EndEmployee_id
};

// A failed renumbering: nothing was changed.
class RenumberError : public DbError {
public:
    RenumberError(RenumberStep step, const QString& table, const QString& text)
        : DbError(text), m_step(step), m_table(table) {}
    RenumberStep step() const { return m_step; }
    // The table of records that failed (step Records), empty otherwise.
    QString table() const { return m_table; }

private:
    RenumberStep m_step;
    QString m_table;
};

struct RenumberResult {
    enum class Outcome {
        Renumbered,    // some numbers changed; the counter is the number of employees
        Unchanged,     // every employee already had his number
        WidthTooSmall, // the width cannot hold the number of employees; nothing changed
        Stopped,       // progress asked to stop; nothing changed
    };
    Outcome outcome = Outcome::Unchanged;
    int changed = 0;      // employees whose number changed
    qint64 employees = 0; // employees in the table
};

// Gives the employees the numbers 1, 2, 3, ... in table order, left-padded with "0" to
// the width of the settings row, and moves every record that refers to an employee by
// number (store::tables::employeeRecordTables()) to his new number. Leaves in
// NewOldSerialNumber one (new, old) row per changed number and, when any changed,
// sets EndEmployee_id to the number of employees.
//
// Runs in one transaction with a temporary old-to-new map and one statement per table:
// a failure throws RenumberError and leaves every row as it was. Numbers that swap do
// not meet on the unique employee number midway. progress(done, total) is called
// before the first statement and after each; when it returns false the work is
// rolled back and the outcome is Stopped.
RenumberResult renumberEmployees(Database& db,
                                 const std::function<bool(int done, int total)>& progress = {});

} // namespace store
