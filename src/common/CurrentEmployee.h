#pragma once

#include <QString>

// The employee a command acts on (the current row of the main list) and the
// departments last chosen in the tree. Windows take this instead of loose strings.
struct CurrentEmployee {
    QString id;   // employee_id; empty when the list holds no row
    QString name; // employee_name
    QString firstDept;
    QString secondDept;

    bool isEmpty() const { return id.isEmpty(); }
};

// The two department names chosen in the tree (either may be empty).
struct DeptPair {
    QString first;
    QString second;
};
