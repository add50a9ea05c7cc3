#include "store/DeptStore.h"

#include "store/Database.h"

namespace store {

QVector<Dept> DeptStore::all() const {
    QVector<Dept> result;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT dept_id, dept_name, dept_type, dept_upid FROM dept ORDER BY dept_id"));
    while (q.next())
        result.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(),
                       q.value(3).toInt()});
    return result;
}

} // namespace store
