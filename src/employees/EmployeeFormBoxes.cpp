/*
 * Holds the fixed pairing of each employee column with the objectName of the entry-form box that
 * shows it, and answers lookups on it. employeeFormBoxes hands out the whole table as a span, and
 * columnOfFormBox searches it linearly by box name.
 */
#include "employees/EmployeeFormBoxes.h"

#include <cstring>

namespace {

// Rows follow the column order, not the box numbering, so Edit14 sits among the phone columns.
// Each column and each box appears exactly once, so the first match that columnOfFormBox finds is
// the only one.
const EmployeeFormBox kFormBoxes[] = {
    {"employee_id", "Edit1"},
    {"employee_name", "Edit2"},
    {"employee_sex", "Csex"},
    {"employee_firstdept", "CEmployee_FirstDept"},
    {"employee_seconddept", "CEmployee_SecondDept"},
    {"employee_folk", "CEmployee_folk"},
    {"employee_birthday", "DateTime1"},
    {"employee_idcard", "Edit3"},
    {"employee_polity", "CEmployee_polity"},
    {"employee_marriage", "CEmployee_marriage"},
    {"employee_educate", "CEmployee_educate"},
    {"employee_type", "CEmployee_type"},
    {"employee_startworkdate", "DateTime2"},
    {"employee_joindate", "DateTime3"},
    {"employee_post", "CEmployee_post"},
    {"employee_duty", "CEmployee_duty"},
    {"employee_banktype", "CEmployee_banktype"},
    {"employee_banknumber", "Edit4"},
    {"employee_paytype", "CEmployee_payType"},
    {"employee_endowment", "Edit5"},
    {"employee_medicare", "Edit6"},
    {"employee_bargain", "CEmployee_bargain"},
    {"employee_bargainstart", "DateTime4"},
    {"employee_bargainstop", "DateTime5"},
    {"employee_tel", "Edit7"},
    {"employee_moblie", "Edit14"},
    {"employee_othertel", "Edit8"},
    {"employee_school", "CEmployee_school"},
    {"employee_email", "Edit9"},
    {"employee_homepage", "Edit12"},
    {"employee_city", "CEmployee_city"},
    {"employee_nowaddress", "Edit13"},
    {"employee_memo", "Memo1"},
    {"employee_text", "Edit10"},
    {"employee_number", "Edit11"},
};

} // namespace

std::span<const EmployeeFormBox> employeeFormBoxes() {
    return kFormBoxes;
}

// box must be a non-null C string for strcmp. A name that is not in the table, such as "Label1",
// returns a default-constructed QLatin1String.
QLatin1String columnOfFormBox(const char* box) {
    for (const EmployeeFormBox& f : kFormBoxes)
        if (std::strcmp(f.box, box) == 0)
            return QLatin1String(f.column);
    return {};
}
