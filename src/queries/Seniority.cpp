/*
 * Computes length of service as text, counting 365-day years and 30-day months, both from a day
 * count and from a stored start date. It also turns a threshold into days and into the date
 * cutoff.
 */
#include "queries/Seniority.h"

#include "common/TextRules.h"

namespace queries {

QString seniorityText(qint64 serviceDays) {
    if (serviceDays <= 0)
        return {};
    // For example, 400 days gives 1 year with 35 days left over, which is 1 month and 5 days,
    // written "1 年1 月5 日".
    const qint64 years = serviceDays / 365;
    const qint64 rest = serviceDays % 365;
    const qint64 months = rest / 30;
    const qint64 days = rest % 30;
    QString text;
    if (years > 0)
        text += QString::number(years) + QStringLiteral(" 年");
    // "零" marks the missing months between years and days: 380 days is written "1 年 零15 日".
    if (years > 0 && months == 0 && days > 0)
        text += QStringLiteral(" 零");
    if (months > 0)
        text += QString::number(months) + QStringLiteral(" 月");
    if (days > 0)
        text += QString::number(days) + QStringLiteral(" 日");
    return text;
}

std::optional<QString> seniorityOf(const QString& startWorkDate, const QDate& today) {
    const QDate start = TextRules::parseDateText(startWorkDate);
    if (!start.isValid())
        return std::nullopt;
    // Someone who has not started yet has no service, rather than the distance
    // counted backwards.
    return seniorityText(start.daysTo(today));
}

qint64 thresholdDays(int years, int months, int days) {
    return qint64(years) * 365 + qint64(months) * 30 + days;
}

QString thresholdCutoff(const QDate& today, qint64 thresholdDays) {
    // Going back the threshold's days from today gives the last start date with enough service. A
    // later start date has served fewer days than the threshold.
    return TextRules::dateText(today.addDays(-thresholdDays));
}

} // namespace queries
