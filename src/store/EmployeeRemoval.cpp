#include "store/EmployeeRemoval.h"

#include "store/Database.h"
#include "store/Tables.h"

namespace store {

void deleteEmployeeWithRecords(Database& db, const QString& employeeId) {
    db.transaction([&] {
        db.exec(QStringLiteral("DELETE FROM employee WHERE employee_id = ?"), {employeeId});
        for (const Table* t : tables::employeeRecordTables())
            db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t->name, t->employeeColumn),
                    {employeeId});
    });
}

} // namespace store
