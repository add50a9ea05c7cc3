#pragma once

#include "store/EmployeeStore.h"

#include <QSet>
#include <QSqlQuery>

namespace store {

// Every employee number in table employee.
QSet<QString> employeeNumbers(Database& db);

// Writes many employee rows with statements prepared once (an import of a whole
// staff list). Runs inside the caller's transaction; throws DbError.
class EmployeeBatch {
public:
    explicit EmployeeBatch(Database& db);

    // A new row without a photo.
    void insert(const EmployeeRecord& record);
    // The same from the text columns' values by lower-case column name (absent: empty).
    void insert(const QHash<QString, QString>& values);
    // Rewrites every text field but employee_id of the first row holding the
    // record's number, keeping the photo. False when no row holds it.
    bool update(const EmployeeRecord& record);

private:
    QStringList m_columns;
    QSqlQuery m_insert;
    QSqlQuery m_update;
};

} // namespace store
