#pragma once

#include <QList>
#include <QStringList>

namespace store {

// Every text column of table employee, once, with the titles and captions under
// which the lists, the export field choice and the detail view show it. The
// schema, the main grid, the export field choice and the detail view read this
// table; how a window lays a column out (widths, its input box, its line in the
// detail view) stays in the window.
struct EmployeeField {
    const char* column;      // as created, in table order
    const char* gridTitle;   // title in the main grid; nullptr: not in the grid
    int exportSlot;          // 1-based place in the export field choice
    const char* exportName;  // the spelling the export field choice stores
    const char* exportTitle; // caption in the export field choice (UTF-8)
    const char* detailLabel; // label in the detail view (UTF-8); empty: not shown there
    bool date;               // a yyyy-mm-dd text the detail view spells out
};

const QList<EmployeeField>& employeeFields();

// Every text column of table employee, in table order (the photo and its type
// excluded).
QStringList employeeTextColumns();

} // namespace store
