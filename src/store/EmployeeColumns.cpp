/*
 * Holds the single description of table employee's text columns and derives the ordered list of
 * column names from it. employeeFields() builds its list once, on first call, as a function-local
 * static and returns a reference to it, so every caller sees the same entries in table order.
 * employeeTextColumns() copies only the column names out of that list. SELECT and INSERT code
 * elsewhere relies on this order, because it reads result values back by position.
 */
#include "store/EmployeeColumns.h"

namespace store {

// The 35 entries are in table order, which is not export order. employee_startworkdate and
// employee_joindate come 13th and 14th here but carry export slots 15 and 16, while employee_post
// and employee_duty, 15th and 16th here, carry 13 and 14. Two entries have a null grid title
// (employee_text, employee_number), which leaves 33 grid columns. employee_idcard and
// employee_polity have an empty detail label, so the detail view skips them. Five entries are
// flagged as dates.
const QList<EmployeeField>& employeeFields() {
    // clang-format off
    static const QList<EmployeeField> fields{
        // column                   grid title      export: slot, name, caption           detail: label    date
        {"employee_id",            "职工编号",     1,  "Employee_id",            "编号",         "编号：",             false},
        {"employee_name",          "姓名",         2,  "Employee_Name",          "姓名",         "姓名：",             false},
        {"employee_sex",           "性别",         3,  "Employee_Sex",           "性别",         "性别：",             false},
        {"employee_firstdept",     "一级部门",     4,  "Employee_FirstDept",     "一级部门",     "一级部门：",         false},
        {"employee_seconddept",    "二级部门",     5,  "Employee_SecondDept",    "二级部门",     "二级部门：",         false},
        {"employee_folk",          "民族",         6,  "Employee_Folk",          "民族",         "民族：",             false},
        {"employee_birthday",      "出生日期",     7,  "Employee_Birthday",      "生日",         "出生日期：",         true},
        {"employee_idcard",        "身份证号",     8,  "Employee_IDCard",        "身份证号",     "",                   false},
        {"employee_polity",        "政治面貌",     9,  "Employee_Polity",        "政治面貌",     "",                   false},
        {"employee_marriage",      "婚姻状况",     10, "Employee_Marriage",      "婚姻",         "婚姻状况：",         false},
        {"employee_educate",       "教育程度",     11, "Employee_Educate",       "教育程度",     "教育程度：",         false},
        {"employee_type",          "职工类型",     12, "Employee_Type",          "职工类型",     "职工类型：",         false},
        {"employee_startworkdate", "开始工作日期", 15, "Employee_StartWorkDate", "参加工作日期", "开始工作单位日期：", true},
        {"employee_joindate",      "入本单位日期", 16, "Employee_JoinDate",      "入本单位日期", "入单位日期：",       true},
        {"employee_post",          "职称",         13, "Employee_post",          "职称",         "职工职称：",         false},
        {"employee_duty",          "职务",         14, "Employee_duty",          "职务",         "职工职务：",         false},
        {"employee_banktype",      "银行类型",     17, "Employee_BankType",      "银行类型",     "银行类型：",         false},
        {"employee_banknumber",    "银行账号",     18, "Employee_BankNumber",    "银行账号",     "银行账号：",         false},
        {"employee_paytype",       "工资类型",     19, "Employee_PayType",       "工资类型",     "工资类型：",         false},
        {"employee_endowment",     "养老保险账号", 20, "Employee_Endowment",     "养老保险账号", "养老保险账号：",     false},
        {"employee_medicare",      "医疗保险账号", 21, "Employee_Medicare",      "医疗保险账号", "医疗保险账号：",     false},
        {"employee_bargain",       "合同类型",     22, "Employee_Bargain",       "合同类型",     "合同类型：",         false},
        {"employee_bargainstart",  "合同开始日期", 23, "Employee_BargainStart",  "合同开始日期", "合同开始日期：",     true},
        {"employee_bargainstop",   "合同结束日期", 24, "Employee_BargainStop",   "合同结束日期", "合同结束日期：",     true},
        {"employee_tel",           "电话",         25, "Employee_Tel",           "电话号码",     "电话：",             false},
        {"employee_moblie",        "手机",         26, "Employee_Moblie",        "手机号码",     "手机：",             false},
        {"employee_othertel",      "其它电话",     27, "Employee_OtherTel",      "其它电话",     "其它电话：",         false},
        {"employee_school",        "毕业院校",     28, "Employee_School",        "毕业院校",     "毕业院校：",         false},
        {"employee_email",         "E-Mail",       29, "Employee_Email",         "E-Mail",       "E-mail：",           false},
        {"employee_homepage",      "个人主页",     30, "Employee_HomePage",      "个人主页",     "个人主页：",         false},
        {"employee_city",          "籍贯",         31, "Employee_City",          "籍贯",         "籍贯：",             false},
        {"employee_nowaddress",    "现住址",       32, "Employee_NowAddress",    "现住址",       "现住址：",           false},
        {"employee_memo",          "个人备注",     33, "Employee_Memo",          "人个备注",     "备注：",             false},
        {"employee_text",          nullptr,        34, "Employee_text",          "本人长项",     "本人长项：",         false},
        {"employee_number",        nullptr,        35, "Employee_number",        "基本收入",     "基本收入：",         false},
    };
    // clang-format on
    return fields;
}

// Builds a fresh list on each call, with one name per entry in the same order, so employee_id
// comes first; callers that skip it with mid(1) depend on that.
QStringList employeeTextColumns() {
    QStringList names;
    for (const EmployeeField& f : employeeFields())
        names << QString::fromLatin1(f.column);
    return names;
}

} // namespace store
