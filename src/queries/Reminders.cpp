#include "queries/Reminders.h"

#include "common/TextRules.h"
#include "queries/DueLists.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/RecordRowStream.h"
#include "store/Tables.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <algorithm>
#include <climits>
#include <functional>

namespace queries {

namespace {

const QString kLeapDay = QStringLiteral("02-29");

QString monthDay(const QDate& date) {
    return date.toString(QStringLiteral("MM-dd"));
}

// Columns read for either list; the last is the date that falls due.
enum { Id, Name, FirstDept, SecondDept, Type, Due };

QList<Reminder> read(store::Database& db, store::RecordQuery query, const QString& dueColumn,
                     const std::function<void(Reminder&, const QString&)>& fill) {
    // Sorted here, so the engine need not sort them first (at 1,000,000 employees
    // that sort took about as long as reading the rows).
    query.anyOrder = true;
    store::RecordRowStream rows(db, store::tables::employee(), query,
                                {QStringLiteral("employee_id"), QStringLiteral("employee_name"),
                                 QStringLiteral("employee_firstdept"),
                                 QStringLiteral("employee_seconddept"),
                                 QStringLiteral("employee_type"), dueColumn});
    QList<Reminder> list;
    while (rows.next()) {
        if (hasLeft(rows.text(Type)))
            continue;
        Reminder r;
        r.employeeId = rows.text(Id);
        r.name = rows.text(Name);
        r.department = rows.text(FirstDept);
        const QString second = rows.text(SecondDept);
        if (!second.isEmpty())
            r.department += QStringLiteral("－") + second;
        fill(r, rows.text(Due));
        list << r;
    }
    // Soonest first, unreadable dates last; on the same day by employee number.
    std::sort(list.begin(), list.end(), [](const Reminder& a, const Reminder& b) {
        const int left = a.daysLeft < 0 ? INT_MAX : a.daysLeft;
        const int right = b.daysLeft < 0 ? INT_MAX : b.daysLeft;
        return left != right ? left < right : a.employeeId < b.employeeId;
    });
    return list;
}

} // namespace

bool hasLeft(const QString& employeeType) {
    return employeeType == QStringLiteral("辞职") || employeeType.startsWith(QStringLiteral("离"));
}

BirthdayDays::BirthdayDays(const QDate& first, const QDate& last) {
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString md = monthDay(d);
        if (!m_days.contains(md))
            m_days.insert(md, d);
        // The due list's rule: a 29 February birthday is kept on 28 February and
        // on 1 March of a year without that day.
        if (!QDate::isLeapYear(d.year()) &&
            (md == QStringLiteral("02-28") || md == QStringLiteral("03-01")) &&
            !m_days.contains(kLeapDay))
            m_days.insert(kLeapDay, d);
    }
}

QDate BirthdayDays::of(const QString& birthday) const {
    return m_days.value(birthday.right(5));
}

Reminders dueReminders(store::Database& db, const QDate& today, int days) {
    Reminders result;
    if (days <= 0)
        return result;
    const QDate last = today.addDays(std::min(days, kMaxReminderDays));

    const BirthdayDays birthdayDays(today, last);
    result.birthdays = read(db, birthdayQuery(today, last), QStringLiteral("employee_birthday"),
                            [&](Reminder& r, const QString& birthday) {
                                r.date = birthdayDays.of(birthday);
                                r.dateText =
                                    r.date.isValid() ? TextRules::dateText(r.date) : birthday;
                                r.daysLeft = r.date.isValid() ? int(today.daysTo(r.date)) : -1;
                                bool yearRead = false;
                                const int born = birthday.left(4).toInt(&yearRead);
                                r.what = yearRead && r.date.isValid()
                                             ? QStringLiteral("%1 岁生日").arg(r.date.year() - born)
                                             : QStringLiteral("生日");
                            });
    result.contracts =
        read(db, contractEndingQuery(today, last), QStringLiteral("employee_bargainstop"),
             [&](Reminder& r, const QString& stop) {
                 r.what = QStringLiteral("合同到期");
                 r.date = QDate::fromString(stop, QStringLiteral("yyyy-MM-dd"));
                 r.dateText = stop;
                 r.daysLeft = r.date.isValid() ? int(today.daysTo(r.date)) : -1;
             });
    return result;
}

namespace reminderLog {

namespace {

// Beside the database file; for a server database (whose description names no
// folder), beside the connection file that names it.
QString logPath(const store::Database& db) {
    const QString beside = db.settings().isServer() ? store::connectionFilePath() : db.path();
    return QFileInfo(beside).absolutePath() + QStringLiteral("/reminders.ini");
}

// User names may hold any character; a hex key keeps them apart in the file.
QString key(const QString& user) {
    return QStringLiteral("shown/") + QString::fromLatin1(user.toUtf8().toHex());
}

} // namespace

bool shownOn(const store::Database& db, const QString& user, const QDate& day) {
    QSettings log(logPath(db), QSettings::IniFormat);
    return log.value(key(user)).toString() == TextRules::dateText(day);
}

// A file that cannot be written only means the reminders come again at the next login.
void markShown(const store::Database& db, const QString& user, const QDate& day) {
    QSettings log(logPath(db), QSettings::IniFormat);
    log.setValue(key(user), TextRules::dateText(day));
}

} // namespace reminderLog

} // namespace queries
