/*
 * Implements the save-time checks as data. passes dispatches on a Check's rule, firstProblem runs
 * a kind's list in order and stops at the first failure, and the per-kind functions build those
 * lists with the filled and atMost helpers or literal Check values. Lengths are GBK bytes of the
 * trimmed text, so each Chinese character counts two bytes.
 */
#include "history/HistoryValidation.h"

#include "common/TextRules.h"

#include <QDate>
#include <QRegularExpression>

namespace history {

// For example, "  张三 " trims to two characters, which are four GBK bytes.
int byteLength(const QString& text) {
    return int(TextRules::toGbk(TextRules::trimBlanks(text)).size());
}

namespace {

bool isHour(const QString& text) {
    // At most nine digits keeps toInt below 2^31, so it cannot overflow; "+5" and "-0" pass, while
    // "25", "" and "1.5" fail.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString t = TextRules::trimBlanks(text);
    if (!whole.match(t).hasMatch())
        return false;
    const int hour = t.toInt();
    return hour >= 0 && hour <= 24;
}

bool isDateText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QString t = TextRules::trimBlanks(text);
    // The pattern alone accepts "2008-02-30"; QDate rejects it. "2008-3-1" fails the pattern.
    return form.match(t).hasMatch() && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

// The braces fill Check in its field order: box, column, rule, maxBytes, message, focus, allowed.
Check filled(const char* box, const char* column, int maxBytes, const char* message,
             bool focus = true) {
    return {QString::fromLatin1(box),
            QString::fromLatin1(column),
            Check::Filled,
            maxBytes,
            QString::fromUtf8(message),
            focus,
            {}};
}

Check atMost(const char* box, const char* column, int maxBytes, const char* message,
             bool focus = true) {
    return {QString::fromLatin1(box),
            QString::fromLatin1(column),
            Check::AtMost,
            maxBytes,
            QString::fromUtf8(message),
            focus,
            {}};
}

} // namespace

// Filled rejects blank text and AtMost accepts it, while OneOf compares the raw text, so " 奖励"
// fails.
bool passes(const Check& check, const QString& text) {
    switch (check.rule) {
    case Check::Filled:
        return !TextRules::trimBlanks(text).isEmpty() && byteLength(text) <= check.maxBytes;
    case Check::AtMost:
        return byteLength(text) <= check.maxBytes;
    case Check::Hour:
        return isHour(text);
    case Check::OneOf:
        return check.allowed.contains(text);
    case Check::Date:
        return isDateText(text);
    }
    // Reached only for a value outside the enum.
    return false;
}

// textOf is called once per check as the loop reaches it, so no box after the first failure is
// read; an empty list gives nullopt.
std::optional<Problem> firstProblem(const QList<Check>& checks,
                                    const std::function<QString(const QString& box)>& textOf) {
    for (const Check& c : checks)
        if (!passes(c, textOf(c.box)))
            return Problem{c.box, c.message, c.focus};
    return std::nullopt;
}

// The same test as Filled, with the caller's limit.
bool storable(const QString& text, int maxBytes) {
    return !TextRules::trimBlanks(text).isEmpty() && byteLength(text) <= maxBytes;
}

QList<Check> familyChecks() {
    // 20 bytes is ten Chinese characters, as the messages state.
    return {filled("Edit2", "Family_Name", 20, "姓名输入不能为空或超过10个汉字"),
            filled("Edit3", "Family_Connection", 20, "关系不能为空或超过10个汉字")};
}

QList<Check> leaveChecks() {
    const QString hour = QStringLiteral("您输入时间格式不正确，请输入0~24之间的数字");
    return {filled("ComboBox1", "Leave_Type", 20,
                   "请选择或输入正确的假期类型(不能为空或超过十个汉字)", false),
            {QStringLiteral("Edit2"),
             QStringLiteral("Leave_StartTime"),
             Check::Hour,
             0,
             hour,
             true,
             {}},
            {QStringLiteral("Edit3"),
             QStringLiteral("Leave_StopTime"),
             Check::Hour,
             0,
             hour,
             true,
             {}}};
}

QList<Check> awardChecks() {
    return {{QStringLiteral("ComboBox1"),
             QStringLiteral("AP_Type"),
             Check::OneOf,
             0,
             QStringLiteral("请选择奖惩类型"),
             true,
             {QStringLiteral("奖励"), QStringLiteral("惩罚")}}};
}

QList<Check> cultivateChecks() {
    return {filled("Edit2", "Cultivate_Speciality", 30, "培训专业不能为空或超过15个汉字", false),
            filled("Edit3", "Cultivate_Mode", 30, "培训方式不能为空或超过10个汉字", false),
            filled("Edit4", "Cultivate_Corp", 30, "培训单位不能为空或超过10个汉字", false),
            atMost("Edit5", "Cultivate_Outlay", 10, "培训经费不能超过10位数", false),
            atMost("Edit6", "Cultivate_Result", 30, "培训结果不能超过15个汉字", false)};
}

QList<Check> workStoyChecks() {
    return {filled("Edit2", "WS_Corp", 30, "单位名称不能为空或超过15个汉字"),
            filled("Edit3", "WS_Dept", 30, "部门名称不能为空或超过15个汉字"),
            atMost("Edit4", "WS_Role", 30, "担任职务超过15个汉字")};
}

QList<Check> workStoyCellChecks() {
    QList<Check> checks = workStoyChecks();
    const QString date = QStringLiteral("日期格式不正确，请按“年-月-日”输入，如 2008-03-01");
    // Appended after the save checks, so a text problem is reported before a date problem.
    checks << Check{QStringLiteral("StartDateTime"),
                    QStringLiteral("WS_StartDate"),
                    Check::Date,
                    0,
                    date,
                    true,
                    {}}
           << Check{QStringLiteral("StopDateTime"),
                    QStringLiteral("WS_StopDate"),
                    Check::Date,
                    0,
                    date,
                    true,
                    {}};
    return checks;
}

} // namespace history
