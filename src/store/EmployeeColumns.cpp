#include "store/EmployeeColumns.h"

namespace store {

const std::array<GridColumn, 33>& employeeGridColumns() {
    static const std::array<GridColumn, 33> columns{{
        {"employee_id", "职工编号", 75},
        {"employee_name", "姓名", 75},
        {"employee_sex", "性别", 75},
        {"employee_firstdept", "一级部门", 75},
        {"employee_seconddept", "二级部门", 75},
        {"employee_folk", "民族", 75},
        {"employee_birthday", "出生日期", 75},
        {"employee_idcard", "身份证号", 130},
        {"employee_polity", "政治面貌", 75},
        {"employee_marriage", "婚姻状况", 75},
        {"employee_educate", "教育程度", 75},
        {"employee_type", "职工类型", 75},
        {"employee_startworkdate", "开始工作日期", 85},
        {"employee_joindate", "入本单位日期", 85},
        {"employee_post", "职称", 75},
        {"employee_duty", "职务", 75},
        {"employee_banktype", "银行类型", 120},
        {"employee_banknumber", "银行账号", 120},
        {"employee_paytype", "工资类型", 75},
        {"employee_endowment", "养老保险账号", 120},
        {"employee_medicare", "医疗保险账号", 120},
        {"employee_bargain", "合同类型", 75},
        {"employee_bargainstart", "合同开始日期", 85},
        {"employee_bargainstop", "合同结束日期", 85},
        {"employee_tel", "电话", 75},
        {"employee_moblie", "手机", 75},
        {"employee_othertel", "其它电话", 75},
        {"employee_school", "毕业院校", 120},
        {"employee_email", "E-Mail", 75},
        {"employee_homepage", "个人主页", 75},
        {"employee_city", "籍贯", 120},
        {"employee_nowaddress", "现住址", 120},
        {"employee_memo", "个人备注", 150},
    }};
    return columns;
}

QStringList employeeTextColumns() {
    QStringList names;
    for (const auto& c : employeeGridColumns())
        names << QString::fromLatin1(c.name);
    names << QStringLiteral("employee_text") << QStringLiteral("employee_number");
    return names;
}

} // namespace store
