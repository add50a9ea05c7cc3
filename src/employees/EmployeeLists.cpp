/*
 * Derives the department pickers from dept rows by scanning them in table order: a parent id of
 * zero marks a first-level department, and a second-level department is one whose parent id
 * matches the named row.
 */
#include "employees/EmployeeLists.h"

QStringList firstLevelNames(const QVector<store::Dept>& depts) {
    QStringList names;
    for (const store::Dept& d : depts)
        if (d.upId == 0)
            names << d.name;
    return names;
}

QStringList secondLevelNames(const QVector<store::Dept>& depts, const QString& firstLevel) {
    QStringList names{QStringLiteral("无")};
    // While parent is still 0, no row is listed, so rows above the named department never appear.
    int parent = 0;
    for (const store::Dept& d : depts) {
        if (d.name == firstLevel)
            parent = d.id;
        else if (parent != 0 && d.upId == parent)
            names << d.name;
    }
    return names;
}
