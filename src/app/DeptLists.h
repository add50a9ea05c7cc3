#pragma once

#include "store/DeptStore.h"

#include <QStringList>

// The department lists of the transfer dialog, worked out from the rows of dept.
namespace DeptLists {

// Names of the first-level departments, in table order.
QStringList firstLevelNames(const QVector<store::Dept>& depts);

// Names of the second-level departments below the first-level department called
// name. When several rows carry that name the last one wins; none gives no list.
QStringList secondLevelNames(const QVector<store::Dept>& depts, const QString& name);

} // namespace DeptLists
