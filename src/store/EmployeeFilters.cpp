/*
 * Builds each filter as a fresh RecordQuery with chained where() conditions on employee columns;
 * none of these functions touches the database.
 */
#include "store/EmployeeFilters.h"

namespace store::filters {

namespace {
// Compared with NotEqual, so only this exact type counts as resigned; departed() matches a prefix
// instead.
const QString kResigned = QStringLiteral("辞职");
const QString kType = QStringLiteral("employee_type");
} // namespace

// No conditions, so the list shows every row of the table.
RecordQuery all() {
    return {};
}

RecordQuery working() {
    return RecordQuery().where(kType, Condition::NotEqual, kResigned);
}

RecordQuery workingInFirstDept(const QString& name) {
    return RecordQuery()
        .where(QStringLiteral("employee_firstdept"), Condition::Equal, name)
        .where(kType, Condition::NotEqual, kResigned);
}

RecordQuery workingInSecondDept(const QString& firstName, const QString& secondName) {
    return RecordQuery()
        .where(QStringLiteral("employee_firstdept"), Condition::Equal, firstName)
        .where(QStringLiteral("employee_seconddept"), Condition::Equal, secondName)
        .where(kType, Condition::NotEqual, kResigned);
}

// Equal on the whole text, so a number with different leading zeros is a different number.
RecordQuery byNumber(const QString& number) {
    return RecordQuery().where(QStringLiteral("employee_id"), Condition::Equal, number);
}

RecordQuery byNameContaining(const QString& text) {
    return RecordQuery().where(QStringLiteral("employee_name"), Condition::Contains, text);
}

RecordQuery bySex(const QString& sex) {
    return RecordQuery().where(QStringLiteral("employee_sex"), Condition::Equal, sex);
}

// Ranges on the stored text, so that the index on the join date serves them.
RecordQuery joinedInYear(const QDate& today) {
    return RecordQuery().where(QStringLiteral("employee_joindate"), Condition::StartsWith,
                               today.toString(QStringLiteral("yyyy")));
}

RecordQuery joinedInMonth(const QDate& today) {
    // yyyy-MM pads the month to two digits, so the prefix lines up with the stored yyyy-mm-dd
    // text; a stored month without padding would not match.
    return RecordQuery().where(QStringLiteral("employee_joindate"), Condition::StartsWith,
                               today.toString(QStringLiteral("yyyy-MM")));
}

RecordQuery departed() {
    return RecordQuery().where(kType, Condition::StartsWith, QStringLiteral("离"));
}

} // namespace store::filters
