#pragma once

#include "store/DeptStore.h"

#include <QStringList>

// The department pickers of the entry form, from the rows of table dept in
// table order.

// Every first-level department (dept_upid 0), in table order.
QStringList firstLevelNames(const QVector<store::Dept>& depts);

// "无" followed by the second-level departments of the named first-level one:
// walking the table, a row with exactly that name sets the remembered parent
// id; a later row whose parent is the remembered id is listed.
QStringList secondLevelNames(const QVector<store::Dept>& depts, const QString& firstLevel);
