#pragma once

#include "store/EmployeeStore.h"

#include <QSet>
#include <QSqlQuery>

namespace store {

// Every employee number in table employee.
QSet<QString> employeeNumbers(Database& db);

// For the length of a large batch of writes (an import of a whole staff list),
// on SQLite: a page cache large enough for the tables being filled, and the
// statement journals kept in memory. Every insert into employee may fail
// half-way (its unique key, its trigger), so SQLite saves each page it changes
// in a statement journal first; kept in a temporary file, that costs tens of
// small writes per row, millions for an import. Made before the transaction
// begins (the temporary store cannot change inside one) and undone after it;
// inside a caller's transaction it changes nothing.
class BulkWriting {
public:
    explicit BulkWriting(Database& db);
    ~BulkWriting();
    BulkWriting(const BulkWriting&) = delete;
    BulkWriting& operator=(const BulkWriting&) = delete;

private:
    Database& m_db;
    bool m_changed = false;
    QVariant m_cacheSize;
    QVariant m_tempStore;
};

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
