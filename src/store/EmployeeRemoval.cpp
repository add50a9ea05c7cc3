#include "store/EmployeeRemoval.h"

#include "store/Database.h"

namespace store {

void deleteEmployeeWithRecords(Database& db, const QString& employeeId) {
    static const char* const statements[] = {
        "DELETE FROM employee WHERE employee_id = ?",
        "DELETE FROM Leave WHERE Leave_EmployeeID = ?",
        "DELETE FROM MoveTo WHERE MT_EmployeeID = ?",
        "DELETE FROM Family WHERE Family_EmployeeID = ?",
        "DELETE FROM WorkStoy WHERE WS_EmployeeID = ?",
        "DELETE FROM Abdicate WHERE Abdicate_EmployeeID = ?",
        "DELETE FROM AwardAndPenalize WHERE AP_EmployeeID = ?",
        "DELETE FROM Cultivate WHERE Cultivate_EmployeeID = ?",
    };
    db.transaction([&] {
        for (const char* sql : statements)
            db.exec(QString::fromLatin1(sql), {employeeId});
    });
}

int transferEmployee(const Database& db, const QString& employeeId, const QString& firstDept,
                     const QString& secondDept) {
    QSqlQuery q = db.exec(QStringLiteral("UPDATE employee SET employee_firstdept = ?, "
                                         "employee_seconddept = ? WHERE employee_id = ?"),
                          {firstDept, secondDept, employeeId});
    return q.numRowsAffected();
}

} // namespace store
