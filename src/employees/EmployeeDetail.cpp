/*
 * Builds the text of each line of the detail view from one stored employee record. detailLines
 * walks a fixed list of column names in view order and looks each one up among
 * store::employeeFields(), which gives its label and whether it holds a date. It then pairs the
 * box objectName with the label followed by the value. Date columns go through detailDateText, so
 * they show in year-month-day form.
 */
#include "employees/EmployeeDetail.h"

#include "common/TextRules.h"
#include "store/EmployeeColumns.h"

#include <algorithm>
#include <iterator>

QString detailDateText(const QString& stored) {
    const QDate date = TextRules::parseDateText(stored);
    // A stored date that parses as 5 March 2020 shows as 2020年03月05日; text that TextRules cannot
    // parse comes back exactly as stored, so a malformed date still shows as it was typed.
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : stored;
}

QVector<DetailLine> detailLines(const store::EmployeeRecord& r) {
    // The lines in their order on the view: Edit1 … Edit32, then the memo.
    // clang-format off
    static const char* const kLines[] = {
        "employee_id",             "employee_name",           "employee_sex",
        "employee_firstdept",      "employee_seconddept",     "employee_folk",
        "employee_birthday",       "employee_marriage",       "employee_educate",
        "employee_type",           "employee_post",           "employee_duty",
        "employee_startworkdate",  "employee_joindate",       "employee_banktype",
        "employee_banknumber",     "employee_paytype",        "employee_endowment",
        "employee_medicare",       "employee_bargain",        "employee_bargainstart",
        "employee_bargainstop",    "employee_tel",            "employee_moblie",
        "employee_othertel",       "employee_school",         "employee_email",
        "employee_homepage",       "employee_city",           "employee_nowaddress",
        "employee_text",           "employee_number",         "employee_memo"
    };
    // clang-format on
    constexpr int kCount = int(std::size(kLines));
    const auto& fields = store::employeeFields();
    QVector<DetailLine> result;
    for (int i = 0; i < kCount; ++i) {
        // The fields are searched by name, one linear search for each line. Every name in kLines
        // is expected among the fields, as the assertion below checks.
        const auto f = std::find_if(fields.begin(), fields.end(), [&](const auto& field) {
            return qstrcmp(field.column, kLines[i]) == 0;
        });
        Q_ASSERT(f != fields.end());
        const QString value = r.value(QString::fromLatin1(f->column));
        QString text;
        // Number and name show nothing at all when absent; the others keep their label.
        if (!value.isEmpty() || result.size() >= 2)
            text = QString::fromUtf8(f->detailLabel) + (f->date ? detailDateText(value) : value);
        // The last entry, the memo, fills Memo1; every other entry at index i fills Edit(i+1), so
        // index 0 goes to Edit1 and index 31 to Edit32.
        const QString box =
            i == kCount - 1 ? QStringLiteral("Memo1") : QStringLiteral("Edit%1").arg(i + 1);
        result << DetailLine{box, text};
    }
    return result;
}
