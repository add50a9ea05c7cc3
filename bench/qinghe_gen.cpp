// Fills a personnel database with generated, realistic-looking data: departments in
// two levels, employees with every column, and history records of every kind.
//
//   qinghe_gen [--employees N] [--departments N] [--seed N] [--admin-password-file F] PATH
//
// PATH is created when it does not exist (as a new installation would be);
// otherwise the generated rows are added to it. Departments, pick-list entries
// and employees go through the store as the windows write them; the history
// rows are written directly.
#include "common/TextRules.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/PrepSetStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

namespace {

const QStringList kSurnames =
    QString::fromUtf8(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 "
        "彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 欧阳 司马")
        .split(' ');
const QStringList kGiven =
    QString::fromUtf8(
        "伟 芳 娜 秀英 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀兰 霞 平 刚 桂英 文 华 建国 "
        "志强 晓明 海燕 红梅 子涵 雨桐 浩然 思远 嘉怡 俊杰 欣怡 宇航 梓萱 一鸣 春生 秋月 玉兰 德华 "
        "国庆")
        .split(' ');
const QStringList kFirstDepts =
    QString::fromUtf8(
        "总经理办公室 人力资源部 财务部 市场部 销售部 技术研发部 生产部 质量管理部 采购部 物流部 "
        "行政部 客户服务部")
        .split(' ');
const QStringList kSecondSuffix =
    QString::fromUtf8("一组 二组 三组 综合科 计划科 华东区 华南区 华北区 西南区").split(' ');
const QStringList kFolk =
    QString::fromUtf8("汉族 汉族 汉族 汉族 回族 满族 壮族 苗族 蒙古族 土家族 藏族").split(' ');
const QStringList kPolity = QString::fromUtf8("群众 群众 中共党员 共青团员 民主党派").split(' ');
const QStringList kMarriage = QString::fromUtf8("已婚 未婚 离婚").split(' ');
const QStringList kEducate = QString::fromUtf8("高中 中专 大专 本科 本科 硕士 博士").split(' ');
const QStringList kType =
    QString::fromUtf8("正式工 正式工 正式工 合同工 临时工 离职 辞职 离休 退休").split(' ');
const QStringList kPost =
    QString::fromUtf8("无 助理工程师 工程师 高级工程师 会计师 经济师 技术员").split(' ');
const QStringList kDuty = QString::fromUtf8("职员 职员 职员 组长 主管 副经理 经理 总监").split(' ');
const QStringList kBank =
    QString::fromUtf8("中国工商银行 中国建设银行 中国农业银行 中国银行 交通银行 招商银行")
        .split(' ');
const QStringList kPay = QString::fromUtf8("月薪 月薪 计件 计时 年薪").split(' ');
const QStringList kBargain =
    QString::fromUtf8("固定期限 无固定期限 以完成一定工作任务为期限").split(' ');
const QStringList kSchool =
    QString::fromUtf8("北京大学 清华大学 复旦大学 浙江大学 南京大学 武汉大学 中山大学 四川大学 "
                      "山东大学 本地职业技术学院")
        .split(' ');
const QStringList kCity = QString::fromUtf8("北京 上海 天津 重庆 江苏南京 浙江杭州 广东广州 "
                                            "四川成都 湖北武汉 山东济南 河南郑州 湖南长沙 福建福州")
                              .split(' ');
const QStringList kRelation = QString::fromUtf8("父亲 母亲 配偶 儿子 女儿 兄弟 姐妹").split(' ');
const QStringList kLeave = QString::fromUtf8("病假 事假 休假 产假").split(' ');
const QStringList kCourse =
    QString::fromUtf8("安全生产 财务知识 项目管理 外语 计算机应用 质量体系").split(' ');
const QStringList kCorp =
    QString::fromUtf8("华信科技有限公司 东方机械厂 长江贸易公司 新世纪商场 宏达建筑公司")
        .split(' ');

class Gen {
public:
    explicit Gen(quint32 seed) : m_rng(seed) {}
    int n(int bound) { return int(m_rng.bounded(bound)); }
    const QString& pick(const QStringList& list) { return list[n(int(list.size()))]; }
    QString digits(int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar('0' + n(10));
        return s;
    }
    QDate date(int fromYear, int toYear) {
        return QDate(fromYear + n(toYear - fromYear + 1), 1 + n(12), 1 + n(28));
    }
    QString name() { return pick(kSurnames) + pick(kGiven); }

private:
    QRandomGenerator m_rng;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a personnel database with generated data."));
    parser.addHelpOption();
    QCommandLineOption employeesOpt(QStringLiteral("employees"),
                                    QStringLiteral("Employees to add."), QStringLiteral("N"),
                                    QStringLiteral("1000"));
    QCommandLineOption deptsOpt(QStringLiteral("departments"),
                                QStringLiteral("Departments to add (both levels)."),
                                QStringLiteral("N"), QStringLiteral("50"));
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Random seed."),
                               QStringLiteral("N"), QStringLiteral("1"));
    QCommandLineOption passOpt(QStringLiteral("admin-password-file"),
                               QStringLiteral("Initial admin password (first line of FILE) when "
                                              "the database is created."),
                               QStringLiteral("FILE"));
    parser.addOptions({employeesOpt, deptsOpt, seedOpt, passOpt});
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Database file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = parser.positionalArguments().first();
    const int employees = parser.value(employeesOpt).toInt();
    const int deptCount = qMax(1, parser.value(deptsOpt).toInt());
    Gen g(parser.value(seedOpt).toUInt());

