#include "store/PlannerStatistics.h"

#include "store/Database.h"
#include "store/NameIndex.h"
#include "store/Tables.h"

#include <QRegularExpression>
#include <QSet>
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

// What the statistics say of an index of a table: its columns in order (empty for
// an expression) and the rows per value of each leading part of them.
struct IndexStats {
    QString name;
    QStringList columns;
    QList<qint64> rowsPerValue;
};

QList<IndexStats> indexStats(const Database& db, const Table& table) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT s.idx, s.stat, i.name FROM sqlite_stat1 AS s, "
                               "pragma_index_info(s.idx) AS i WHERE s.tbl = ? COLLATE NOCASE AND "
                               "s.idx IN (SELECT name FROM sqlite_master WHERE type = 'index') "
                               "ORDER BY s.idx, i.seqno"),
                {table.name});
    QList<IndexStats> result;
    while (nextRow(q)) {
        const QString name = q.value(0).toString();
        if (result.isEmpty() || result.last().name != name) {
            IndexStats ix{name, {}, {}};
            // "rows, rows per value of the first column, of the first two, ...".
            const QStringList numbers = q.value(1).toString().split(QLatin1Char(' '));
            for (qsizetype i = 1; i < numbers.size(); ++i) {
                bool ok = false;
                const qint64 n = numbers[i].toLongLong(&ok);
                if (!ok || n <= 0)
                    break;
                ix.rowsPerValue << n;
            }
            result << ix;
        }
        result.last().columns << q.value(2).toString().toLower();
    }
    return result;
}

constexpr qint64 LeadFactor = 8;

} // namespace

QueryPlan planFor(const Database& db, const Table& table, const RecordQuery& query) {
    QueryPlan plan;
    // The server's planner weighs its own statistics; SQLite's are read below.
    if (query.conditions.size() < 2 || db.engine() != Engine::SQLite)
        return plan;
    QList<const Condition*> searches;
    bool searchesExact = true; // every search is answered by the index alone
    for (const Condition& c : query.conditions) {
        QVariantList unused;
        const nameindex::Lookup lookup = nameindex::lookup(table, c, unused);
        if (!lookup.sql.isEmpty()) {
            searches << &c;
            searchesExact = searchesExact && lookup.exact;
        }
    }
    if (searches.isEmpty())
        return plan;
    try {
        // The index that selects fewest rows per value of the conditions "column =
        // value" it begins with (a department and a sex together: the index on both).
        const auto equalOn = [&](const QString& column) -> const Condition* {
            for (const Condition& c : query.conditions)
                if (c.op == Condition::Equal && !c.value.isNull() && !searches.contains(&c) &&
                    c.column.compare(column, Qt::CaseInsensitive) == 0)
                    return &c;
            return nullptr;
        };
        const QList<IndexStats> stats = indexStats(db, table);
        qint64 fewest = std::numeric_limits<qint64>::max();
        QSet<const Condition*> leading; // the conditions the leading index serves
        for (const IndexStats& ix : stats) {
            QSet<const Condition*> served;
            qsizetype n = 0;
            for (; n < ix.columns.size() && n < ix.rowsPerValue.size(); ++n) {
                const Condition* c = equalOn(ix.columns[n]);
                if (!c)
                    break;
                served.insert(c);
            }
            // Of two that select as few, the one that tests more conditions.
            if (n > 0 && (ix.rowsPerValue[n - 1] < fewest ||
                          (ix.rowsPerValue[n - 1] == fewest && served.size() > leading.size()))) {
                fewest = ix.rowsPerValue[n - 1];
                leading = served;
            }
        }
        if (leading.isEmpty())
            return plan; // no index to hand the lead to
        // Whether the matches reach fewest / LeadFactor is all that counts: the
        // count stops one past it (a common name part has tens of thousands).
        const qint64 enough = fewest / LeadFactor + 1;
        qint64 matches = enough;
        for (const Condition* c : searches)
            matches = qMin(matches, nameindex::matchEstimate(db, table, *c, enough));
        plan.nameIndexLeads = matches * LeadFactor <= fewest;
        if (plan.nameIndexLeads || !searchesExact)
            return plan;
        // The leading index selects the rows; the other conditions are tested without
        // reading them when each is "column = value" on a column with an index of
        // its own.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        QMap<QString, QString> through;
        for (const Condition& c : query.conditions) {
            if (leading.contains(&c) || searches.contains(&c))
                continue;
            QString index;
            for (const IndexStats& ix : stats)
                if (ix.columns == QStringList{c.column.toLower()} &&
                    plainName.match(ix.name).hasMatch())
                    index = ix.name; // the name goes into the statement: a plain one only
            if (c.op != Condition::Equal || c.value.isNull() || index.isEmpty())
                return plan;
            for (const Condition* l : leading)
                if (c.column.compare(l->column, Qt::CaseInsensitive) == 0)
                    return plan;
            through.insert(c.column.toLower(), index);
        }
        plan.equalThroughIndex = through;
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

void measureNewIndex(const Database& db, const QString& index) {
    if (db.engine() != Engine::SQLite)
        return; // autovacuum measures the server's
    try {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = (SELECT "
                                     "tbl_name FROM sqlite_master WHERE type = 'index' AND "
                                     "name = ?) COLLATE NOCASE"),
                      {index})
                .toInt() > 0)
            db.exec(QStringLiteral("ANALYZE ") + index);
    } catch (const DbError&) {
        // No statistics table yet: nothing to keep current.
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
