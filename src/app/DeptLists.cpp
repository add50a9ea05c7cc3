/*
 * Derives department name lists from dept rows. Second-level names are those rows whose upId
 * equals the id of the last row bearing the given name.
 */
#include "app/DeptLists.h"

namespace DeptLists {

QStringList firstLevelNames(const QVector<store::Dept>& depts) {
    QStringList names;
    for (const store::Dept& d : depts)
        if (d.firstLevel)
            names << d.name;
    return names;
}

QStringList secondLevelNames(const QVector<store::Dept>& depts, const QString& name) {
    int parentId = 0;
    for (const store::Dept& d : depts)
        if (d.name == name)
            parentId = d.id;
    QStringList names;
    // Zero means no row had that name, or the matching row's id is 0; either gives an empty list.
    if (parentId == 0)
        return names;
    for (const store::Dept& d : depts)
        if (!d.firstLevel && d.upId == parentId)
            names << d.name;
    return names;
}

} // namespace DeptLists
