#pragma once

#include <QDate>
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
    QList<Reminder> birthdays; // soonest first
    QList<Reminder> contracts; // soonest first
    bool isEmpty() const { return birthdays.isEmpty() && contracts.isEmpty(); }
};

// Employees still with the company whose birthday, or whose contract's last day,
// falls on today or one of the next days days. The birthdays are those the
// birthday due list gives for the same two days. days <= 0 gives nothing; more
// than kMaxReminderDays counts as that many. Throws DbError.
Reminders dueReminders(store::Database& db, const QDate& today, int days);

// The day between first and last (both included) on which a birthday (a
// yyyy-mm-dd text) is kept: its month and day, and for 29 February in a year
// without it, 28 February or else 1 March. Invalid when none falls in the span.
QDate birthdayIn(const QString& birthday, const QDate& first, const QDate& last);

// An employee of type "辞职" (resigned) or of a type beginning with "离" (left).
bool hasLeft(const QString& employeeType);

// Which user has seen the reminders on which day, kept in a small file beside
// the database so that a user who closed the window is not reminded again that day.
namespace reminderLog {
bool shownOn(const store::Database& db, const QString& user, const QDate& day);
void markShown(const store::Database& db, const QString& user, const QDate& day);
} // namespace reminderLog

} // namespace queries
