/*
 * Builds the two department lists of the move window from table-order rows: first-level names are
 * rows with upId 0, and second-level names follow a row matched by name.
 */
#include "history/MoveToDepts.h"

namespace history {

QStringList moveToFirstLevel(const QVector<store::Dept>& rows) {
    QStringList names;
    for (const store::Dept& d : rows)
        if (d.upId == 0)
            names << d.name;
    return names;
}

QStringList moveToSecondLevel(const QVector<store::Dept>& rows, const QString& chosen) {
    QStringList names;
    // A parent of 0 means no chosen row has been seen yet, so a chosen row whose id is 0 lists
    // nothing after it.
    int parent = 0;
    for (const store::Dept& d : rows) {
        if (d.name == chosen)
            parent = d.id;
        else if (parent != 0 && d.upId == parent)
            names << d.name;
    }
    return names;
}

} // namespace history
