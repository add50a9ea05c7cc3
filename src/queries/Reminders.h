#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace store {
class Database;
}

// What falls due in the next few days, as the reminders after login list it.
namespace queries {

// The longest look ahead: a span of a year or more would wrap the month-day
// ranges of the birthday list onto themselves.
constexpr int kMaxReminderDays = 99;

// One thing falling due for one employee.
struct Reminder {
    QString employeeId;
    QString name;
    QString department; // first-level department, then "－" and the second-level one if any
    QString what;       // "38 岁生日", "合同到期"
    QDate date;         // the day it falls due; invalid for an unreadable stored date
    QString dateText;   // that day as yyyy-mm-dd, or the stored text when unreadable
    int daysLeft = -1;  // from today; -1 when the date is unreadable
};

struct Reminders {
    QList<Reminder> birthdays; // soonest first, then by employee number
    QList<Reminder> contracts; // soonest first, then by employee number
    bool isEmpty() const { return birthdays.isEmpty() && contracts.isEmpty(); }
};

// Employees still with the company whose birthday, or whose contract's last day,
// falls on today or one of the next days days. The birthdays are those the
// birthday due list gives for the same two days. days <= 0 gives nothing; more
// than kMaxReminderDays counts as that many. Throws DbError.
Reminders dueReminders(store::Database& db, const QDate& today, int days);

// The days between first and last (both included) on which birthdays fall: a
// birthday (a yyyy-mm-dd text) falls on its month and day, and 29 February in a
// year without it on 28 February or else 1 March.
class BirthdayDays {
public:
    BirthdayDays(const QDate& first, const QDate& last);
    // The day of birthday in the span; invalid when none falls in it.
    QDate of(const QString& birthday) const;

private:
    QHash<QString, QDate> m_days; // by month-day key "mm-dd", the first such day
};

// An employee of type "辞职" (resigned) or of a type beginning with "离" (left).
bool hasLeft(const QString& employeeType);

// Which user has seen the reminders on which day, kept in a small file beside
// the database so that a user who closed the window is not reminded again that day.
namespace reminderLog {
bool shownOn(const store::Database& db, const QString& user, const QDate& day);
void markShown(const store::Database& db, const QString& user, const QDate& day);
} // namespace reminderLog

} // namespace queries
