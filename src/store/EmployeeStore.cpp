#include "store/EmployeeStore.h"

#include "store/Database.h"
#include "store/EmployeeColumns.h"
#include "store/Tables.h"

#include <QSqlRecord>

namespace store {

namespace {

// Binds an empty photo as NULL, so that "no photo" reads back the same way
// whether the row was inserted without one or cleared later.
QVariant photoValue(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

} // namespace

std::optional<EmployeeRecord> EmployeeStore::load(const QString& employeeId) const {
    const QStringList columns = employeeTextColumns();
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1, employee_photo, employee_phototype "
                                           "FROM employee WHERE employee_id = ? "
                                           "ORDER BY %2 LIMIT 1")
                                .arg(columns.join(QStringLiteral(", ")), tables::employee().key),
                            {employeeId});
    if (!nextRow(q))
        return std::nullopt;
    EmployeeRecord r;
    for (int i = 0; i < columns.size(); ++i)
        r.set(columns[i], q.value(i).toString());
    r.photo = q.value(columns.size()).toByteArray();
    r.photoType = q.value(columns.size() + 1).toString();
    return r;
}

bool EmployeeStore::exists(const QString& employeeId) const {
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM employee WHERE employee_id = ?"),
                       {employeeId})
               .toInt() > 0;
}

void EmployeeStore::insertNumbered(const EmployeeRecord& record, bool storePhoto,
                                   qint64 lastNumber) {
    const QStringList columns = employeeTextColumns();
    QVariantList values;
    for (const QString& c : columns)
        values << record.value(c);
    values << record.photoType << photoValue(storePhoto ? record.photo : QByteArray());
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO employee (%1, employee_phototype, "
                       "employee_photo) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    m_db.transaction([&] {
        m_db.exec(insert, values);
        setLastNumber(lastNumber);
    });
}

bool EmployeeStore::update(const EmployeeRecord& record, PhotoWrite photo) {
    QStringList assignments;
    QVariantList values;
    for (const QString& c : employeeTextColumns().mid(1)) {
        assignments << c + QStringLiteral(" = ?");
        values << record.value(c);
    }
    assignments << QStringLiteral("employee_phototype = ?");
    values << record.photoType;
    if (photo != PhotoWrite::Keep) {
        assignments << QStringLiteral("employee_photo = ?");
        values << photoValue(photo == PhotoWrite::Store ? record.photo : QByteArray());
    }
    values << record.value(QStringLiteral("employee_id"));
    const Table& employee = tables::employee();
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE employee SET %1 WHERE %2 = %3")
                                .arg(assignments.join(QStringLiteral(", ")), employee.key,
                                     employee.firstRow(QStringLiteral("employee_id = ?"))),
                            values);
    return q.numRowsAffected() > 0;
}

int EmployeeStore::setDepartments(const QString& employeeId, const QString& firstDept,
                                  const QString& secondDept) {
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE employee SET employee_firstdept = ?, "
                                           "employee_seconddept = ? WHERE employee_id = ?"),
                            {firstDept, secondDept, employeeId});
    return q.numRowsAffected();
}

Numbering EmployeeStore::numbering() const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Employee_number, EndEmployee_id FROM systemSet "
                                           "ORDER BY %1 LIMIT 1")
                                .arg(tables::systemSet().key));
    if (!nextRow(q))
        throw DbError(QStringLiteral("系统设置表中没有记录"));
    if (q.value(0).isNull() || q.value(1).isNull())
        throw DbError(QStringLiteral("系统设置表中没有员工编号位数或最后员工编号"));
    bool widthOk = false;
    bool lastOk = false;
    Numbering n{q.value(0).toInt(&widthOk), q.value(1).toLongLong(&lastOk)};
    if (!widthOk || !lastOk)
        throw DbError(QStringLiteral("系统设置表中的员工编号位数或最后员工编号不是数字"));
    return n;
}

void EmployeeStore::setLastNumber(qint64 last) {
    const Table& settings = tables::systemSet();
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE systemSet SET EndEmployee_id = ? WHERE %1 = %2")
                                .arg(settings.key, settings.firstRow()),
                            {last});
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("系统设置表中没有记录"));
}

} // namespace store
