#include "store/PlannerStatistics.h"

#include "store/Database.h"
#include "store/NameIndex.h"
#include "store/Tables.h"

#include <limits>

namespace store::statistics {

namespace {

// True when the database has employees but no statistics for them. The server
// keeps its own statistics (autovacuum); a database it has not measured yet (a
// fresh copy) is measured once.
bool missing(const Database& db) {
    if (db.engine() == Engine::PostgreSQL) {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = "
                                     "current_schema() AND tablename = lower(?)"),
                      {tables::employee().name})
                .toInt() > 0)
            return false;
        return db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tables::employee().name))
            .isValid();
    }
    const bool haveTable = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                                    "type = 'table' AND name = 'sqlite_stat1'"))
                               .toInt() > 0;
    if (haveTable && db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = ? "
                                              "COLLATE NOCASE"),
                               {tables::employee().name})
                             .toInt() > 0)
        return false;
    // With nothing to measure yet PRAGMA optimize does it once there is.
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tables::employee().name))
        .isValid();
}

// The employee table and its name index, which the lists search; the other
// tables get theirs from PRAGMA optimize once a session has searched them.
QList<const Table*> measured() {
    return {&tables::employee(), &tables::employeeNameGram()};
}

// The rows per value of column that the statistics give for the best index
// beginning with it, or -1 when none has statistics.
qint64 rowsPerValue(const Database& db, const Table& table, const QString& column) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT s.stat FROM sqlite_stat1 AS s, "
                                         "pragma_index_info(s.idx) AS i WHERE s.tbl = ? COLLATE "
                                         "NOCASE AND i.seqno = 0 AND i.name = ? COLLATE NOCASE"),
                          {table.name, column});
    qint64 fewest = -1;
    while (nextRow(q)) {
        const QStringList numbers = q.value(0).toString().split(QLatin1Char(' '));
        bool ok = false;
        const qint64 n = numbers.value(1).toLongLong(&ok);
        if (ok && n > 0)
            fewest = fewest < 0 ? n : qMin(fewest, n);
    }
    return fewest;
}

constexpr qint64 LeadFactor = 8;

} // namespace

QueryPlan planFor(const Database& db, const Table& table, const RecordQuery& query) {
    QueryPlan plan;
    // The server's planner weighs its own statistics; SQLite's are read below.
    if (query.conditions.size() < 2 || db.engine() != Engine::SQLite)
        return plan;
    try {
        qint64 matches = -1;
        for (const Condition& c : query.conditions)
            if (const qint64 n = nameindex::matchEstimate(db, table, c); n >= 0)
                matches = matches < 0 ? n : qMin(matches, n);
        if (matches < 0)
            return plan;
        qint64 fewest = std::numeric_limits<qint64>::max();
        for (const Condition& c : query.conditions)
            if (c.op == Condition::Equal)
                if (const qint64 n = rowsPerValue(db, table, c.column); n > 0)
                    fewest = qMin(fewest, n);
        plan.nameIndexLeads = matches * LeadFactor <= fewest;
    } catch (const DbError&) {
        // Without statistics (or the index) the engine's own choice stands.
    }
    return plan;
}

int pendingSteps(const Database& db) {
    try {
        return missing(db) ? int(measured().size()) : 0;
    } catch (const DbError&) {
        return 0;
    }
}

void gatherIfMissing(const Database& db, const std::function<void()>& stepDone) {
    try {
        if (!missing(db))
            return;
        for (const Table* t : measured()) {
            db.exec(QStringLiteral("ANALYZE ") + t->name);
            if (stepDone)
                stepDone();
        }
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
