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
// Departments are found by name: employees, awards and moves refer to them by name too.
class DeptStore {
public:
    explicit DeptStore(Database& db) : m_db(db) {}

    QVector<Dept> all() const;

    // Appends a department and returns the dept_id the database gave it.
    int InsertDept(int upId, bool firstLevel, const QString& name) const;
    // Renames the first row, in table order, named oldName. False when there is none.
    bool ChangeDeptName(const QString& oldName, const QString& newName) const;
    // Removes every row named name, whatever its level; withChildren also removes the
    // second-level departments under each first-level row removed. One transaction.
    void DeleteDeptByName(const QString& name, bool withChildren) const;

    // Names of the first-level departments.
    QStringList FillFirstDeptList() const;
    // Names of the second-level departments under the first-level department
    // firstName; when several carry that name, the last one in table order counts.
    QStringList FillSecondDeptList(const QString& firstName) const;

    // dept_id of the last first-level row named name; 0 when there is none.
    int lastFirstLevelId(const QString& name) const;

private:
    Database& m_db;
};

} // namespace store
