#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Length of service (工龄) from the start-work date, in a reckoning of 365-day
// years and 30-day months.
namespace queries {

// "1 年 零15 日", "1 年1 月5 日", "15 日"; empty for 0 days.
QString seniorityText(qint64 serviceDays);

// The text for a stored start-work date on the day today; empty for a date
// after today. Nothing when the text is not a date.
std::optional<QString> seniorityOf(const QString& startWorkDate, const QDate& today);

// Service days of a threshold of years, months and days.
qint64 thresholdDays(int years, int months, int days);
// The yyyy-mm-dd text before which a start date must lie to exceed the threshold.
QString thresholdCutoff(const QDate& today, qint64 thresholdDays);

} // namespace queries
