#include "store/RecordStatistics.h"

#include "store/Database.h"

namespace store {

qint64 RecordStatistics::firstLevelDepts() const {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM dept WHERE dept_upid = 0"))
        .toLongLong();
}

qint64 RecordStatistics::secondLevelDepts() const {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM dept WHERE dept_upid <> 0"))
        .toLongLong();
}

qint64 RecordStatistics::employees() const {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM employee")).toLongLong();
}

QList<HeadCount> RecordStatistics::headCounts() const {
    // Grouping first and testing each name once keeps every employee counted
    // once, however many department rows share his department's name.
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT employee_firstdept, count(*) FROM employee GROUP BY employee_firstdept "
        "HAVING EXISTS (SELECT 1 FROM dept WHERE dept.dept_name = employee.employee_firstdept) "
        "ORDER BY employee_firstdept"));
    QList<HeadCount> result;
    while (nextRow(q))
        result.append({q.value(0).toString(), q.value(1).toLongLong()});
    return result;
}

} // namespace store
