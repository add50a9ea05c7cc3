#pragma once

#include <QString>

// The employee a command acts on: the current row of the main list, with his
// own two departments. Windows take this instead of loose strings.
struct CurrentEmployee {
    QString id;   // employee_id; empty when the list holds no row
    QString name; // employee_name
    QString firstDept;
    QString secondDept;

    bool isEmpty() const { return id.isEmpty(); }
};

// Two department names, e.g. those last chosen in the department tree (either
// may be empty).
struct DeptPair {
    QString first;
    QString second;
};
