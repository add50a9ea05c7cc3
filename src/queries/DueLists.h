#pragma once

#include "store/RecordQuery.h"

#include <QDate>
#include <QList>
#include <QString>

// The birthday and contract due lists, without widgets.
namespace queries {

// A span of month-day keys ("mm-dd"), both ends included.
struct MonthDayRange {
    QString from;
    QString to;
    bool operator==(const MonthDayRange&) const = default;
};

// The month-day ranges of the birthdays to list between two dates, by month and
// day only. Both end days count; a first day after the last wraps over the new
// year; equal days give that one day. A 29 February birthday is kept on 28
// February and on 1 March of a year without that day.
QList<MonthDayRange> birthdayRanges(const QDate& first, const QDate& last);
store::RecordQuery birthdayQuery(const QDate& first, const QDate& last);

// Contracts that end after the first date and begin before the last, both strictly.
store::RecordQuery contractQuery(const QDate& first, const QDate& last);
// Contracts whose last day lies between the two dates, both included.
store::RecordQuery contractEndingQuery(const QDate& first, const QDate& last);

// The dates as the two boxes show them: "4 月16 日" on the birthday page,
// "2005 年4 月16 日" on the contract page.
QString birthdayDateText(const QDate& date);
QString contractDateText(const QDate& date);

} // namespace queries
