/*
 * Turns a RecordQuery (conditions and sort keys) into SQL for one table: a WHERE text with its
 * bound values in placeholder order, and an ORDER BY that ends with the table key. SELECT and
 * count statements are assembled from those parts. Every column name is checked against the table
 * and written in the table's own spelling. Text searches may go through the name index; otherwise
 * they use LIKE with escaped wildcards. keptCountFor picks the smallest countedBy entry that
 * covers the conditions, and keysetPieces splits "the rows after a known row" into pieces, each
 * read in one simple order.
 */
#include "store/RecordQuery.h"

#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/NameIndex.h"
#include "store/Tables.h"

#include <QStringList>
#include <algorithm>

namespace store {

namespace {

// The key or a column is matched in any letter case and returned as the table spells it. An
// unknown name throws DbError, so every column that reaches the SQL is one the table has.
QString checkedColumn(const Table& table, const QString& column) {
    if (column.compare(table.key, Qt::CaseInsensitive) == 0)
        return table.key;
    const int i = table.indexOf(column);
    if (i < 0)
        throw DbError(QStringLiteral("数据表 %1 中没有字段 %2").arg(table.name, column));
    return table.columns[i].name;
}

// The smallest text greater than every text that begins with prefix, or an
// empty text when there is none (the prefix ends in the highest code unit).
QString prefixUpperBound(const QString& prefix) {
    QString upper = prefix;
    while (!upper.isEmpty()) {
        const char16_t last = upper.back().unicode();
        if (last != 0xFFFF && !QChar::isHighSurrogate(last)) {
            upper.back() = QChar(char16_t(last + 1));
            return upper;
        }
        upper.chop(1);
    }
    return upper;
}

// A text contained in a column, tested on the column's value itself.
QString plainCondition(Engine engine, const QString& col, const Condition& c,
                       QVariantList& params) {
    // Contains hands the raw value to the dialect's own test. LikeContains escapes backslashes
    // first, so the escapes added for % and _ are not doubled. For example, "5%" is bound as
    // "%5\%%".
    if (c.op == Condition::Contains) {
        params << c.value;
        return dialect::containsTest(engine, col);
    }
    QString pattern = c.value.toString();
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    params << QLatin1Char('%') + pattern + QLatin1Char('%');
    return dialect::likeTest(engine, col);
}

QString condition(Engine engine, const Table& table, const Condition& c, QVariantList& params,
                  const QueryPlan& plan) {
    // The alternatives append their values in the order of their placeholders. An empty AnyOf
    // becomes the dialect's no-row test rather than an empty "()".
    if (c.op == Condition::AnyOf) {
        QStringList parts;
        for (const Condition& a : c.alternatives)
            parts << condition(engine, table, a, params, plan);
        return parts.isEmpty()
                   ? dialect::noRow(engine)
                   : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    const QString col = checkedColumn(table, c.column);
    // An exact index lookup decides alone. Otherwise the index narrows the rows and the plain test
    // confirms them. The index values go into params first, matching the order of the
    // placeholders.
    if (c.op == Condition::Contains || c.op == Condition::LikeContains) {
        QVariantList indexParams;
        const nameindex::Lookup index =
            nameindex::lookup(table, c, indexParams, plan.nameIndexLeads);
        if (!index.sql.isEmpty()) {
            params << indexParams;
            if (index.exact)
                return index.sql;
            return QLatin1Char('(') + index.sql + QStringLiteral(" AND ") +
                   plainCondition(engine, col, c, params) + QLatin1Char(')');
        }
    }
    switch (c.op) {
    case Condition::Equal:
        // The value is bound whichever form is returned. Indexed columns are looked up by their
        // lower-case name.
        params << c.value;
        if (const auto index = plan.equalThroughIndex.constFind(col.toLower());
            index != plan.equalThroughIndex.cend())
            return dialect::equalThroughIndex(engine, table.name, table.key, *index, col);
        return col + QStringLiteral(" = ?");
    case Condition::NotEqual:
        params << c.value;
        return dialect::differsTest(engine, col);
    case Condition::Contains:
    case Condition::LikeContains:
        return plainCondition(engine, col, c, params);
    case Condition::MonthDayBetween: {
        // Exactly two ends are required; anything else throws before a value is bound.
        const QStringList ends = c.value.toStringList();
        if (ends.size() != 2)
            throw DbError(QStringLiteral("月日范围需要两个端点"));
        params << ends[0] << ends[1];
        // The same expression as the month-day index (store/Schema.cpp), so that
        // the index serves it.
        return dialect::lastCharacters(engine, col, 5) + QStringLiteral(" BETWEEN ? AND ?");
    }
    case Condition::StartsWith: {
        const QString prefix = c.value.toString();
        // A prefix becomes a range that an index on the column can serve: "ab" gives col >= 'ab'
        // AND col < 'ac'. With no upper bound, only the lower one is kept.
        const QString upper = prefixUpperBound(prefix);
        params << prefix;
        if (upper.isEmpty())
            return col + QStringLiteral(" >= ?");
        params << upper;
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(col);
    }
    case Condition::Less:
        params << c.value;
        return col + QStringLiteral(" < ?");
    case Condition::LessOrEqual:
        params << c.value;
        return col + QStringLiteral(" <= ?");
    case Condition::Greater:
        params << c.value;
        return col + QStringLiteral(" > ?");
    case Condition::GreaterOrEqual:
        params << c.value;
        return col + QStringLiteral(" >= ?");
    // Binds no value.
    case Condition::IsNull:
        return col + QStringLiteral(" IS NULL");
    case Condition::AnyOf:
        break;
    }
    return {};
}

// Adds the columns a condition tests to columns; false when one of its tests is not
// on the column's value alone (a text search may go through the name index; the
// row key is no column).
bool testsValues(const Table& table, const Condition& c, QStringList& columns) {
    // Every alternative must test plain values. On failure, columns may be left partly filled, but
    // the caller then returns -1.
    if (c.op == Condition::AnyOf)
        return std::all_of(c.alternatives.cbegin(), c.alternatives.cend(),
                           [&](const Condition& a) { return testsValues(table, a, columns); });
    const int i = table.indexOf(c.column);
    // The row key is not among the table's columns, so a test on it also fails here.
    if (c.op == Condition::Contains || c.op == Condition::LikeContains || i < 0)
        return false;
    columns << table.columns[i].name;
    return true;
}

} // namespace

BuiltQuery buildQuery(const Table& table, const RecordQuery& query, Engine engine,
                      const QueryPlan& plan) {
    BuiltQuery b;
    QStringList parts;
    // Conditions are joined by AND in query order, so b.params follows the placeholders.
    for (const Condition& c : query.conditions)
        parts << condition(engine, table, c, b.params, plan);
    b.where = parts.join(QStringLiteral(" AND "));
    QStringList order;
    for (const SortKey& k : query.order)
        order << dialect::orderTerm(engine, checkedColumn(table, k.column), k.descending);
    // The key is appended unless the order is left free and no sort key is given. Rows with equal
    // sort values then keep one order between reads, which LIMIT and OFFSET depend on.
    if (!(query.anyOrder && order.isEmpty()))
        order << table.key;
    b.orderBy = order.join(QStringLiteral(", "));
    return b;
}

QString BuiltQuery::select(const Table& table, const QStringList& columns) const {
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return orderBy.isEmpty() ? sql : sql + QStringLiteral(" ORDER BY ") + orderBy;
}

int keptCountFor(const Table& table, const QList<Condition>& conditions) {
    QStringList columns;
    for (const Condition& c : conditions)
        if (!testsValues(table, c, columns))
            return -1;
    // The entry with the fewest columns wins, and ties keep the earlier one. With conditions on
    // dept, the entries [dept, sex] and [dept] give [dept]. No conditions leave columns empty, so
    // every entry covers them. First-character entries are never chosen here.
    int best = -1;
    for (int i = 0; i < table.countedBy.size(); ++i) {
        const Table::CountedBy& by = table.countedBy[i];
        const bool covers = std::all_of(columns.cbegin(), columns.cend(), [&](const QString& c) {
            return by.columns.contains(c, Qt::CaseInsensitive);
        });
        if (!by.firstCharacter && covers &&
            (best < 0 || by.columns.size() < table.countedBy[best].columns.size()))
            best = i;
    }
    return best;
}

// Counting needs no ORDER BY, so only the WHERE part is used.
QString BuiltQuery::count(const Table& table) const {
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table.name;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

} // namespace store

namespace store {

// Walking needs a fixed order of at most one column plus the key.
bool hasKeysetPieces(const RecordQuery& query) {
    return !query.anyOrder && query.order.size() <= 1;
}

QList<BuiltQuery> keysetPieces(const Table& table, const RecordQuery& query, Engine engine,
                               const QueryPlan& plan, const QVariant& value, qint64 key,
                               bool forward) {
    const BuiltQuery base = buildQuery(table, query, engine, plan);
    const QString k = table.key;
    const QString keyOrder = forward ? k : k + QStringLiteral(" DESC");
    const QString beyondKey = k + (forward ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
    auto piece = [&](const QString& test, const QVariantList& values, const QString& order) {
        BuiltQuery b;
        b.where = base.where.isEmpty() ? test : QStringLiteral("(%1) AND %2").arg(base.where, test);
        b.params = base.params + values;
        b.orderBy = order;
        return b;
    };
    // Without sort keys, the rest of the list is simply the keys beyond key.
    if (query.order.isEmpty())
        return {piece(beyondKey, {key}, keyOrder)};
    const QString c = checkedColumn(table, query.order[0].column);
    // Walking toward larger values of the column (NULL is the smallest).
    const bool up = forward != query.order[0].descending;
    // Spelled as the list's own order (NULLs placed as SQLite places them), so that
    // the server sees the order of its index even though the piece holds no NULL.
    const QString valueOrder = dialect::orderTerm(engine, c, !up) + QStringLiteral(", ") + keyOrder;
    QList<BuiltQuery> pieces;
    // NULL is the smallest value. From a NULL row, first come the NULLs beyond its key; walking
    // up, every non-NULL row follows. Walking down, only those NULLs remain.
    if (value.isNull()) {
        pieces << piece(c + QStringLiteral(" IS NULL AND ") + beyondKey, {key}, keyOrder);
        if (up)
            pieces << piece(c + QStringLiteral(" IS NOT NULL"), {}, valueOrder);
        return pieces;
    }
    // Read one after another, the pieces give the rest of the list: the same value beyond the key,
    // then the values past it, and, walking down, the NULLs last.
    pieces << piece(c + QStringLiteral(" = ? AND ") + beyondKey, {value, key}, keyOrder);
    pieces << piece(c + (up ? QStringLiteral(" > ?") : QStringLiteral(" < ?")), {value},
                    valueOrder);
    if (!up)
        pieces << piece(c + QStringLiteral(" IS NULL"), {}, keyOrder);
    return pieces;
}

} // namespace store