    QElapsedTimer timer;
    timer.start();
    try {
        if (!QFileInfo::exists(path)) {
            QString password;
            if (parser.isSet(passOpt)) {
                QFile f(parser.value(passOpt));
                if (!f.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cannot read the password file\n");
                    return 2;
                }
                password = QString::fromUtf8(f.readLine()).trimmed();
            }
            QDir().mkpath(QFileInfo(path).absolutePath());
            store::Database::create(path, password);
        }
        auto db = store::Database::open(path);

        // Departments: about a fifth first-level, the rest spread below them.
        struct First {
            int id;
            QString name;
            QStringList children;
        };
        QVector<First> firsts;
        const int firstCount = qBound(1, deptCount / 5, int(kFirstDepts.size()));
        store::DeptStore depts(*db);
        db->transaction([&] {
            for (int i = 0; i < firstCount; ++i)
                firsts.append({depts.InsertDept(0, true, kFirstDepts[i]), kFirstDepts[i], {}});
            for (int i = 0; i < deptCount - firstCount; ++i) {
                First& parent = firsts[i % firstCount];
                const QString name =
                    parent.name.left(2) + kSecondSuffix[(i / firstCount) % kSecondSuffix.size()];
                depts.InsertDept(parent.id, false, name);
                parent.children << name;
            }
            // Every value the employees get is offered in its pick list too.
            store::PrepSetStore presets(*db);
            const QStringList* lists[] = {&kType, &kPost,    &kDuty, &kPolity, &kFolk,  &kEducate,
                                          &kPay,  &kBargain, &kBank, &kCity,   &kSchool};
            for (int category = 0; category < 11; ++category)
                for (const QString& value : *lists[category])
                    if (value != QStringLiteral("无") && !presets.exists(category, value))
                        presets.add(category, value);
        });

        store::EmployeeStore employeesStore(*db);
        const store::Numbering numbering = employeesStore.numbering();
        const QStringList columns = store::employeeTextColumns();
        using TextRules::dateText;
        db->transaction([&] {
            for (int i = 1; i <= employees; ++i) {
                const qint64 number = numbering.last + i;
                const QString id = QString::number(number).rightJustified(numbering.width, '0');
                const First& dept = firsts[g.n(int(firsts.size()))];
                const QString second =
                    dept.children.isEmpty() ? QStringLiteral("无") : g.pick(dept.children);
                const QDate birth = g.date(1960, 2002);
                const QDate start = birth.addYears(18 + g.n(6));
                const QDate join = start.addDays(g.n(3000));
                const QDate contract = join.addYears(g.n(5));
                const QString sex = g.n(2) ? QStringLiteral("男") : QStringLiteral("女");
                const QStringList values{
                    id,
                    g.name(),
                    sex,
                    dept.name,
                    second,
                    g.pick(kFolk),
                    dateText(birth),
                    QStringLiteral("11010") + g.digits(1) +
                        birth.toString(QStringLiteral("yyyyMMdd")) + g.digits(4),
                    g.pick(kPolity),
                    g.pick(kMarriage),
                    g.pick(kEducate),
                    g.pick(kType),
                    dateText(start),
                    dateText(join),
                    g.pick(kPost),
                    g.pick(kDuty),
                    g.pick(kBank),
                    g.digits(19),
                    g.pick(kPay),
                    g.digits(12),
                    g.digits(12),
                    g.pick(kBargain),
                    dateText(contract),
                    dateText(contract.addYears(3)),
                    QStringLiteral("0571-8") + g.digits(7),
                    QStringLiteral("13") + g.digits(9),
                    QString(),
                    g.pick(kSchool),
                    QStringLiteral("user%1@example.com").arg(number),
                    QString(),
                    g.pick(kCity),
                    g.pick(kCity) + QStringLiteral("市人民路%1号").arg(1 + g.n(300)),
                    g.n(5) == 0 ? QStringLiteral("工作认真负责") : QString(),
                    g.n(4) == 0 ? QStringLiteral("计算机") : QString(),
                    QString::number(2000 + g.n(20000))};
                store::EmployeeRecord record;
                for (int c = 0; c < columns.size(); ++c)
                    record.set(columns[c], values[c]);
                employeesStore.insertNumbered(record, false, number);

                if (g.n(2) == 0)
                    db->exec(
                        QStringLiteral(
                            "INSERT INTO Family (Family_EmployeeID, Family_Name, "
                            "Family_Connection, "
                            "Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, g.name(), g.pick(kRelation), dateText(g.date(1940, 2015)),
                         g.pick(kCorp), g.pick(kDuty), g.pick(kPolity),
                         QStringLiteral("13") + g.digits(9)});
                if (g.n(4) == 0) {
                    const QDate d = g.date(2015, 2026);
                    db->exec(
                        QStringLiteral(
                            "INSERT INTO Leave (Leave_EmployeeID, Leave_Type, Leave_StartDate, "
                            "Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {id, g.pick(kLeave), dateText(d), QStringLiteral("8"),
                         dateText(d.addDays(g.n(10))), QStringLiteral("17"),
                         QStringLiteral("个人原因")});
                }
                if (g.n(6) == 0)
                    db->exec(
                        QStringLiteral(
                            "INSERT INTO AwardAndPenalize (AP_EmployeeID, AP_Type, AP_FirstDept, "
                            "AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, "
                            "AP_StopExplain) "
                            "VALUES (?, ?, ?, ?, ?, ?, '', '')"),
                        {id, g.n(3) ? QStringLiteral("奖励") : QStringLiteral("惩罚"), dept.name,
                         second, dateText(g.date(2010, 2026)), QStringLiteral("年度考核")});
                if (g.n(5) == 0)
                    db->exec(
                        QStringLiteral(
                            "INSERT INTO Cultivate (Cultivate_EmployeeID, Cultivate_Speciality, "
                            "Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, "
                            "Cultivate_Corp, "
                            "Cultivate_Outlay, Cultivate_Result) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, g.pick(kCourse), QStringLiteral("脱产"), dateText(g.date(2012, 2026)),
                         dateText(g.date(2012, 2026)), QStringLiteral("市职业培训中心"),
                         QString::number(500 + g.n(5000)), QStringLiteral("合格")});
                if (g.n(8) == 0) {
                    const First& to = firsts[g.n(int(firsts.size()))];
                    db->exec(QStringLiteral(
                                 "INSERT INTO MoveTo (MT_EmployeeID, MT_Date, MT_OldFirstDept, "
                                 "MT_OldSecondDept, MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, "
                                 "MT_NewPay, MT_Explain) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {id, dateText(g.date(2010, 2026)), to.name, QStringLiteral("无"),
                              dept.name, second, QString::number(3000 + g.n(5000)),
                              QString::number(3000 + g.n(8000)), QStringLiteral("工作需要")});
                }
                if (g.n(3) == 0)
                    db->exec(QStringLiteral(
                                 "INSERT INTO WorkStoy (WS_EmployeeID, WS_StartDate, WS_StopDate, "
                                 "WS_Corp, WS_Dept, WS_Role) VALUES (?, ?, ?, ?, ?, ?)"),
                             {id, dateText(start.addYears(-3)), dateText(start), g.pick(kCorp),
                              QStringLiteral("业务部"), g.pick(kDuty)});
            }
        });
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("added %d departments and %d employees to %s in %lld ms\n", deptCount, employees,
                qPrintable(path), static_cast<long long>(timer.elapsed()));
    return 0;
}
