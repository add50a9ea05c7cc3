#include "store/PlannerStatistics.h"

#include "store/Database.h"
#include "store/NameIndex.h"
#include "store/Tables.h"

#include <QHash>
#include <QRegularExpression>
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

// What the statistics say of the indexes beginning with a column: the rows per
// value of the best of them (-1 when none has statistics), and the name of one
// that holds the column alone, if any (its entries are a value and a key).
struct ColumnIndexes {
    qint64 rowsPerValue = -1;
    QString soleIndex;
};

ColumnIndexes columnIndexes(const Database& db, const Table& table, const QString& column) {
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT s.idx, s.stat, (SELECT count(*) FROM pragma_index_info(s.idx)) "
                       "FROM sqlite_stat1 AS s, pragma_index_info(s.idx) AS i WHERE s.tbl = ? "
                       "COLLATE NOCASE AND i.seqno = 0 AND i.name = ? COLLATE NOCASE AND "
                       "s.idx IN (SELECT name FROM sqlite_master WHERE type = 'index')"),
        {table.name, column});
    // The name goes into a statement: only a plain one is taken.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    ColumnIndexes result;
    while (nextRow(q)) {
        const QStringList numbers = q.value(1).toString().split(QLatin1Char(' '));
        bool ok = false;
        const qint64 n = numbers.value(1).toLongLong(&ok);
        if (ok && n > 0)
            result.rowsPerValue = result.rowsPerValue < 0 ? n : qMin(result.rowsPerValue, n);
        const QString name = q.value(0).toString();
        if (q.value(2).toInt() == 1 && plainName.match(name).hasMatch())
            result.soleIndex = name;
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
        qint64 fewest = std::numeric_limits<qint64>::max();
        const Condition* leading = nullptr; // the condition whose index selects fewest
        QHash<const Condition*, ColumnIndexes> indexes;
        for (const Condition& c : query.conditions) {
            if (c.op != Condition::Equal)
                continue;
            const ColumnIndexes& ci = *indexes.insert(&c, columnIndexes(db, table, c.column));
            if (ci.rowsPerValue > 0 && ci.rowsPerValue < fewest) {
                fewest = ci.rowsPerValue;
                leading = &c;
            }
        }
        if (!leading)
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
        QMap<QString, QString> through;
        for (const Condition& c : query.conditions) {
            if (&c == leading || searches.contains(&c))
                continue;
            const QString index = indexes.value(&c).soleIndex;
            if (c.op != Condition::Equal || c.value.isNull() || index.isEmpty() ||
                c.column.compare(leading->column, Qt::CaseInsensitive) == 0)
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

void optimizeBeforeClose(const Database& db) {
    if (db.engine() == Engine::PostgreSQL)
        return; // autovacuum keeps the server's statistics current
    try {
        db.exec(QStringLiteral("PRAGMA optimize"));
    } catch (const DbError&) {
    }
}

} // namespace store::statistics
