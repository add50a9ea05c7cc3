/*
 * Checks the entry form's texts before a save and reports the first failing box together with its
 * message. Lengths are counted in GBK bytes through TextRules, so a limit of 20 allows ten Chinese
 * characters or twenty Latin ones. The checks array fixes the order, and the box to focus is the
 * earliest one in it that fails.
 */
#include "employees/EmployeeValidation.h"

#include "common/TextRules.h"

namespace {

// Trimmed text not empty and at most max GBK bytes.
bool filled(const QString& text, int max) {
    // Trimming applies only to the emptiness test. The length limit counts the untrimmed text,
    // leading and trailing spaces included.
    return !text.trimmed().isEmpty() && TextRules::gbkLength(text) <= max;
}

// Duty and title test emptiness on the untrimmed text: the initial " " passes.
bool present(const QString& text, int max) {
    return !text.isEmpty() && TextRules::gbkLength(text) <= max;
}

const QString kNameMessage = QStringLiteral("姓名不能为空或超过10个字，请输入正确的姓名！");

} // namespace

std::optional<EntryProblem> checkEmployeeName(const QString& name) {
    // The limit of 20 GBK bytes is the ten characters that kNameMessage speaks of.
    if (filled(name, 20))
        return std::nullopt;
    return EntryProblem{QStringLiteral("Edit2"), kNameMessage};
}

std::optional<EntryProblem> checkEmployeeEntry(const EmployeeEntryTexts& t) {
    struct Check {
        bool pass;
        const char* box;
        QString message;
    };
    // The ID card must be exactly 15 or 18 GBK bytes, counted untrimmed. For example, 17 digits
    // fail, and the message reports 17.
    const int idLength = TextRules::gbkLength(t.idCard);
    // Every condition and message is computed before the loop. The loop only picks the first false
    // entry, so the order here decides which box gets focus when several fail.
    const Check checks[] = {
        {filled(t.name, 20), "Edit2", kNameMessage},
        {!t.firstDept.isEmpty(), "CEmployee_FirstDept", QStringLiteral("请选择一级部门！")},
        {idLength == 15 || idLength == 18, "Edit3",
         QStringLiteral("你输入的号码位数：%1位，请输入正确的身份证号码！")
             .arg(TextRules::toGbk(t.idCard).size())},
        {filled(t.educate, 50), "CEmployee_educate", QStringLiteral("请选择教育程度！")},
        {filled(t.polity, 50), "CEmployee_polity", QStringLiteral("请选择政治面貌！")},
        {filled(t.bankType, 50), "CEmployee_banktype",
         QStringLiteral("请填入/选择银行类型！如果没有请选择\"无\"")},
        {filled(t.bargain, 50), "CEmployee_bargain", QStringLiteral("请选择合同类型！")},
        {present(t.duty, 50), "CEmployee_duty", QStringLiteral("请选择职务类型！")},
        {present(t.post, 50), "CEmployee_post",
         QStringLiteral("请选择职称类型！如果没有请选择\"无\"")},
        {filled(t.type, 50), "CEmployee_type", QStringLiteral("请选择职工类型！")},
        {filled(t.bankNumber, 20), "Edit4",
         QStringLiteral("请正确输入正确的银行账号(最长20位)！,如果没有账号请输入０")},
        {filled(t.endowment, 20), "Edit5",
         QStringLiteral("请输入正确的养老保险账号！(最长20位),如果没有请输入０")},
        {filled(t.medicare, 20), "Edit6",
         QStringLiteral("请输入正确的医疗保险账号！(最长20位),如果没有请输入０")},
        {filled(t.tel, 20), "Edit7",
         QStringLiteral("请输入正确的电话！(最长20位),如果没有请输入０")},
        {!t.otherTel.trimmed().isEmpty(), "Edit8",
         QStringLiteral("请输入正确的其它联系电话！,如果没有请输入０")},
        {!t.nowAddress.trimmed().isEmpty(), "Edit13", QStringLiteral("请输入现住址！")},
        {filled(t.mobile, 20), "Edit14", QStringLiteral("请输入正确的手机号码！如果没有请输入０")},
    };
    // The first failing check wins: a blank name is reported ahead of a missing department, even
    // when both are wrong.
    for (const Check& c : checks)
        if (!c.pass)
            return EntryProblem{QString::fromLatin1(c.box), c.message};
    return std::nullopt;
}
