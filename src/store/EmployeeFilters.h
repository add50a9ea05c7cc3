#pragma once

#include "store/EmployeeListModel.h"

#include <QDate>

// The queries behind the department views, the quick search and the fixed filters.
namespace store::filters {

// Every employee, resigned ones included.
EmployeeQuery all();
// Every employee but those whose type is exactly "辞职".
EmployeeQuery working();
EmployeeQuery workingInFirstDept(const QString& name);
EmployeeQuery workingInSecondDept(const QString& name);

// The whole number, compared exactly.
EmployeeQuery byNumber(const QString& number);
// Names that contain text (wildcard characters in text are taken literally).
EmployeeQuery byNameContaining(const QString& text);

EmployeeQuery bySex(const QString& sex);
EmployeeQuery joinedInYear(const QDate& today);
EmployeeQuery joinedInMonth(const QDate& today);
// Types that begin with "离".
EmployeeQuery departed();

} // namespace store::filters
