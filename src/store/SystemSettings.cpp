#include "store/SystemSettings.h"

#include "store/Database.h"
#include "store/Tables.h"

#include <QSqlRecord>

namespace store {

SystemSettings SystemSettings::load(const Database& db) {
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT systemname, CorpName, Employee_number, EndEmployee_id, show_outemployee, "
        "show_login, autoset, reminder_days FROM systemSet ORDER BY rowid LIMIT 1"));
    if (!nextRow(q))
        throw DbError(QStringLiteral("系统设置表中没有记录"));
    SystemSettings s;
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

void SystemSettings::save(const Database& db) const {
    db.exec(QStringLiteral("UPDATE systemSet SET systemname = ?, CorpName = ?, "
                           "Employee_number = ?, EndEmployee_id = ?, show_outemployee = ?, "
                           "show_login = ?, autoset = ?, reminder_days = ? "
                           "WHERE rowid = (SELECT rowid FROM systemSet ORDER BY rowid LIMIT 1)"),
            {systemName, corpName, employeeNumberWidth, endEmployeeId, int(showOutEmployee),
             int(newEmployeeInCurrentDept), int(showLoginAtStart), reminderDays});
}

void addMissingSettingsColumns(const Database& db) {
    const Table& table = tables::systemSet();
    const QSqlRecord present = db.connection().record(table.name);
    for (const Column& c : table.columns)
        if (!present.contains(c.name))
            db.exec(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table.name, c.name, c.decl));
}

} // namespace store
