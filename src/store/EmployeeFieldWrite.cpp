/*
 * Changes a single text column of one employee row inside a transaction, with an optional
 * change-counter check, and logs the before/after difference.
 */
#include "store/EmployeeFieldWrite.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/RecordConflict.h"
#include "store/Tables.h"

namespace store {

void writeEmployeeField(Database& db, qint64 rowKey, const QString& column, const QString& value,
                        qint64 readVersion) {
    const Table& employee = tables::employee();
    const QString name = employee.column(column).name;
    // The comparison ignores case, so any spelling of the number column is refused before a
    // transaction starts.
    if (name.compare(employee.employeeColumn, Qt::CaseInsensitive) == 0)
        throw DbError(QStringLiteral("职工编号不能在这里修改"));
    db.transaction([&] {
        const changelog::Values before = changelog::readRow(db, employee, employee.key, rowKey);
        const QString number = before.value(employee.employeeColumn.toLower());
        // The check runs before the empty test. With a counter, a missing row is left to
        // versioned::check; without one, a missing row just ends the transaction with nothing
        // written.
        if (readVersion != versioned::Unchecked)
            versioned::check(db, employee, before, rowKey, number, readVersion);
        if (before.isEmpty())
            return;
        versioned::update(db, employee, {name + QStringLiteral(" = ?")}, {value}, rowKey, number,
                          readVersion);
        changelog::Values after = before;
        after.insert(name.toLower(), value);
        changelog::append(db, changelog::diff(employee, changelog::Changed, QString::number(rowKey),
                                              before.value(employee.employeeColumn.toLower()),
                                              before, after));
    });
}

} // namespace store
