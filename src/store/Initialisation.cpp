/*
 * Resets the settings row and empties the employee table and its related tables inside one
 * transaction, then writes one change-log row naming each table with the number of rows it lost.
 */
#include "store/Initialisation.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/NameIndex.h"
#include "store/SystemSettings.h"
#include "store/Tables.h"

namespace store {

void initialiseDatabase(Database& db) {
    db.transaction([&] {
        // Loaded first so that the fields not reset here keep their stored values when the row is
        // saved.
        SystemSettings settings = SystemSettings::load(db);
        settings.systemName = QStringLiteral("青禾人事档案系统");
        settings.corpName = QStringLiteral("某某单位");
        settings.employeeNumberWidth = 6;
        settings.endEmployeeId = 0;
        settings.saveWithoutLog(db);

        // Employees go through nameindex::deleteAllEmployees rather than a plain DELETE, so the
        // name index and the key-gap table are emptied along with them; the employee count leads
        // the summary.
        QStringList counts{QStringLiteral("%1 %2")
                               .arg(tables::employee().name)
                               .arg(nameindex::deleteAllEmployees(db))};
        QStringList emptied{tables::dept().name, tables::prepSet().name,
                            tables::newOldSerialNumber().name};
        for (const Table* t : tables::employeeRecordTables())
            emptied << t->name;
        for (const QString& table : emptied)
            counts << QStringLiteral("%1 %2").arg(table).arg(
                db.exec(QStringLiteral("DELETE FROM ") + table).numRowsAffected());
        // One summary row with the rows each table lost; the log itself stays.
        changelog::appendSummary(db, changelog::Initialised, QString(),
                                 QStringLiteral("系统设置恢复默认，删除记录：") +
                                     counts.join(QStringLiteral("，")));
    });
}

} // namespace store
