/*
 * Removes an employee by number together with every matching row of the related record tables,
 * then writes one summary log row, all within one database transaction.
 */
#include "store/EmployeeRemoval.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

void deleteEmployeeWithRecords(Database& db, const QString& employeeId) {
    db.transaction([&] {
        qint64 rowKey = -1;
        // Read before the delete so the summary can still name the employee; rowKey stays -1 when
        // no row has the number.
        const changelog::Values before = changelog::readRow(
            db, tables::employee(), tables::employee().employeeColumn, employeeId, &rowKey);
        const int employees =
            db.exec(QStringLiteral("DELETE FROM employee WHERE employee_id = ?"), {employeeId})
                .numRowsAffected();
        int records = 0;
        QStringList counts;
        // Record tables are cleared by number even when no employee row matched, so records
        // without an employee are removed too.
        for (const Table* t : tables::employeeRecordTables()) {
            const int n =
                db.exec(
                      QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t->name, t->employeeColumn),
                      {employeeId})
                    .numRowsAffected();
            records += n;
            if (n > 0)
                counts << QStringLiteral("%1 %2").arg(t->name).arg(n);
        }
        // Nothing was deleted anywhere, so no log row is written.
        if (employees == 0 && records == 0)
            return;
        // One summary row: the employee and how many records of each kind went with him.
        QString detail = QStringLiteral("删除职工 %1（%2），连同记录 %3 条")
                             .arg(before.value(QStringLiteral("employee_name")), employeeId)
                             .arg(records);
        if (!counts.isEmpty())
            detail += QStringLiteral("：") + counts.join(QStringLiteral("，"));
        // When no employee row was found, the row key field is left empty while the number still
        // identifies the entry.
        changelog::append(db, {changelog::Entry{changelog::Removed,
                                                tables::employee().name,
                                                rowKey >= 0 ? QString::number(rowKey) : QString(),
                                                employeeId,
                                                {},
                                                {},
                                                {},
                                                detail}});
    });
}

} // namespace store
