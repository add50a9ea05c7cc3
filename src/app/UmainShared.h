#pragma once

#include <QString>
#include <Qt>

// Values the main window's source files share.
namespace umain {

// Data roles of a department node: its dept_id and its level (0 first, 1 second).
constexpr int DeptIdRole = Qt::UserRole;
constexpr int DeptLevelRole = Qt::UserRole + 1;

// Messages of the commands that need a current employee.
inline const QString NoSelectedEmployee = QStringLiteral("当前没有选中的员工记录！");
inline const QString NoSelectedWorker = QStringLiteral("当前没有选中职工");
inline const QString NoRecords = QStringLiteral("当前没有记录");

// The count line under a list of every employee (at showing, and after the entry
// form reset the list).
inline const QString WholeListCount = QStringLiteral("本单位现总共有　%1　位职工");

} // namespace umain
