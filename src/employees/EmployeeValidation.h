#pragma once

#include <QString>
#include <optional>

// The texts of the entry form that the save checks look at, as typed (untrimmed).
struct EmployeeEntryTexts {
    QString name;       // Edit2
    QString firstDept;  // CEmployee_FirstDept
    QString idCard;     // Edit3
    QString educate;    // CEmployee_educate
    QString polity;     // CEmployee_polity
    QString bankType;   // CEmployee_banktype
    QString bargain;    // CEmployee_bargain
    QString duty;       // CEmployee_duty
    QString post;       // CEmployee_post
    QString type;       // CEmployee_type
    QString bankNumber; // Edit4
    QString endowment;  // Edit5
    QString medicare;   // Edit6
    QString tel;        // Edit7
    QString otherTel;   // Edit8
    QString nowAddress; // Edit13
    QString mobile;     // Edit14
};

// The first failing check: the objectName of the box to focus and the message.
struct EntryProblem {
    QString box;
    QString message;
};

// Runs the seventeen checks in their order; nothing when all pass.
std::optional<EntryProblem> checkEmployeeEntry(const EmployeeEntryTexts& t);

// The first check alone, the name rule, for a name edited outside the form.
std::optional<EntryProblem> checkEmployeeName(const QString& name);
