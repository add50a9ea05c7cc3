// Fills a personnel database with generated, realistic-looking data: departments in
// two levels, employees with every column, and history records of every kind.
//
//   qinghe_gen [--employees N] [--history N] [--departments N] [--seed N]
//              [--admin-password-file F] PATH
//
// PATH is created when it does not exist (as a new installation would be);
// otherwise the generated rows are added to it, and departments of the same
// names are reused rather than added twice. Departments, pick-list entries and
// employees go through the store as the windows write them; the history rows
// are written directly. The whole run is one transaction: an interrupted run
// (Ctrl+C, SIGTERM, even a kill) leaves the database as it was.
#include "common/Clock.h"
#include "common/PasswordFile.h"
#include "common/TerminalProgress.h"
#include "common/TextRules.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/PrepSetStore.h"
#include "store/ServerCopy.h"
#include "store/Tables.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cmath>
#include <cstdio>

namespace {

// The word lists below feed Gen::pick, which draws uniformly by index, so an entry written twice
// in a list comes up twice as often; every list must be non-empty, since pick reads list[n(size)].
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

// Every random value of a run comes from this one seeded generator, drawn in the fixed order main
// asks for them, so the same seed and options give the same data; adding, removing or reordering a
// draw changes everything generated after it.
class Gen {
public:
    explicit Gen(quint32 seed) : m_rng(seed) {}
    // A whole number from 0 to bound - 1; bound must be at least 1.
    int n(int bound) { return int(m_rng.bounded(bound)); }
    const QString& pick(const QStringList& list) { return list[n(int(list.size()))]; }
    // Each character is drawn on its own, so leading zeros occur and the text always has exactly
    // count characters.
    QString digits(int count) {
        QString s;
        for (int i = 0; i < count; ++i)
            s += QChar('0' + n(10));
        return s;
    }
    QDate date(int fromYear, int toYear) {
        // Days stop at 28 so that every month, February included, gives a valid QDate; both years
        // are included, e.g. date(1940, 2015) spans 76 years.
        return QDate(fromYear + n(toYear - fromYear + 1), 1 + n(12), 1 + n(28));
    }
    // A day from first to last, both included (first when last is earlier).
    QDate between(const QDate& first, const QDate& last) {
        const qint64 days = first.daysTo(last);
        // With days = 3 the draw n(4) adds 0 to 3 days, so last itself can be returned.
        return days <= 0 ? first : first.addDays(n(int(days) + 1));
    }
    // Surname and given name are joined with no separator.
    QString name() { return pick(kSurnames) + pick(kGiven); }
    // True with probability p, 0 <= p <= 1.
    bool chance(double p) { return m_rng.generateDouble() < p; }

private:
    QRandomGenerator m_rng;
};

// The six kinds of history and how often an employee has one of each by
// default: one in two has a family member, one in four a leave, and so on,
// about 1.6 records per employee in all.
enum Kind { FamilyKind, LeaveKind, AwardKind, CultivateKind, MoveKind, WorkKind, KindCount };
// Entry d gives one record of that kind with probability 1/d; the reciprocals sum to about 1.575,
// which defaultHistoryPerEmployee returns.
constexpr int kOneIn[KindCount] = {2, 4, 6, 5, 8, 3};

double defaultHistoryPerEmployee() {
    double sum = 0;
    for (int d : kOneIn)
        sum += 1.0 / d;
    return sum;
}

// How many records of a kind an employee gets. Without --history the draw is
// the one the generator always made (same data for the same seed); with it
// every kind is scaled so that the records average perEmployee.
class HistoryCounts {
public:
    // m_scale is how many times the default average the request is: --history 6 gives 6 / 1.575,
    // about 3.81.
    HistoryCounts(Gen& g, double perEmployee, bool given)
        : m_g(g), m_scale(perEmployee / defaultHistoryPerEmployee()), m_given(given) {}
    int operator()(Kind kind) {
        if (!m_given)
            return m_g.n(kOneIn[kind]) == 0 ? 1 : 0;
        // The expected count is split into a whole part that is always given and a fraction drawn
        // as a chance, so the mean is exactly expected; e.g. with scale 3.81 a family record
        // expects 1.905, giving 1 plus a second one about 90% of the time. Summed over the six
        // kinds the expectations add up to perEmployee.
        const double expected = m_scale / kOneIn[kind];
        const double whole = std::floor(expected);
        return int(whole) + (m_g.chance(expected - whole) ? 1 : 0);
    }

private:
    Gen& m_g;
    double m_scale;
    bool m_given;
};

// A whole number in [min, max] from an option, or a message on standard error.
bool wholeNumber(const QCommandLineParser& parser, const QCommandLineOption& option, qint64 min,
                 qint64 max, qint64* value) {
    // *value is written even when the check fails; main then returns 2 without using it.
    bool ok = false;
    const QString text = parser.value(option);
    *value = text.trimmed().toLongLong(&ok);
    if (ok && *value >= min && *value <= max)
        return true;
    // The option's first name is printed, so the message reads --employees, --departments or
    // --seed.
    std::fprintf(stderr, "qinghe_gen: --%s takes a whole number from %lld to %lld, not \"%s\"\n",
                 qPrintable(option.names().constFirst()), static_cast<long long>(min),
                 static_cast<long long>(max), qPrintable(text));
    return false;
}

void removeDatabaseFile(const QString& path) {
    // Removes the file and its -journal companion; each remove simply fails when that file does
    // not exist.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a personnel database with generated data."));
    parser.addHelpOption();
    // A default value makes parser.value return it when the option is absent, so employees,
    // departments and seed always have text to check; --history has none and is tested with isSet
    // instead.
    QCommandLineOption employeesOpt(QStringLiteral("employees"),
                                    QStringLiteral("Employees to add."), QStringLiteral("N"),
                                    QStringLiteral("1000"));
    QCommandLineOption historyOpt(
        QStringLiteral("history"),
        QStringLiteral("History records per employee on average, all six kinds together "
                       "(default about 1.6: one in two employees has a family member, one in "
                       "four a leave, ...). 6 gives 600,000 records for 100,000 employees."),
        QStringLiteral("N"));
    QCommandLineOption deptsOpt(QStringLiteral("departments"),
                                QStringLiteral("Departments to add (both levels)."),
                                QStringLiteral("N"), QStringLiteral("50"));
    QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Random seed."),
                               QStringLiteral("N"), QStringLiteral("1"));
    QCommandLineOption passOpt(QStringLiteral("admin-password-file"),
                               QStringLiteral("Initial admin password (first line of FILE, as "
                                              "typed; - for standard input) when the database "
                                              "is created."),
                               QStringLiteral("FILE"));
    parser.addOptions({employeesOpt, historyOpt, deptsOpt, seedOpt, passOpt});
    parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("Database file."));
    parser.process(app);
    // showHelp prints the help and ends the program with code 2, so a path is always present
    // below.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = parser.positionalArguments().first();
    qint64 employees = 0;
    qint64 deptCount = 0;
    qint64 seed = 0;
    // Ranges: 0 to 100,000,000 employees, 1 to 10,000 departments, and any 32-bit unsigned seed;
    // failing any one stops with code 2 before the database is touched.
    if (!wholeNumber(parser, employeesOpt, 0, 100'000'000, &employees) ||
        !wholeNumber(parser, deptsOpt, 1, 10'000, &deptCount) ||
        !wholeNumber(parser, seedOpt, 0, std::numeric_limits<quint32>::max(), &seed))
        return 2;
    double historyPerEmployee = defaultHistoryPerEmployee();
    if (parser.isSet(historyOpt)) {
        bool ok = false;
        historyPerEmployee = parser.value(historyOpt).trimmed().toDouble(&ok);
        // The negated form also rejects NaN, which fails both comparisons; a fractional value such
        // as 2.5 is accepted.
        if (!ok || !(historyPerEmployee >= 0 && historyPerEmployee <= 1000)) {
            std::fprintf(stderr,
                         "qinghe_gen: --history takes a number from 0 to 1000, not \"%s\"\n",
                         qPrintable(parser.value(historyOpt)));
            return 2;
        }
    }
    Gen g{quint32(seed)};
    // Taken once, so every generated date is bounded by the same day even if the run passes
    // midnight.
    const QDate today = Clock::today();
    // HistoryCounts shares g by reference, so history counts and employee values are drawn from
    // one interleaved sequence.
    HistoryCounts historyCount(g, historyPerEmployee, parser.isSet(historyOpt));

    TerminalProgress::stopOnSignals();
    TerminalProgress progress;
    QElapsedTimer timer;
    timer.start();
    // PATH is a database file, or a server database ("host=… dbname=… user=…").
    store::ConnectionSettings where;
    try {
        where = store::connectionFromArgument(path);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "qinghe_gen: %s\n", qPrintable(e.text()));
        return 2;
    }
    // A file database counts as created only when nothing exists at PATH; an existing file is
    // filled on.
    bool created = !where.isServer() && !QFileInfo::exists(path);
    if (where.isServer()) {
        // An empty server database gets the tables first; one with them is filled on.
        try {
            // When openEmpty succeeds the server database is treated as new, so create below
            // builds it and sets the admin password; a DbError here means it is opened and filled
            // as it is.
            store::Database::openEmpty(where);
            created = true;
        } catch (const store::DbError&) {
        }
    }
    int deptsAdded = 0;
    qint64 historyAdded = 0;
    bool whole = false;
    try {
        if (created) {
            // The password stays empty unless --admin-password-file is given, and the file is read
            // only when the database is being created.
            QString password;
            if (parser.isSet(passOpt)) {
                QString why;
                if (!readPasswordFile(parser.value(passOpt), &password, &why)) {
                    std::fprintf(stderr, "qinghe_gen: cannot read %s: %s\n",
                                 qPrintable(parser.value(passOpt)), qPrintable(why));
                    return 2;
                }
            }
            if (!where.isServer())
                QDir().mkpath(QFileInfo(path).absolutePath());
            store::Database::create(where, password);
        }
        // Opened in both cases, so a newly created database is filled by the same code as an
        // existing one.
        auto db = store::Database::open(where);

        // Departments: about a fifth first-level, the rest spread below them.
        struct First {
            int id;
            QString name;
            QStringList children;
        };
        QVector<First> firsts;
        // About a fifth of the departments are first-level, bounded to 1..kFirstDepts.size(): 50
        // gives 10, 3 gives 1, 100 gives 12; the rest are second-level.
        const int firstCount = qBound(1, int(deptCount) / 5, int(kFirstDepts.size()));
        store::DeptStore depts(*db);
        store::EmployeeStore employeesStore(*db);
        const QStringList columns = store::employeeTextColumns();
        using TextRules::dateText;

        const auto prepare = [&](const char* sql) { return db->prepare(QString::fromUtf8(sql)); };
        // Binds values by position, so each list must give the placeholders of its statement in
        // order; a failed exec throws DbError, which leaves the transaction lambda and is reported
        // by the catch below with code 1.
        const auto run = [](QSqlQuery& q, const QVariantList& values) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            if (!q.exec())
                throw store::DbError(store::Database::errorText(q.lastError()));
        };

        // The lambda returns true only when every employee was written and false when the progress
        // steps report an interruption; whole takes that result.
        whole = db->tryTransaction([&] {
            // A second run on the same database reuses the departments it finds.
            QSet<QPair<int, QString>> seconds;
            // Existing second-level departments keyed by parent id and name, so neither a repeat
            // run nor a name that comes up twice inserts it again.
            for (const store::Dept& d : depts.all())
                if (!d.firstLevel)
                    seconds.insert({d.upId, d.name});
            for (int i = 0; i < firstCount; ++i) {
                // 0 means no first-level department of that name was found, so one is inserted and
                // counted; otherwise the returned id is reused.
                int id = depts.lastFirstLevelId(kFirstDepts[i]);
                if (id == 0) {
                    id = depts.InsertDept(0, true, kFirstDepts[i]);
                    ++deptsAdded;
                }
                firsts.append({id, kFirstDepts[i], {}});
            }
            // Second-level departments go round the parents in turn and take the next suffix on
            // each round: with 10 parents, i = 0..9 give every parent suffix 0, i = 10..19 suffix
            // 1. After kSecondSuffix.size() rounds the names repeat and the set skips them, so
            // deptsAdded can stay below the request.
            for (int i = 0; i < deptCount - firstCount; ++i) {
                First& parent = firsts[i % firstCount];
                // The name is the parent's first two characters followed by the suffix.
                const QString name =
                    parent.name.left(2) + kSecondSuffix[(i / firstCount) % kSecondSuffix.size()];
                if (!seconds.contains({parent.id, name})) {
                    depts.InsertDept(parent.id, false, name);
                    seconds.insert({parent.id, name});
                    ++deptsAdded;
                }
                // children holds each name once, so employees later pick among distinct
                // second-level departments of their first-level one.
                if (!parent.children.contains(name))
                    parent.children << name;
            }
            // Every value the employees get is offered in its pick list too.
            store::PrepSetStore presets(*db);
            // The position in this array is the category number passed to PrepSetStore, so the
            // order must match its categories; the loop bound 11 is the array's length.
            const QStringList* lists[] = {&kType, &kPost,    &kDuty, &kPolity, &kFolk,  &kEducate,
                                          &kPay,  &kBargain, &kBank, &kCity,   &kSchool};
            for (int category = 0; category < 11; ++category)
                for (const QString& value : *lists[category])
                    if (value != QStringLiteral("无") && !presets.exists(category, value))
                        presets.add(category, value);

            // Each statement is prepared once here and reused for every row of its table.
            QSqlQuery family =
                prepare("INSERT INTO Family (Family_EmployeeID, Family_Name, Family_Connection, "
                        "Family_Birthday, Family_Work, Family_Role, Family_Polity, Family_Tel) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            QSqlQuery leave =
                prepare("INSERT INTO Leave (Leave_EmployeeID, Leave_Type, Leave_StartDate, "
                        "Leave_StartTime, Leave_StopDate, Leave_StopTime, Leave_Explain) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
            // The two stop columns are given as empty text in the statement itself, so award rows
            // bind six values.
            QSqlQuery award = prepare(
                "INSERT INTO AwardAndPenalize (AP_EmployeeID, AP_Type, AP_FirstDept, "
                "AP_SecondDept, AP_StartDate, AP_StartExplain, AP_StopDate, AP_StopExplain) "
                "VALUES (?, ?, ?, ?, ?, ?, '', '')");
            QSqlQuery cultivate =
                prepare("INSERT INTO Cultivate (Cultivate_EmployeeID, Cultivate_Speciality, "
                        "Cultivate_Mode, Cultivate_StartDate, Cultivate_StopDate, Cultivate_Corp, "
                        "Cultivate_Outlay, Cultivate_Result) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            QSqlQuery move = prepare(
                "INSERT INTO MoveTo (MT_EmployeeID, MT_Date, MT_OldFirstDept, MT_OldSecondDept, "
                "MT_NewFirstDept, MT_NewSecondDept, MT_OldPay, MT_NewPay, MT_Explain) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            QSqlQuery work = prepare("INSERT INTO WorkStoy (WS_EmployeeID, WS_StartDate, "
                                     "WS_StopDate, WS_Corp, WS_Dept, WS_Role) "
                                     "VALUES (?, ?, ?, ?, ?, ?)");

            // New numbers continue after numbering.last and are zero-padded to numbering.width:
            // last 1200 and width 6 give 001201, 001202 and so on.
            const store::Numbering numbering = employeesStore.numbering();
            ProgressRun steps(QStringLiteral("adding employees"), QStringLiteral("employees"),
                              employees, nullptr, progress);
            for (qint64 i = 1; i <= employees; ++i) {
                const qint64 number = numbering.last + i;
                const QString id = QString::number(number).rightJustified(numbering.width, '0');
                // A first-level department is drawn for each employee; the second-level value is
                // "无" when that department got no children in this run, as with --departments 1.
                const First& dept = firsts[g.n(int(firsts.size()))];
                const QString second =
                    dept.children.isEmpty() ? QStringLiteral("无") : g.pick(dept.children);
                // Born 18 to 60 years ago, at work from sixteen or later, joined
                // after that; nothing lies after today. The current contract began
                // on joining or a few years later and runs three years, so some
                // end soon, some have ended.
                const QDate birth = g.between(today.addYears(-60), today.addYears(-18));
                // birth lies at least 18 years before today, so birth + 16 is at least two years
                // before today and the range is never empty; the qMin caps keep start, join and
                // contract from falling after today.
                const QDate start = g.between(birth.addYears(16), qMin(birth.addYears(26), today));
                const QDate join = g.between(start, qMin(start.addYears(10), today));
                const QDate contract = g.between(join, qMin(join.addYears(5), today));
                // History of the time with the company, and of earlier employers.
                const auto sinceJoining = [&] { return g.between(join, today); };
                const QString sex = g.n(2) ? QStringLiteral("男") : QStringLiteral("女");
                // values[c] goes to columns[c], so this list must follow the order of
                // employeeTextColumns exactly; inserting or moving an entry shifts every column
                // after it.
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
                // Inserted under the given number with no change-log row per employee; one summary
                // row is appended after the loop instead.
                employeesStore.insertNumberedWithoutLog(record, false, number);

                // k counts the records down while the comma expression counts historyAdded up once
                // per record written.
                for (int k = historyCount(FamilyKind); k > 0; --k, ++historyAdded)
                    run(family, {id, g.name(), g.pick(kRelation), dateText(g.date(1940, 2015)),
                                 g.pick(kCorp), g.pick(kDuty), g.pick(kPolity),
                                 QStringLiteral("13") + g.digits(9)});
                // A leave starts after joining and ends within ten days of its start, never after
                // today.
                for (int k = historyCount(LeaveKind); k > 0; --k, ++historyAdded) {
                    const QDate d = sinceJoining();
                    run(leave, {id, g.pick(kLeave), dateText(d), QStringLiteral("8"),
                                dateText(g.between(d, qMin(d.addDays(10), today))),
                                QStringLiteral("17"), QStringLiteral("个人原因")});
                }
                // n(3) is nonzero two times in three, so two thirds of these rows take the first
                // of the two types.
                for (int k = historyCount(AwardKind); k > 0; --k, ++historyAdded)
                    run(award,
                        {id, g.n(3) ? QStringLiteral("奖励") : QStringLiteral("惩罚"), dept.name,
                         second, dateText(sinceJoining()), QStringLiteral("年度考核")});
                for (int k = historyCount(CultivateKind); k > 0; --k, ++historyAdded) {
                    const QDate from = sinceJoining();
                    run(cultivate, {id, g.pick(kCourse), QStringLiteral("脱产"), dateText(from),
                                    dateText(g.between(from, qMin(from.addDays(90), today))),
                                    QStringLiteral("市职业培训中心"),
                                    QString::number(500 + g.n(5000)), QStringLiteral("合格")});
                }
                // The drawn department goes into the old columns and the employee's current one
                // into the new, so every move ends where the employee is now.
                for (int k = historyCount(MoveKind); k > 0; --k, ++historyAdded) {
                    const First& to = firsts[g.n(int(firsts.size()))];
                    run(move, {id, dateText(sinceJoining()), to.name, QStringLiteral("无"),
                               dept.name, second, QString::number(3000 + g.n(5000)),
                               QString::number(3000 + g.n(8000)), QStringLiteral("工作需要")});
                }
                // Earlier employment runs from a day between starting work and joining, up to the
                // joining day.
                for (int k = historyCount(WorkKind); k > 0; --k, ++historyAdded)
                    run(work, {id, dateText(g.between(start, join)), dateText(join), g.pick(kCorp),
                               QStringLiteral("业务部"), g.pick(kDuty)});
                // When advance reports an interruption the lambda returns false, so whole is false
                // and the run is not kept.
                if (!steps.advance(i))
                    return false;
            }
            // The generated rows are one piece of bulk work: one log row says so.
            store::changelog::appendSummary(
                *db, store::changelog::Imported, store::tables::employee().name,
                QStringLiteral("生成演示数据：职工 %1 人，历史记录 %2 条")
                    .arg(employees)
                    .arg(historyAdded));
            // Reached only after every employee and the summary row were written.
            return true;
        });
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "qinghe_gen: %s\n", qPrintable(e.text()));
        return 1;
    }
    // A database file this run created is removed with its journal, so an interrupted first run
    // leaves no file behind.
    if (!whole) {
        // Nothing of the run was kept; a database this run created goes too.
        if (created)
            removeDatabaseFile(path);
        std::fprintf(stderr, "qinghe_gen: interrupted; %s is as it was before the run\n",
                     qPrintable(path));
        // 128 plus the signal number, the usual shell code for a process ended by a signal, e.g.
        // 130 for SIGINT.
        return 128 + TerminalProgress::stopSignal();
    }
    // timer.elapsed gives milliseconds, hence the division by 1000.
    std::printf("added %d departments, %lld employees and %lld history records to %s in %.1f s\n",
                deptsAdded, static_cast<long long>(employees), static_cast<long long>(historyAdded),
                qPrintable(path), timer.elapsed() / 1000.0);
    return 0;
}
