#pragma once

#include "store/EmployeeStore.h"

#include <QVector>

// The labelled lines of the detail view, computed from a stored employee.

// A stored date text shown as "yyyy年mm月dd日"; a text that is not a date is
// shown as it is stored.
QString detailDateText(const QString& stored);

struct DetailLine {
    QString box;  // objectName of the line's box
    QString text; // label directly followed by the value
};

// The 32 one-line boxes and the memo, in the order they are filled.
QVector<DetailLine> detailLines(const store::EmployeeRecord& record);
