/*
 * Reads and writes table dept through the shared Database. Every change runs in one
 * Database::transaction and appends its change-log row inside that same transaction, so the row
 * and its log entry commit or roll back together. The list methods select the same four columns in
 * the same order, so readDepts can turn any of their results into Dept values; the name lists are
 * just those values' names. secondLevel finds its parent through lastFirstLevelId, so when several
 * first-level rows share a name, the one with the highest dept_id counts.
 */
#include "store/DeptStore.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Tables.h"

namespace store {

namespace {

const QString kDept = QStringLiteral("dept");
const QString kDeptName = QStringLiteral("dept_name");

// Reads columns by position, so each SELECT passed here must list dept_id, dept_name, dept_type
// and dept_upid in that order. Any nonzero dept_type becomes firstLevel true.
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

int DeptStore::InsertDept(int upId, bool firstLevel, const QString& name, int namesakesSeen) const {
    int id = 0;
    m_db.transaction([&] {
        // With namesakesSeen at -1 the check is skipped and a row is always inserted.
        if (namesakesSeen >= 0) {
            // Another clerk's insert of the same department waits for this
            // transaction, or this one for it, so the count sees what it committed.
            if (m_db.engine() != Engine::SQLite)
                m_db.exec(dialect::lockForWrites(m_db.engine(), kDept));
            // dept_type is folded to 0 or 1 before comparing, because a first-level row may hold
            // any nonzero value there. The ascending order leaves id on the highest matching
            // dept_id.
            QSqlQuery q =
                m_db.exec(QStringLiteral("SELECT dept_id FROM dept WHERE dept_upid = ? "
                                         "AND (CASE WHEN dept_type <> 0 THEN 1 ELSE 0 END) = ? "
                                         "AND dept_name = ? "
                                         "ORDER BY dept_id"),
                          {upId, int(firstLevel), name});
            int namesakes = 0;
            while (nextRow(q)) {
                ++namesakes;
                id = q.value(0).toInt();
            }
            // Example: the caller's list showed 1 namesake and the query counts 2. Nothing is
            // inserted, and InsertDept returns the dept_id of the newer namesake already held in
            // id.
            if (namesakes > namesakesSeen)
                return;
        }
        id = int(m_db.insert(
            QStringLiteral("INSERT INTO dept (dept_upid, dept_type, dept_name) VALUES (?, ?, ?)"),
            {upId, int(firstLevel), name}, tables::dept().key));
        changelog::append(m_db, {{changelog::Added,
                                  kDept,
                                  QString::number(id),
                                  {},
                                  kDeptName,
                                  {},
                                  name,
                                  firstLevel ? QStringLiteral("一级部门")
                                             : QStringLiteral("二级部门，上级部门 %1").arg(upId)}});
    });
    return id;
}

QVector<Dept> DeptStore::all() const {
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT dept_id, dept_name, dept_type, dept_upid FROM dept ORDER BY dept_id"));
    return readDepts(q);
}

bool DeptStore::ChangeDeptName(int deptId, const QString& newName) const {
    bool found = false;
    m_db.transaction([&] {
        // Read before the UPDATE, inside the same transaction, so the log records the name that
        // was replaced. When no such row exists it stays empty and found stays false.
        const QString oldName =
            m_db.scalar(QStringLiteral("SELECT dept_name FROM dept WHERE dept_id = ?"), {deptId})
                .toString();
        QSqlQuery q = m_db.exec(QStringLiteral("UPDATE dept SET dept_name = ? WHERE dept_id = ?"),
                                {newName, deptId});
        found = q.numRowsAffected() > 0;
        // Renaming a row to the name it already has still counts as found but logs nothing.
        if (found && oldName != newName)
            changelog::append(m_db, {{changelog::Changed,
                                      kDept,
                                      QString::number(deptId),
                                      {},
                                      kDeptName,
                                      oldName,
                                      newName,
                                      {}}});
    });
    return found;
}

void DeptStore::DeleteDept(int deptId, bool withChildren) const {
    // Children first, then the row: a failure on the row takes the children's
    // deletion back with it.
    m_db.transaction([&] {
        // Read before the deletes, because afterwards the row is gone and the log could not name
        // it.
        const QString name =
            m_db.scalar(QStringLiteral("SELECT dept_name FROM dept WHERE dept_id = ?"), {deptId})
                .toString();
        int children = 0;
        if (withChildren)
            children = m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_upid = ?"), {deptId})
                           .numRowsAffected();
        const int removed =
            m_db.exec(QStringLiteral("DELETE FROM dept WHERE dept_id = ?"), {deptId})
                .numRowsAffected();
        // Logs when either delete removed a row, so removing only the children of an absent deptId
        // is still logged under deptId. The detail text gives the child count.
        if (removed + children > 0)
            changelog::append(
                m_db,
                {{changelog::Removed,
                  kDept,
                  QString::number(deptId),
                  {},
                  kDeptName,
                  name,
                  {},
                  children > 0 ? QStringLiteral("连同下级部门 %1 个").arg(children) : QString()}});
    });
}

QVector<Dept> DeptStore::firstLevel() const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT dept_id, dept_name, dept_type, dept_upid FROM "
                                           "dept WHERE dept_type <> 0 ORDER BY dept_id"));
    return readDepts(q);
}

QVector<Dept> DeptStore::secondLevel(const QString& firstName) const {
    const int parent = lastFirstLevelId(firstName);
    // 0 means no first-level department has that name, so no query runs.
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
