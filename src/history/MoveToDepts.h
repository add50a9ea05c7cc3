#pragma once

#include "store/DeptStore.h"

#include <QStringList>
#include <QVector>

// The department lists of the department-moves window, taken from the rows of
// table dept in table order.
namespace history {

// Every department whose dept_upid is 0.
QStringList moveToFirstLevel(const QVector<store::Dept>& rows);

// The departments listed under a chosen name: walking the rows in order, a row
// bearing the chosen name becomes the parent from there on (and is not listed);
// a later row is listed when its dept_upid is that parent's dept_id. So a
// department is offered only if it comes after its parent, and when two
// departments bear the chosen name the later one counts from its row on.
QStringList moveToSecondLevel(const QVector<store::Dept>& rows, const QString& chosen);

} // namespace history
