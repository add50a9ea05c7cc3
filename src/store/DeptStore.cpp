#include "store/DeptStore.h"

#include "store/Database.h"

namespace store {

namespace {

QVector<Dept> readDepts(QSqlQuery& q) {
    QVector<Dept> result;
    while (nextRow(q))
        result.append(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toInt()});
    return result;
}

QStringList namesOf(const QVector<Dept>& depts) {
    QStringList names;
    for (const Dept& d : depts)
        names << d.name;
    return names;
}

} // namespace

int DeptStore::InsertDept(int upId, bool firstLevel, const QString& name) const {
    QSqlQuery q = m_db.exec(
        QStringLiteral("INSERT INTO dept (dept_upid, dept_type, dept_name) VALUES (?, ?, ?)"),
        {upId, int(firstLevel), name});
    return q.lastInsertId().toInt();
}

QVector<Dept> DeptStore::all() const {
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT dept_id, dept_name, dept_type, dept_upid FROM dept ORDER BY dept_id"));
    return readDepts(q);
}

bool DeptStore::ChangeDeptName(int deptId, const QString& newName) const {
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE dept SET dept_name = ? WHERE dept_id = ?"),
                            {newName, deptId});
    return q.numRowsAffected() > 0;
}

void DeptStore::DeleteDept(int deptId, bool withChildren) const {
    // Children first, then the row: a failure on the row takes the children's
    // deletion back with it.
    m_db.transaction([&] {
        if (withChildren)
            m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_upid = ?"), {deptId});
        m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_id = ?"), {deptId});
    });
}

QVector<Dept> DeptStore::firstLevel() const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT dept_id, dept_name, dept_type, dept_upid FROM "
                                           "dept WHERE dept_type <> 0 ORDER BY dept_id"));
    return readDepts(q);
}

QVector<Dept> DeptStore::secondLevel(const QString& firstName) const {
    const int parent = lastFirstLevelId(firstName);
    if (parent == 0)
        return {};
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT dept_id, dept_name, dept_type, dept_upid FROM "
                                           "dept WHERE dept_type = 0 AND dept_upid = ? "
                                           "ORDER BY dept_id"),
                            {parent});
    return readDepts(q);
}

QStringList DeptStore::FillFirstDeptList() const {
    return namesOf(firstLevel());
}

QStringList DeptStore::FillSecondDeptList(const QString& firstName) const {
    return namesOf(secondLevel(firstName));
}

int DeptStore::lastFirstLevelId(const QString& name) const {
    return m_db
        .scalar(QStringLiteral("SELECT dept_id FROM dept WHERE dept_name = ? AND dept_type <> 0 "
                               "ORDER BY dept_id DESC LIMIT 1"),
                {name})
        .toInt();
}

} // namespace store
