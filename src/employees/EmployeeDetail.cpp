#include "employees/EmployeeDetail.h"

#include "common/TextRules.h"

QString detailDateText(const QString& stored) {
    const QDate date = TextRules::parseDateText(stored);
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : stored;
}

QVector<DetailLine> detailLines(const store::EmployeeRecord& r) {
    struct Line {
        const char* box;
        const char* label;
        const char* column;
        bool date;
    };
    static const Line lines[] = {
        {"Edit1", "编号：", "employee_id", false},
        {"Edit2", "姓名：", "employee_name", false},
        {"Edit3", "性别：", "employee_sex", false},
        {"Edit4", "一级部门：", "employee_firstdept", false},
        {"Edit5", "二级部门：", "employee_seconddept", false},
        {"Edit6", "民族：", "employee_folk", false},
        {"Edit7", "出生日期：", "employee_birthday", true},
        {"Edit8", "婚姻状况：", "employee_marriage", false},
        {"Edit9", "教育程度：", "employee_educate", false},
        {"Edit10", "职工类型：", "employee_type", false},
        {"Edit11", "职工职称：", "employee_post", false},
        {"Edit12", "职工职务：", "employee_duty", false},
        {"Edit13", "开始工作单位日期：", "employee_startworkdate", true},
        {"Edit14", "入单位日期：", "employee_joindate", true},
        {"Edit15", "银行类型：", "employee_banktype", false},
        {"Edit16", "银行账号：", "employee_banknumber", false},
        {"Edit17", "工资类型：", "employee_paytype", false},
        {"Edit18", "养老保险账号：", "employee_endowment", false},
        {"Edit19", "医疗保险账号：", "employee_medicare", false},
        {"Edit20", "合同类型：", "employee_bargain", false},
        {"Edit21", "合同开始日期：", "employee_bargainstart", true},
        {"Edit22", "合同结束日期：", "employee_bargainstop", true},
        {"Edit23", "电话：", "employee_tel", false},
        {"Edit24", "手机：", "employee_moblie", false},
        {"Edit25", "其它电话：", "employee_othertel", false},
        {"Edit26", "毕业院校：", "employee_school", false},
        {"Edit27", "E-mail：", "employee_email", false},
        {"Edit28", "个人主页：", "employee_homepage", false},
        {"Edit29", "籍贯：", "employee_city", false},
        {"Edit30", "现住址：", "employee_nowaddress", false},
        {"Edit31", "本人长项：", "employee_text", false},
        {"Edit32", "基本收入：", "employee_number", false},
        {"Memo1", "备注：", "employee_memo", false},
    };
    QVector<DetailLine> result;
    for (const Line& l : lines) {
        const QString value = r.value(QString::fromLatin1(l.column));
        QString text;
        // Number and name show nothing at all when absent; the others keep their label.
        if (!value.isEmpty() || result.size() >= 2)
            text = QString::fromUtf8(l.label) + (l.date ? detailDateText(value) : value);
        result << DetailLine{QString::fromLatin1(l.box), text};
    }
    return result;
}
