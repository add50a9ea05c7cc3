#pragma once

namespace store {

class Database;

// Puts the database back into the state of a new installation but for the users:
// the settings row gets the default system name, company name, number width 6 and
// counter 0 (its three options stay), and employees, departments, pick lists, the
// renumbering map and every table of employee records are emptied. TabUser is not
// touched. One transaction: a failure throws DbError and nothing has changed.
void initialiseDatabase(Database& db);

} // namespace store
