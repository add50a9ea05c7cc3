/*
 * Holds the fixed table of the fourteen distribution charts and turns group counts into legend
 * lines. kinds() builds the table once, and kindOfCommand maps a command name to a row index of
 * that table. legendLine puts the pieces together for each group: legendLabel gives the group's
 * name with its key's suffix, and valuePercentText adds the count and its share of the total.
 * valuePercentText writes both numbers through chartNumber.
 */
#include "queries/ChartKinds.h"

#include <QHash>
#include <cmath>

namespace charts {

using store::ChartGrouping;

const QList<ChartKind>& kinds() {
    // The list is built on the first call and kept for the rest of the run, and C++ makes this
    // one-time setup of a local static thread-safe. A row's position is its kind's index, so
    // ToolButtonKind 3 is the fourth row.
    static const QList<ChartKind> list = [] {
        struct Row {
            const char* item;
            const char* column;
            ChartGrouping grouping;
            const char* key;
            const char* title;
        };
        static const Row rows[] = {
            {"部门", "Employee_FirstDept", ChartGrouping::Value, "Employee_FirstDept",
             "部门职工数量对比图"},
            {"性别", "Employee_Sex", ChartGrouping::Value, "Employee_Sex", "职工性别对比图"},
            {"民族", "Employee_Folk", ChartGrouping::Value, "Employee_Folk", "职工民族对比图"},
            {"政治面貌", "Employee_Polity", ChartGrouping::Value, "Employee_Polity",
             "职工政治面貌对比图"},
            {"婚姻状况", "Employee_Marriage", ChartGrouping::Value, "Employee_Marriage",
             "职工婚姻状况对比图"},
            {"教育程度", "Employee_Educate", ChartGrouping::Value, "Employee_Educate",
             "职工教育程度对比图"},
            {"职工类型", "Employee_Type", ChartGrouping::Value, "Employee_Type", "职工类型对比图"},
            {"职称", "Employee_Post", ChartGrouping::Value, "Employee_Post", "职工职称对比图"},
            {"职务", "Employee_Duty", ChartGrouping::Value, "Employee_Duty", "职工职务对比图"},
            {"工资类别", "Employee_PayType", ChartGrouping::Value, "Employee_PayType",
             "职工工资类别对比图"},
            {"毕业院校", "Employee_School", ChartGrouping::Value, "Employee_School",
             "职工毕业院校对比图"},
            {"年度新增员工", "Employee_JoinDate", ChartGrouping::Year, "JoinInYear",
             "年度新增职工对比图"},
            {"月度新增员工", "Employee_JoinDate", ChartGrouping::Month, "JoinInMonth",
             "月度新增员工对比图"},
            {"职工年龄", "Employee_Birthday", ChartGrouping::Year, "WorkAge", "职工年龄对比图"},
        };
        QList<ChartKind> result;
        // Item and title hold Chinese text and are read as UTF-8. Column and key names are ASCII,
        // which Latin-1 reads unchanged.
        for (const Row& r : rows)
            result.append({QString::fromUtf8(r.item), QString::fromLatin1(r.column), r.grouping,
                           QString::fromLatin1(r.key), QString::fromUtf8(r.title)});
        return result;
    }();
    return list;
}

int kindOfCommand(const QString& commandName) {
    // The chart menu's items and the drop-down's, each pair selecting one kind.
    static const QHash<QString, int> commands = [] {
        static const char* const pairs[][2] = {
            {"N25", "N49"}, {"N26", "N51"}, {"N27", "N52"}, {"N33", "N53"}, {"N34", "N54"},
            {"N35", "N55"}, {"N36", "N56"}, {"N37", "N57"}, {"N38", "N58"}, {"N39", "N59"},
            {"N40", "N60"}, {"N41", "N61"}, {"N42", "N62"}, {"N43", "N65"},
        };
        QHash<QString, int> map;
        // A pair's row index is the kind it selects, so the pairs must keep the order of kinds().
        // Both names of a pair map to the same index; the fourth pair, for example, gives 3.
        for (int kind = 0; kind < int(std::size(pairs)); ++kind)
            for (const char* name : pairs[kind])
                map.insert(QString::fromLatin1(name), kind);
        return map;
    }();
    // Any name outside the table, the empty name included, gives -1.
    return commands.value(commandName, -1);
}

QString legendLabel(const QString& legendKey, const QVariant& groupValue) {
    // A null value is the group of missing entries. It gets its label before the key is checked,
    // so no year or month suffix is ever added to it.
    if (groupValue.isNull())
        return QStringLiteral("（空）  ");
    if (legendKey == QLatin1String("JoinInYear"))
        return QString::number(groupValue.toInt()) + QStringLiteral("年入本单位  ");
    if (legendKey == QLatin1String("JoinInMonth"))
        return QString::number(groupValue.toInt()) + QStringLiteral("月  ");
    if (legendKey == QLatin1String("WorkAge"))
        return QString::number(groupValue.toInt()) + QStringLiteral("年出生  ");
    // Kinds grouped by plain value show the stored text as it is.
    return groupValue.toString() + QStringLiteral("  ");
}

QString chartNumber(double value) {
    // For example, 12.5 prints as "12.50" and is trimmed to "12.5". 100 prints as "100.00" and
    // becomes "100." then "100", because the loop stops at the point, which is removed next.
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A small negative value such as -0.001 rounds to "-0.00" and trims to "-0", so it is shown as
    // 0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString valuePercentText(qint64 value, qint64 total, ChartStyle style) {
    // A zero or negative total gives 0 % instead of dividing by zero. A value of 3 out of 8 on the
    // pie reads "   3   37.5 %".
    const double percent = total > 0 ? 100.0 * double(value) / double(total) : 0.0;
    const QString percentGap =
        style == ChartStyle::Pie ? QStringLiteral("   ") : QStringLiteral("  ");
    return QStringLiteral("   ") + chartNumber(double(value)) + percentGap + chartNumber(percent) +
           QStringLiteral(" %");
}

QString legendLine(const QString& legendKey, const store::ChartGroup& group, qint64 total,
                   ChartStyle style) {
    return legendLabel(legendKey, group.value) + valuePercentText(group.count, total, style);
}

} // namespace charts
