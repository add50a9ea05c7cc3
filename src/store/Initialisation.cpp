#include "store/Initialisation.h"

#include "store/Database.h"
#include "store/NameIndex.h"
#include "store/SystemSettings.h"
#include "store/Tables.h"

namespace store {

void initialiseDatabase(Database& db) {
    db.transaction([&] {
        SystemSettings settings = SystemSettings::load(db);
        settings.systemName = QStringLiteral("青禾人事档案系统");
        settings.corpName = QStringLiteral("某某单位");
        settings.employeeNumberWidth = 6;
        settings.endEmployeeId = 0;
        settings.save(db);

        nameindex::deleteAllEmployees(db);
        QStringList emptied{tables::dept().name, tables::prepSet().name,
                            tables::newOldSerialNumber().name};
        for (const Table* t : tables::employeeRecordTables())
            emptied << t->name;
        for (const QString& table : emptied)
            db.exec(QStringLiteral("DELETE FROM ") + table);
    });
}

} // namespace store
