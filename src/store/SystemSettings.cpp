/*
 * Reads and writes the settings row of systemSet, always the first row in key order, so any
 * further rows are neither read nor changed. load selects eight columns and maps them by position.
 * save reads the stored values, writes every field through saveWithoutLog and appends a change-log
 * entry for each listed field whose value differs, all in one database transaction.
 */
#include "store/SystemSettings.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

SystemSettings SystemSettings::load(const Database& db) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT systemname, CorpName, Employee_number, "
                       "EndEmployee_id, show_outemployee, show_login, autoset, reminder_days "
                       "FROM systemSet ORDER BY %1 LIMIT 1")
            .arg(tables::systemSet().key));
    // An empty table is an error rather than a set of defaults, so no caller works from a settings
    // row that does not exist.
    if (!nextRow(q))
        throw DbError(QStringLiteral("系统设置表中没有记录"));
    SystemSettings s;
    // Positions 0 to 7 follow the SELECT list; show_login fills newEmployeeInCurrentDept and
    // autoset fills showLoginAtStart, the pairing the header keeps.
    s.systemName = q.value(0).toString();
    s.corpName = q.value(1).toString();
    s.employeeNumberWidth = q.value(2).toInt();
    s.endEmployeeId = q.value(3).toLongLong();
    s.showOutEmployee = q.value(4).toBool();
    s.newEmployeeInCurrentDept = q.value(5).toBool();
    s.showLoginAtStart = q.value(6).toBool();
    s.reminderDays = q.value(7).toInt();
    return s;
}

void SystemSettings::save(Database& db) const {
    db.transaction([&] {
        // The old values are read inside the same transaction as the write, so the logged before
        // values are the ones this update replaces.
        const SystemSettings before = load(db);
        saveWithoutLog(db);
        struct Field {
            const char* column;
            QString before;
            QString after;
        };
        // Booleans are compared and logged as "0" or "1", the same integers saveWithoutLog stores.
        const auto flag = [](bool b) { return QString::number(int(b)); };
        const Field fields[] = {
            {"systemname", before.systemName, systemName},
            {"CorpName", before.corpName, corpName},
            {"Employee_number", QString::number(before.employeeNumberWidth),
             QString::number(employeeNumberWidth)},
            {"EndEmployee_id", QString::number(before.endEmployeeId),
             QString::number(endEmployeeId)},
            {"show_outemployee", flag(before.showOutEmployee), flag(showOutEmployee)},
            {"show_login", flag(before.newEmployeeInCurrentDept), flag(newEmployeeInCurrentDept)},
            {"autoset", flag(before.showLoginAtStart), flag(showLoginAtStart)},
        };
        QList<changelog::Entry> entries;
        // Only differing fields become entries: an unchanged corpName and a width going from 6 to
        // 8 give one entry, before "6", after "8".
        for (const Field& f : fields)
            if (f.before != f.after)
                entries << changelog::Entry{changelog::Changed,
                                            QStringLiteral("systemSet"),
                                            {},
                                            {},
                                            QString::fromLatin1(f.column),
                                            f.before,
                                            f.after,
                                            {}};
        changelog::append(db, entries);
    });
}

void SystemSettings::saveWithoutLog(const Database& db) const {
    // The key is compared with the firstRow() subquery, e.g. "rowid = (SELECT rowid FROM systemSet
    // ORDER BY rowid LIMIT 1)", so only that row is updated; values bind to the "?" in order.
    db.exec(QStringLiteral("UPDATE systemSet SET systemname = ?, CorpName = ?, "
                           "Employee_number = ?, EndEmployee_id = ?, show_outemployee = ?, "
                           "show_login = ?, autoset = ?, reminder_days = ? "
                           "WHERE %1 = %2")
                .arg(tables::systemSet().key, tables::systemSet().firstRow()),
            {systemName, corpName, employeeNumberWidth, endEmployeeId, int(showOutEmployee),
             int(newEmployeeInCurrentDept), int(showLoginAtStart), reminderDays});
}

} // namespace store
