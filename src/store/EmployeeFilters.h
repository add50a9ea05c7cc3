#pragma once

#include "store/RecordQuery.h"

#include <QDate>

// The queries behind the department views, the quick search and the fixed filters.
namespace store::filters {

// Every employee, resigned ones included.
RecordQuery all();
// Every employee but those whose type is exactly "辞职".
RecordQuery working();
RecordQuery workingInFirstDept(const QString& name);
// A second-level department is known by both names: a namesake under another
// first-level department is another department.
RecordQuery workingInSecondDept(const QString& firstName, const QString& secondName);

// The whole number, compared exactly.
RecordQuery byNumber(const QString& number);
// Names that contain text (wildcard characters in text are taken literally).
RecordQuery byNameContaining(const QString& text);

RecordQuery bySex(const QString& sex);
// Joined in the year, or the month, of today (by the stored yyyy-mm-dd text).
RecordQuery joinedInYear(const QDate& today);
RecordQuery joinedInMonth(const QDate& today);
// Types that begin with "离".
RecordQuery departed();

} // namespace store::filters
