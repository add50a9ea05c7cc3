#pragma once

#include "store/ChartCounts.h"

#include <QList>
#include <QString>

// The fourteen distribution charts and the lines of their legends.
namespace charts {

struct ChartKind {
    QString item;   // the entry of the kind list
    QString column; // the employee column counted
    store::ChartGrouping grouping;
    QString legendKey; // the column name, or JoinInYear, JoinInMonth, WorkAge
    QString title;
};

// In the order of the kind list (index 0 departments … 13 ages).
const QList<ChartKind>& kinds();

// The kind the main window's chart commands select, by the command's name (the
// chart menu's items and the tool-bar drop-down's); -1 for any other name.
int kindOfCommand(const QString& commandName);
// The tool bar's "图表" button itself opens the political-status chart.
constexpr int ToolButtonKind = 3;

// The label a group gets in the legend: its value and the key's suffix
// ("年入本单位  ", "月  ", "年出生  ", or two blanks). The group of missing
// values is labelled "（空）" followed by two blanks, whatever the key.
QString legendLabel(const QString& legendKey, const QVariant& groupValue);

// A number in the charts' format "##0.##": at least one whole digit, up to two
// decimals, no trailing zeros.
QString chartNumber(double value);

enum class ChartStyle { Pie, Bar };
// The chart's own part of a legend line: the value ("   ##0.##") and its share
// of the total ("   ##0.## %" on the pie, "  ##0.## %" on the bars).
QString valuePercentText(qint64 value, qint64 total, ChartStyle style);

// The whole legend line of one group.
QString legendLine(const QString& legendKey, const store::ChartGroup& group, qint64 total,
                   ChartStyle style);

} // namespace charts
