#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace store {

struct GridColumn {
    const char* name;  // column of table employee
    const char* title; // title in the employee grid
    int width;         // width in pixels
};

// The 33 columns of the main employee grid, in order.
const std::array<GridColumn, 33>& employeeGridColumns();

// Every text column of table employee, in table order (the photo and its type excluded).
QStringList employeeTextColumns();

} // namespace store
