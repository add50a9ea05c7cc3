#pragma once

#include "store/Connection.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace store {

struct Table;

// Which rows of a table a list shows and in what order, as values: no window
// ever hands SQL text to the store. Conditions are joined by AND; a condition
// with alternatives holds when any of them holds.
struct Condition {
    enum Op {
        Equal,    // column = value
        NotEqual, // column IS NOT value (a NULL column differs from any text)
        Contains, // value occurs in column, taken literally
        // value occurs in column with the engine's LIKE rules for letters (ASCII
        // letters match in either case); "%", "_" and "\" in value are literal
        LikeContains,
        StartsWith,  // column begins with value (served by an index as a range)
        Less,        // column < value
        LessOrEqual, // column <= value
        Greater,     // column > value
        GreaterOrEqual,
        IsNull, // value unused
        // The month and day of a yyyy-mm-dd text (its last five characters,
        // "mm-dd") lies between the two texts of value (a QStringList), both
        // ends included.
        MonthDayBetween,
        AnyOf, // any of alternatives holds; column and value unused
    };
    QString column;
    Op op = Equal;
    QVariant value;
    QList<Condition> alternatives;

    static Condition anyOf(QList<Condition> alternatives) {
        return {QString(), AnyOf, QVariant(), std::move(alternatives)};
    }
};

struct SortKey {
    QString column;
    bool descending = false;
};

struct RecordQuery {
    QList<Condition> conditions;
    // Ties, and a query without order, keep table order.
    QList<SortKey> order;
    // For a caller that sorts the rows itself: with no order given, the rows come
    // in whatever order the engine finds them fastest (no sort by table order).
    bool anyOrder = false;

    static RecordQuery all() { return {}; }
    RecordQuery& where(const QString& column, Condition::Op op, const QVariant& value = {}) {
        conditions << Condition{column, op, value, {}};
        return *this;
    }
};

// The SQL pieces of a query on a table, with the values to bind in order.
// Column names are checked against the table's description; an unknown one
// throws DbError, so nothing but described names ever reaches the statement.
struct BuiltQuery {
    QString where;   // without "WHERE"; empty for every row
    QString orderBy; // without "ORDER BY"; ends with the table-order tie-break (empty
                     // only for a query in any order)
    QVariantList params;

    // "SELECT <columns> FROM <table> [WHERE …] ORDER BY …"
    QString select(const Table& table, const QStringList& columns) const;
    // "SELECT count(*) FROM <table> [WHERE …]"
    QString count(const Table& table) const;
};

// How a query's statement is steered, decided from the database's statistics
// (store/PlannerStatistics.h). A search for a part of the name selects its
// candidates through the name index; by default those candidates lead (the
// engine reads each of them and tests the other conditions). When another
// condition's index selects far fewer rows than the name has matches, the name
// matches are only looked up for the rows that index selects instead.
//
// When another index leads and nothing but its conditions, exact name searches and
// conditions "column = value" remain, each of those is tested through an index of
// that column alone (its entries are a value and a key: one look-up by both), so
// that no row the leading index selects is read from the table (equalThroughIndex:
// lower-case column name -> index name).
struct QueryPlan {
    bool nameIndexLeads = true;
    QMap<QString, QString> equalThroughIndex;
};

// The statement pieces as the engine spells them (store/Dialect.h).
BuiltQuery buildQuery(const Table& table, const RecordQuery& query, Engine engine = Engine::SQLite,
                      const QueryPlan& plan = {});

// Which of the counts a server keeps of the table by value (Table::countedBy) counts
// the rows where the conditions hold exactly: one whose columns are all the
// conditions test, each on the value alone (no text search, no row key); of those
// the one of the fewest columns (the fewest values to add up). -1 for none.
int keptCountFor(const Table& table, const QList<Condition>& conditions);

// True when keysetPieces() serves the query: table order or one sort key.
bool hasKeysetPieces(const RecordQuery& query);

// The rows of a query that come after (forward) or before (backward) one of its
// rows in the query's order, as consecutive pieces in walking order (backward:
// each piece ordered the other way). The row is given by its key and, for a
// sorted query, its value of the sort column (null for NULL). Each piece is one
// range of an index (ties of the row's value after or before its key, then the
// values beyond it, then NULLs where they follow), so that a walk from a known
// row starts at that row rather than at the first row of the list.
QList<BuiltQuery> keysetPieces(const Table& table, const RecordQuery& query, Engine engine,
                               const QueryPlan& plan, const QVariant& value, qint64 key,
                               bool forward);

} // namespace store
