/*
 * Builds the store queries behind the birthday and contract due lists, and the date texts those
 * pages show. A birthday span is turned into month-day ranges, one range or two when it crosses
 * the new year. A 29 February range is added next to any range that touches the end of February in
 * a non-leap year. birthdayQuery then ORs those ranges together. The two contract queries compare
 * the stored yyyy-mm-dd texts against the dates.
 */
#include "queries/DueLists.h"

#include "common/TextRules.h"

namespace queries {

namespace {

const QString kBirthday = QStringLiteral("employee_birthday");
const QString kLeapDay = QStringLiteral("02-29");

QString monthDay(const QDate& date) {
    return date.toString(QStringLiteral("MM-dd"));
}

} // namespace

QList<MonthDayRange> birthdayRanges(const QDate& first, const QDate& last) {
    const QString from = monthDay(first);
    // Zero-padded "MM-dd" keys sort as text in calendar order, and every comparison below relies
    // on that.
    const QString to = monthDay(last);
    // Each range with the year its days fall in: the part after the new year
    // belongs to the year after the first date's.
    struct Part {
        MonthDayRange range;
        int year;
    };
    QList<Part> parts;
    if (from <= to) {
        parts.append({{from, to}, first.year()});
    } else {
        parts.append({{from, QStringLiteral("12-31")}, first.year()});
        parts.append({{QStringLiteral("01-01"), to}, first.year() + 1});
    }
    QList<MonthDayRange> ranges;
    const MonthDayRange leapDay{kLeapDay, kLeapDay};
    for (const Part& p : parts) {
        ranges.append(p.range);
        const bool covered = p.range.from <= kLeapDay && kLeapDay <= p.range.to;
        const bool besideIt =
            p.range.to == QStringLiteral("02-28") || p.range.from == QStringLiteral("03-01");
        // A range 02-20..02-28 in 2023 also gets the one-day range 02-29..02-29, and so does a
        // range starting 03-01. The contains check stops a span that touches both ends from adding
        // it twice.
        if (!covered && besideIt && !QDate::isLeapYear(p.year) && !ranges.contains(leapDay))
            ranges.append(leapDay);
    }
    return ranges;
}

store::RecordQuery birthdayQuery(const QDate& first, const QDate& last) {
    QList<store::Condition> alternatives;
    for (const MonthDayRange& r : birthdayRanges(first, last))
        alternatives << store::Condition{
            kBirthday, store::Condition::MonthDayBetween, QStringList{r.from, r.to}, {}};
    store::RecordQuery query;
    // All ranges go into a single either-or condition, so a wrapped span still filters as one
    // condition.
    query.conditions << store::Condition::anyOf(alternatives);
    return query;
}

store::RecordQuery contractQuery(const QDate& first, const QDate& last) {
    // This is an overlap test: a contract is listed when it runs during any part of the span.
    // Because both bounds are strict, a contract ending exactly on the first day is not listed.
    return store::RecordQuery()
        .where(QStringLiteral("employee_bargainstop"), store::Condition::Greater,
               TextRules::dateText(first))
        .where(QStringLiteral("employee_bargainstart"), store::Condition::Less,
               TextRules::dateText(last));
}

store::RecordQuery contractEndingQuery(const QDate& first, const QDate& last) {
    return store::RecordQuery()
        .where(QStringLiteral("employee_bargainstop"), store::Condition::GreaterOrEqual,
               TextRules::dateText(first))
        .where(QStringLiteral("employee_bargainstop"), store::Condition::LessOrEqual,
               TextRules::dateText(last));
}

QString birthdayDateText(const QDate& date) {
    return QStringLiteral("%1 月%2 日").arg(date.month()).arg(date.day());
}

QString contractDateText(const QDate& date) {
    return QStringLiteral("%1 年%2 月%3 日").arg(date.year()).arg(date.month()).arg(date.day());
}

} // namespace queries
