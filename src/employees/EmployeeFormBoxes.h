#pragma once

#include <QLatin1String>

#include <span>

// The entry form's box (its objectName) for each text column of table employee,
// in table order. The entry form reads and fills its boxes through this table;
// the checks name the box to focus, and the spreadsheet import finds the column
// behind such a box here.
struct EmployeeFormBox {
    const char* column;
    const char* box;
};

std::span<const EmployeeFormBox> employeeFormBoxes();

// The column behind a box of the entry form; empty for a box that shows none.
QLatin1String columnOfFormBox(const char* box);
