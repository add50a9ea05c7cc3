#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace store {

class Database;

struct Dept {
    int id = 0;
    QString name;
    bool firstLevel = false; // dept_type
    int upId = 0;            // dept_upid
};

// Table dept. Rows come in table order (dept_id, the auto-numbered key).
// Employees, awards and moves refer to departments by name; renaming and deleting
// here act on one row, by its dept_id.
class DeptStore {
public:
    explicit DeptStore(Database& db) : m_db(db) {}

    QVector<Dept> all() const;

    // Appends a department and returns the dept_id the database gave it.
    // namesakesSeen: how many departments of that name under that parent the caller
    // knew of (its list); when the table holds more, another user added the same
    // department meanwhile, and that one's dept_id is returned with nothing added
    // (two clerks adding it at once get one department). -1: no such check.
    int InsertDept(int upId, bool firstLevel, const QString& name, int namesakesSeen = -1) const;
    // Renames the row deptId. False when there is no such row.
    bool ChangeDeptName(int deptId, const QString& newName) const;
    // Removes the row deptId; withChildren also removes the departments under it.
    // One transaction. Namesakes elsewhere in the tree stay.
    void DeleteDept(int deptId, bool withChildren) const;

    // The first-level departments.
    QVector<Dept> firstLevel() const;
    // The second-level departments under the first-level department firstName;
    // when several carry that name, the last one in table order counts.
    QVector<Dept> secondLevel(const QString& firstName) const;
    // The names of the same two lists.
    QStringList FillFirstDeptList() const;
    QStringList FillSecondDeptList(const QString& firstName) const;

    // dept_id of the last first-level row named name; 0 when there is none.
    int lastFirstLevelId(const QString& name) const;

private:
    Database& m_db;
};

} // namespace store
