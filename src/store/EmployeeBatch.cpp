/*
 * Supports bulk imports into table employee. employeeNumbers gives the numbers already present.
 * BulkWriting enlarges SQLite's page cache and keeps temporary data in memory around the import's
 * transaction. EmployeeBatch prepares one INSERT and one UPDATE once and rebinds them for each
 * row. A BulkWriting must be made before the transaction begins and destroyed after it ends, since
 * it acts only while the connection is in autocommit; EmployeeBatch's statements run in whatever
 * transaction is open.
 */
#include "store/EmployeeBatch.h"

#include "store/Database.h"
#include "store/EmployeeColumns.h"
#include "store/Tables.h"

#include <sqlite3.h>

namespace store {

QSet<QString> employeeNumbers(Database& db) {
    QSet<QString> numbers;
    QSqlQuery q = db.exec(QStringLiteral("SELECT employee_id FROM employee"));
    while (nextRow(q))
        numbers.insert(q.value(0).toString());
    return numbers;
}

BulkWriting::BulkWriting(Database& db) : m_db(db) {
    // sqlite3_get_autocommit is nonzero only outside a transaction. Inside one nothing is changed
    // and m_changed stays false, so the destructor restores nothing.
    if (db.engine() != Engine::SQLite || !sqlite3_get_autocommit(db.rawHandle()))
        return;
    // The previous values are kept so the destructor can put them back.
    m_cacheSize = db.scalar(QStringLiteral("PRAGMA cache_size"));
    m_tempStore = db.scalar(QStringLiteral("PRAGMA temp_store"));
    // 128 MB: the employee table of 100,000 rows and its indexes take some 95 MB.
    db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
    db.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    m_changed = true;
}

BulkWriting::~BulkWriting() {
    // Restores only outside a transaction, where temp_store can be changed.
    if (!m_changed || !sqlite3_get_autocommit(m_db.rawHandle()))
        return;
    try {
        m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize.toLongLong()));
        m_db.exec(QStringLiteral("PRAGMA temp_store = %1").arg(m_tempStore.toInt()));
    } catch (const DbError&) {
        // The settings only matter for speed; the connection works either way.
    }
}

EmployeeBatch::EmployeeBatch(Database& db) : m_columns(employeeTextColumns()) {
    QStringList marks;
    QStringList assignments;
    for (const QString& c : m_columns) {
        marks << QStringLiteral("?");
        // The first column gets no assignment, because update() binds its value last, for the
        // WHERE test.
        if (c != m_columns.first())
            assignments << c + QStringLiteral(" = ?");
    }
    m_insert = db.prepare(
        QStringLiteral("INSERT INTO employee (%1, employee_phototype) "
                       "VALUES (%2, 'NULL')")
            .arg(m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    const Table& employee = tables::employee();
    // A rewrite raises the change counter: a clerk's form opened before it is refused.
    assignments << QStringLiteral("%1 = %1 + 1").arg(employee.version);
    m_update = db.prepare(QStringLiteral("UPDATE employee SET %1 WHERE %2 = %3")
                              .arg(assignments.join(QStringLiteral(", ")), employee.key,
                                   employee.firstRow(QStringLiteral("employee_id = ?"))));
}

void EmployeeBatch::insert(const EmployeeRecord& record) {
    for (int i = 0; i < m_columns.size(); ++i)
        m_insert.bindValue(i, record.value(m_columns[i]));
    if (!m_insert.exec())
        throw DbError(Database::errorText(m_insert.lastError()));
}

void EmployeeBatch::insert(const QHash<QString, QString>& values) {
    for (int i = 0; i < m_columns.size(); ++i)
        m_insert.bindValue(i, values.value(m_columns[i], QStringLiteral("")));
    if (!m_insert.exec())
        throw DbError(Database::errorText(m_insert.lastError()));
}

bool EmployeeBatch::update(const EmployeeRecord& record) {
    for (int i = 1; i < m_columns.size(); ++i)
        m_update.bindValue(i - 1, record.value(m_columns[i]));
    // Example with columns (employee_id, name, dept): name binds to placeholder 0, dept to 1, and
    // employee_id to 2, the WHERE value.
    m_update.bindValue(m_columns.size() - 1, record.value(m_columns[0]));
    if (!m_update.exec())
        throw DbError(Database::errorText(m_update.lastError()));
    return m_update.numRowsAffected() > 0;
}

} // namespace store
