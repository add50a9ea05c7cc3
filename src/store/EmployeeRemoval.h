#pragma once

#include <QString>

namespace store {

class Database;

// Deletes an employee and his records of the seven tables that refer to him, all
// in one transaction: a failure leaves every row in place.
void deleteEmployeeWithRecords(Database& db, const QString& employeeId);

} // namespace store
