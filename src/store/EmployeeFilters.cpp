#include "store/EmployeeFilters.h"

namespace store::filters {

namespace {
const QString kResigned = QStringLiteral("辞职");
}

EmployeeQuery all() {
    return {};
}

EmployeeQuery working() {
    return {QStringLiteral("employee_type IS NOT ?"), {kResigned}, {}};
}

EmployeeQuery workingInFirstDept(const QString& name) {
    return {
        QStringLiteral("employee_firstdept = ? AND employee_type IS NOT ?"), {name, kResigned}, {}};
}

EmployeeQuery workingInSecondDept(const QString& name) {
    return {QStringLiteral("employee_seconddept = ? AND employee_type IS NOT ?"),
            {name, kResigned},
            {}};
}

EmployeeQuery byNumber(const QString& number) {
    return {QStringLiteral("employee_id = ?"), {number}, {}};
}

EmployeeQuery byNameContaining(const QString& text) {
    return {QStringLiteral("instr(employee_name, ?) > 0"), {text}, {}};
}

EmployeeQuery bySex(const QString& sex) {
    return {QStringLiteral("employee_sex = ?"), {sex}, {}};
}

EmployeeQuery joinedInYear(const QDate& today) {
    return {QStringLiteral("substr(employee_joindate, 1, 4) = ?"),
            {today.toString(QStringLiteral("yyyy"))},
            {}};
}

EmployeeQuery joinedInMonth(const QDate& today) {
    return {QStringLiteral("substr(employee_joindate, 1, 7) = ?"),
            {today.toString(QStringLiteral("yyyy-MM"))},
            {}};
}

EmployeeQuery departed() {
    return {QStringLiteral("substr(employee_type, 1, 1) = ?"), {QStringLiteral("离")}, {}};
}

} // namespace store::filters
