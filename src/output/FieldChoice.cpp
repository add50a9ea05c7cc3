#include "output/FieldChoice.h"

namespace output {

const std::array<ExportField, ExportFieldCount>& exportFields() {
    static const std::array<ExportField, ExportFieldCount> fields{{
        {"编号", "Employee_id"},
        {"姓名", "Employee_Name"},
        {"性别", "Employee_Sex"},
        {"一级部门", "Employee_FirstDept"},
        {"二级部门", "Employee_SecondDept"},
        {"民族", "Employee_Folk"},
        {"生日", "Employee_Birthday"},
        {"身份证号", "Employee_IDCard"},
        {"政治面貌", "Employee_Polity"},
        {"婚姻", "Employee_Marriage"},
        {"教育程度", "Employee_Educate"},
        {"职工类型", "Employee_Type"},
        {"职称", "Employee_post"},
        {"职务", "Employee_duty"},
        {"参加工作日期", "Employee_StartWorkDate"},
        {"入本单位日期", "Employee_JoinDate"},
        {"银行类型", "Employee_BankType"},
        {"银行账号", "Employee_BankNumber"},
        {"工资类型", "Employee_PayType"},
        {"养老保险账号", "Employee_Endowment"},
        {"医疗保险账号", "Employee_Medicare"},
        {"合同类型", "Employee_Bargain"},
        {"合同开始日期", "Employee_BargainStart"},
        {"合同结束日期", "Employee_BargainStop"},
        {"电话号码", "Employee_Tel"},
        {"手机号码", "Employee_Moblie"},
        {"其它电话", "Employee_OtherTel"},
        {"毕业院校", "Employee_School"},
        {"E-Mail", "Employee_Email"},
        {"个人主页", "Employee_HomePage"},
        {"籍贯", "Employee_City"},
        {"现住址", "Employee_NowAddress"},
        {"人个备注", "Employee_Memo"},
        {"本人长项", "Employee_text"},
        {"基本收入", "Employee_number"},
    }};
    return fields;
}

QList<bool> ticksFromFlags(const QString& flags) {
    const QString f = flags.trimmed();
    QList<bool> ticks(ExportFieldCount, false);
    for (int k = 0; k < ExportFieldCount && k < f.size(); ++k)
        ticks[k] = f[k] == QLatin1Char('1');
    return ticks;
}

FieldChoiceTexts textsFromTicks(const QList<bool>& ticks) {
    FieldChoiceTexts t;
    for (int k = 0; k < ExportFieldCount; ++k) {
        const bool on = k < ticks.size() && ticks[k];
        t.flags += on ? QLatin1Char('1') : QLatin1Char('0');
        if (!on)
            continue;
        if (!t.fields.isEmpty())
            t.fields += QLatin1Char(',');
        t.fields += QLatin1String(exportFields()[size_t(k)].name);
    }
    return t;
}

} // namespace output
