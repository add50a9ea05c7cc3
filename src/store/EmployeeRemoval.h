#pragma once

#include <QString>

namespace store {

class Database;

// Deletes an employee and his records of the seven tables that refer to him, all
// in one transaction: a failure leaves every row in place.
void deleteEmployeeWithRecords(Database& db, const QString& employeeId);

// Sets the two department names of the employee with this number. Returns the
// number of employees moved (0 when the number matches nobody).
int transferEmployee(const Database& db, const QString& employeeId, const QString& firstDept,
                     const QString& secondDept);

} // namespace store
