#include "store/PlannerStatistics.h"

#include "store/Database.h"
#include "store/Tables.h"

namespace store::statistics {

namespace {

// The server keeps its own statistics (autovacuum); a database it has not
// measured yet (a fresh copy) is measured once here.
void gatherOnServer(const Database& db) {
    if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = "
                                 "current_schema() AND tablename = lower(?)"),
                  {tables::employee().name})
            .toInt() > 0)
        return;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tables::employee().name))
             .isValid())
        return;
    for (const Table* t : {&tables::employee(), &tables::employeeNameGram()})
        db.exec(QStringLiteral("ANALYZE ") + t->name);
}

void gather(const Database& db) {
    if (db.engine() == Engine::PostgreSQL) {
        gatherOnServer(db);
        return;
    }
    const bool haveTable = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                    "type = 'table' AND name = 'sqlite_stat1'"))
                               .toInt() > 0;
    if (haveTable && db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = ? "
                                              "COLLATE NOCASE"),
                               {tables::employee().name})
                             .toInt() > 0)
        return;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tables::employee().name))
             .isValid())
        return; // nothing to measure yet; PRAGMA optimize does it once there is
    // The employee table and its name index, which the lists search; the other
    // tables get theirs from PRAGMA optimize once a session has searched them.
    for (const Table* t : {&tables::employee(), &tables::employeeNameGram()})
        db.exec(QStringLiteral("ANALYZE ") + t->name);
}

} // namespace

void gatherIfMissing(const Database& db) {
    try {
        gather(db);
    } catch (const DbError&) {
        // Without statistics the program works as before; a damaged file is
        // reported by the reads that meet the damage.
    }
}

void optimizeBeforeClose(const Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        return; // autovacuum keeps the server's statistics current
    try {
        db.exec(QStringLiteral("PRAGMA optimize"));
    } catch (const DbError&) {
    }
}

} // namespace store::statistics
