#include "store/DeptStore.h"

#include "store/Database.h"

namespace store {

QVector<Dept> DeptStore::all() const {
    QVector<Dept> result;
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT dept_id, dept_name, dept_type, dept_upid FROM dept ORDER BY dept_id"));
    while (q.next())
        result.append(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toInt()});
    return result;
}

int DeptStore::InsertDept(int upId, bool firstLevel, const QString& name) const {
    QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO dept (dept_upid, dept_type, dept_name) VALUES (?, ?, ?)"),
        {upId, int(firstLevel), name});
    return q.lastInsertId().toInt();
}

bool DeptStore::ChangeDeptName(const QString& oldName, const QString& newName) const {
    const QVariant id = m_db.scalar(
        QStringLiteral("SELECT dept_id FROM dept WHERE dept_name = ? ORDER BY dept_id LIMIT 1"),
        {oldName});
    if (!id.isValid())
        return false;
    m_db.exec(QStringLiteral("UPDATE dept SET dept_name = ? WHERE dept_id = ?"), {newName, id});
    return true;
}

void DeptStore::DeleteDeptByName(const QString& name, bool withChildren) const {
    m_db.transaction([&] {
        // The children of every first-level row of that name go, not only those of one
        // row: otherwise they would stay in the table with no parent to be shown under.
        if (withChildren)
            m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_upid IN (SELECT dept_id FROM "
                                     "dept WHERE dept_name = ? AND dept_type <> 0)"),
                      {name});
        m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_name = ?"), {name});
    });
}

QStringList DeptStore::FillFirstDeptList() const {
    QStringList result;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT dept_name FROM dept WHERE dept_type <> 0 ORDER BY dept_id"));
    while (q.next())
        result << q.value(0).toString();
    return result;
}

QStringList DeptStore::FillSecondDeptList(const QString& firstName) const {
    QStringList result;
    const int parent = lastFirstLevelId(firstName);
    if (parent == 0)
        return result;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT dept_name FROM dept WHERE dept_type = 0 AND "
                                           "dept_upid = ? ORDER BY dept_id"),
                            {parent});
    while (q.next())
        result << q.value(0).toString();
    return result;
}

int DeptStore::lastFirstLevelId(const QString& name) const {
    return m_db
        .scalar(QStringLiteral("SELECT dept_id FROM dept WHERE dept_name = ? AND dept_type <> 0 "
                               "ORDER BY dept_id DESC LIMIT 1"),
                {name})
        .toInt();
}

} // namespace store
