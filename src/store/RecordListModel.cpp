#include "store/RecordListModel.h"

#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/KeyGaps.h"
#include "store/NameIndex.h"
#include "store/PlannerStatistics.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace store {

namespace {

void throwIfFailed(const QSqlQuery& q) {
    if (q.lastError().isValid())
        throw DbError(Database::errorText(q.lastError()));
}

// True when a condition is one no index can serve (a text contained anywhere).
bool needsFullScan(const QList<Condition>& conditions) {
    for (const Condition& c : conditions)
        if (c.op == Condition::Contains || c.op == Condition::LikeContains ||
            needsFullScan(c.alternatives))
            return true;
    return false;
}

// The keys of a query's rows in the opposite order, the table-order tie-break
// included (the key descending alone: a tie-break after it would cost a sort).
QString reversedKeys(const Table& table, const RecordQuery& query, Engine engine,
                     const QueryPlan& plan) {
    RecordQuery r = query;
    for (SortKey& k : r.order)
        k.descending = !k.descending;
    BuiltQuery b = buildQuery(table, r, engine, plan);
    b.orderBy += QStringLiteral(" DESC");
    return b.select(table, {table.key});
}

// The keys of the rows where a condition holds, in table order: the condition
// picks its own index, and the keys it finds are gathered and then sorted, so
// that neither a walk in table order nor a second look-up of each row is needed.
QString keysSortedApart(const Table& table, const QString& where) {
    return QStringLiteral("WITH matched AS MATERIALIZED (SELECT %3 AS k FROM %1 WHERE %2) "
                          "SELECT k FROM matched ORDER BY k")
        .arg(table.name, where, table.key);
}

// The smallest text above every text that begins with the one character c (empty
// text: above the empty text alone), or an empty text when none is.
QString aboveCharacter(const QString& c) {
    if (c.isEmpty())
        return QString(QChar(1));
    char32_t next = c.toUcs4().value(0) + 1;
    if (next == 0xD800) // no text holds a surrogate code point
        next = 0xE000;
    return next > 0x10FFFF ? QString() : QString::fromUcs4(&next, 1);
}

} // namespace

RecordListModel::RecordListModel(Database& db, const Table& table, QList<Column> shown,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table),
      m_shown(shown.isEmpty() ? table.listedColumns() : std::move(shown)),
      m_learnTimer(new QTimer(this)) {
    for (Column& c : m_shown)
        c.name = m_table.column(c.name).name;
    m_learnTimer->setSingleShot(true);
    connect(m_learnTimer, &QTimer::timeout, this, &RecordListModel::learnPositions);
}

RecordListModel::~RecordListModel() = default;

void RecordListModel::open(const RecordQuery& query) {
    const QueryPlan plan = statistics::planFor(m_db, m_table, query);
    const BuiltQuery built = buildQuery(m_table, query, m_db.engine(), plan);
    // A search for a part of a name the name index answers alone: the keys come
    // from the index in table order, without reading a row of the table.
    QVariantList indexParams;
    const QString indexKeys = nameindex::keysInTableOrder(m_table, query, indexParams);
    QHash<int, QVector<qint64>> firstChunks;
    qsizetype count = 0;
    if (query.order.isEmpty() && needsFullScan(query.conditions)) {
        // No index serves the condition: rather than a count pass and then a walk
        // of the whole table in table order, one pass over the narrowest index
        // collects the matching keys, and their number is the count.
        QSqlQuery& q = indexKeys.isEmpty()
                           ? run(keysSortedApart(m_table, built.where), built.params)
                           : run(indexKeys, indexParams);
        while (q.next()) {
            const int chunkIndex = int(count / ChunkSize);
            if (chunkIndex < MaxCachedChunks)
                firstChunks[chunkIndex].append(q.value(0).toLongLong());
            ++count;
        }
        throwIfFailed(q);
        q.finish();
    } else {
        bool counted = false;
        if (m_db.engine() == Engine::PostgreSQL && !query.anyOrder && indexKeys.isEmpty() &&
            !(query.order.isEmpty() && built.where.isEmpty())) {
            // On a server every statement is a round trip: the first chunk's keys come
            // first (the first screen needs them anyway), and a list that fits in
            // them needs no count. The same statement reads the later chunks. (Every
            // row in table order needs no keys: see denseFrom.)
            QSqlQuery& q =
                run(built.select(m_table, {m_table.key}) + QStringLiteral(" LIMIT ? OFFSET ?"),
                    built.params + QVariantList{ChunkSize + 1, 0});
            QVector<qint64> keys;
            while (q.next())
                keys.append(q.value(0).toLongLong());
            throwIfFailed(q);
            q.finish();
            counted = keys.size() <= ChunkSize;
            if (counted)
                count = keys.size();
            else
                keys.removeLast();
            firstChunks.insert(0, keys);
        }
        if (!counted) {
            // Every row of a table whose counts the server keeps, or the rows of values
            // it counts: the kept numbers, rather than a walk over the entries of an
            // index. Counted only where none belongs to the table (a restore of an
            // earlier backup): a statement of its own, so that the kept count's
            // statement is planned without the table's indexes to weigh.
            const QString kept =
                built.where.isEmpty()
                    ? dialect::keptCount(m_db.engine(), m_table)
                    : dialect::keptCountWhere(m_db.engine(), m_table,
                                              keptCountFor(m_table, query.conditions), built.where);
            if (!kept.isEmpty()) {
                QSqlQuery& q = run(QStringLiteral("SELECT ") + kept,
                                   built.where.isEmpty() ? QVariantList() : built.params);
                counted = nextRow(q) && !q.isNull(0);
                if (counted)
                    count = q.value(0).toLongLong();
                q.finish();
            }
        }
        if (!counted) {
            QSqlQuery& q = run(built.count(m_table), built.params);
            if (nextRow(q))
                count = q.value(0).toLongLong();
            q.finish();
        }
    }

    // Few matching rows in table order: let the condition pick its index and sort
    // the keys, rather than walk the rows in table order to spare that sort.
    const bool fewInTableOrder =
        query.order.isEmpty() && !built.where.isEmpty() && count <= FewRows;
    const QString keys = (!indexKeys.isEmpty() ? indexKeys
                          : fewInTableOrder    ? keysSortedApart(m_table, built.where)
                                               : built.select(m_table, {m_table.key})) +
                         QStringLiteral(" LIMIT ? OFFSET ?");
    m_db.cached(keys);
    // Far chunks are read without walking the rows before them (see chunk()).
    KeysByPosition byPosition;
    if (indexKeys.isEmpty() && !fewInTableOrder) {
        byPosition.reverse =
            reversedKeys(m_table, query, m_db.engine(), plan) + QStringLiteral(" LIMIT ? OFFSET ?");
        m_db.cached(byPosition.reverse);
        byPosition.keyset = hasKeysetPieces(query);
        // A list in table order of every row, or of the rows that differ from a value
        // on a column an index begins with (the working employees): their far rows
        // follow from the table's first and last key.
        const bool everyRow = query.order.isEmpty() && built.where.isEmpty();
        const bool ranked = query.order.isEmpty() && query.conditions.size() == 1 &&
                            query.conditions[0].op == Condition::NotEqual &&
                            !query.conditions[0].value.isNull() &&
                            schema::indexLeadsWith(m_table.name, query.conditions[0].column);
        if ((everyRow || ranked) && count > 0) {
            // (Two subqueries: min and max together would read the whole table.)
            QSqlQuery& ends =
                run(QStringLiteral("SELECT (SELECT min(%2) FROM %1), (SELECT max(%2) FROM %1)")
                        .arg(m_table.name, m_table.key),
                    {});
            const bool read = nextRow(ends);
            if (read) {
                byPosition.firstKey = ends.value(0).toLongLong();
                byPosition.lastKey = ends.value(1).toLongLong();
            }
            ends.finish();
            if (read && &m_table == &tables::employee())
                byPosition.gapCount = keygaps::countBetween(m_db);
            if (read && ranked) {
                byPosition.rankColumn = m_table.column(query.conditions[0].column).name;
                byPosition.rankExcluded = query.conditions[0].value;
            }
            const qint64 low = byPosition.firstKey, high = byPosition.lastKey;
            if (read && everyRow && high - low + 1 == count) {
                // No key missing between the first and the last: the key of a
                // position is the first key plus the position.
                byPosition.denseFrom = low;
            } else if (read && everyRow && !byPosition.gapCount.isEmpty()) {
                // Keys missing, each of them known: the key of a position follows from
                // the missing keys before it (keysThroughGaps()).
                QSqlQuery& gaps = run(byPosition.gapCount, {low, high});
                if (nextRow(gaps) && high - low + 1 - gaps.value(0).toLongLong() == count)
                    byPosition.gapsKnown = true;
                gaps.finish();
            }
        }
    }
    if (m_cellQuery.lastQuery().isEmpty()) {
        // The same for every opening: prepared once for the life of the list.
        QStringList columns{m_table.key};
        for (const Column& c : m_shown)
            columns << c.name;
        // The change counter goes with the cells, so that an edit in place is checked
        // against the row the user saw.
        if (!m_table.version.isEmpty())
            columns << m_table.version;
        QStringList marks;
        for (int i = 0; i < PageSize; ++i)
            marks << QStringLiteral("?");
        m_cellQuery = m_db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %4 IN (%3)")
                                       .arg(columns.join(QStringLiteral(", ")), m_table.name,
                                            marks.join(QLatin1Char(',')), m_table.key));
    }

    beginResetModel();
    m_query = query;
    m_plan = plan;
    m_open = true;
    m_count = count;
    m_keySql = keys;
    m_keyParams = indexKeys.isEmpty() ? built.params : indexParams;
    m_keysByPosition = std::move(byPosition);
    m_firstCharacters = FirstCharacters();
    m_chunks = std::move(firstChunks);
    m_chunkOrder = m_chunks.keys();
    std::sort(m_chunkOrder.begin(), m_chunkOrder.end());
    m_pages.clear();
    m_pageOrder.clear();
    m_failed = false;
    m_known.clear();
    m_learnedTo = -1;
    m_learnStep = 4 * ChunkSize;
    endResetModel();
    if (!positionsKnown())
        m_learnTimer->start(0);
}

void RecordListModel::close() {
    beginResetModel();
    m_open = false;
    m_count = 0;
    // Every statement of the list goes, so that the connection can close and the next
    // opening prepares them again on it.
    m_keySql.clear();
    m_keysByPosition = KeysByPosition();
    m_firstCharacters = FirstCharacters();
    m_cellQuery = QSqlQuery();
    m_known.clear();
    m_learnTimer->stop();
    m_chunks.clear();
    m_chunkOrder.clear();
    m_pages.clear();
    m_pageOrder.clear();
    endResetModel();
}

void RecordListModel::sort(const QList<SortKey>& order) {
    RecordQuery q = m_query;
    q.order = order;
    open(q);
}

void RecordListModel::dropCachedRows() {
    m_pages.clear();
    m_pageOrder.clear();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RecordListModel::columnIndex(const QString& name) const {
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_shown[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RecordListModel::readFailed(const QString& text) const {
    // Reported after the paint or call that met it, once per opening: a damaged
    // file must not pass for a shorter list, nor flood the operator with boxes.
    if (m_failed)
        return;
    m_failed = true;
    QTimer::singleShot(0, const_cast<RecordListModel*>(this),
                       [text] { Prompts::current().error(text); });
}

bool RecordListModel::positionsKnown() const {
    return !m_open || !m_keysByPosition.keyset || m_keysByPosition.denseFrom >= 0 ||
           m_keysByPosition.gapsKnown || m_count <= 4 * ChunkSize || m_learnedTo >= m_count - 1;
}

QSqlQuery& RecordListModel::run(const QString& sql, const QVariantList& params) const {
    QSqlQuery& q = m_db.cached(sql);
    int i = 0;
    for (const QVariant& p : params)
        q.bindValue(i++, p);
    if (!q.exec())
        throw DbError(Database::errorText(q.lastError()));
    return q;
}

bool RecordListModel::walk(qint64 key, bool forward, qint64 skip, qint64 need,
                           QVector<qint64>& keys) const {
    QVariant value;
    if (!m_query.order.isEmpty()) {
        QSqlQuery& v =
            run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(m_table.column(m_query.order[0].column).name, m_table.name, m_table.key),
                {key});
        const bool there = nextRow(v);
        if (there)
            value = v.value(0);
        v.finish();
        if (!there)
            return false;
    }
    const qsizetype wanted = keys.size() + need;
    for (const BuiltQuery& piece :
         keysetPieces(m_table, m_query, m_db.engine(), m_plan, value, key, forward)) {
        QSqlQuery& q =
            run(piece.select(m_table, {m_table.key}) + QStringLiteral(" LIMIT ? OFFSET ?"),
                piece.params + QVariantList{wanted - keys.size(), skip});
        const qsizetype before = keys.size();
        while (nextRow(q))
            keys.append(q.value(0).toLongLong());
        q.finish();
        if (keys.size() == wanted)
            break;
        if (keys.size() > before || skip == 0) {
            skip = 0;
            continue;
        }
        // The piece ends before the row sought: step over all of its rows.
        QSqlQuery& n = run(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 "
                                          "LIMIT ?) AS piece")
                               .arg(m_table.name, piece.where),
                           piece.params + QVariantList{skip});
        if (nextRow(n))
            skip -= n.value(0).toLongLong();
        n.finish();
    }
    return true;
}

qint64 RecordListModel::rowsBetween(qint64 from, qint64 to) const {
    const KeysByPosition& by = m_keysByPosition;
    const QString range = QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(m_table.key);
    QStringList counts{QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 IS NULL%3)")
                           .arg(m_table.name, by.rankColumn, range)};
    QVariantList params{from, to};
    for (const QVariant& value : by.rankValues) {
        counts << QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 = ?%3)")
                      .arg(m_table.name, by.rankColumn, range);
        params << value << from << to;
    }
    QSqlQuery& q = run(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), params);
    const qint64 n = nextRow(q) ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

qint64 RecordListModel::excludedBetween(qint64 from, qint64 to) const {
    if (from >= to)
        return 0;
    const KeysByPosition& by = m_keysByPosition;
    QSqlQuery& q = run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND %3 >= ? AND %3 < ?")
                           .arg(m_table.name, by.rankColumn, m_table.key),
                       {by.rankExcluded, from, to});
    const qint64 n = nextRow(q) ? q.value(0).toLongLong() : 0;
    q.finish();
    return n + gapsBetween(from, to);
}

qint64 RecordListModel::gapsBetween(qint64 from, qint64 to) const {
    const QString& sql = m_keysByPosition.gapCount;
    if (from >= to || sql.isEmpty())
        return 0;
    QSqlQuery& q = run(sql, {from, to});
    const qint64 n = nextRow(q) ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

bool RecordListModel::keysThroughGaps(qint64 first, qint64 size, QVector<qint64>& keys) const {
    // The row at position `first` is the smallest key k with k = firstKey + first
    // + the missing keys in [firstKey, k]. Starting from firstKey + first, each
    // round adds the missing keys the last step crossed; the key never passes that
    // row, and stays once a step crosses none.
    const KeysByPosition& by = m_keysByPosition;
    qint64 counted = by.firstKey; // the missing keys below this one are in `missing`
    qint64 missing = 0;
    for (int round = 0; round < 64; ++round) {
        const qint64 key = by.firstKey + first + missing;
        const qint64 crossed = gapsBetween(counted, key + 1);
        if (crossed == 0)
            return walk(key - 1, true, 0, size, keys);
        missing += crossed;
        counted = key + 1;
    }
    return false; // long scattered runs of missing keys: the other ways serve
}

bool RecordListModel::excludedBeside(qint64 split, qint64& before, qint64& after) const {
    const KeysByPosition& by = m_keysByPosition;
    const QString side = QStringLiteral("(SELECT count(*) FROM %1 WHERE %2 = ? AND %3 %4 ?)");
    const QString below = side.arg(m_table.name, by.rankColumn, m_table.key, QStringLiteral("<"));
    const QString above = side.arg(m_table.name, by.rankColumn, m_table.key, QStringLiteral(">="));
    // Where the server keeps a count of the excluded rows, only the nearer side is
    // counted, the other follows.
    const Condition excluded{by.rankColumn, Condition::Equal, by.rankExcluded, {}};
    const BuiltQuery b = buildQuery(m_table, RecordQuery{{excluded}, {}, false}, m_db.engine());
    if (const QString kept = dialect::keptCountWhere(m_db.engine(), m_table,
                                                     keptCountFor(m_table, {excluded}), b.where);
        !kept.isEmpty()) {
        const bool nearerBelow = split - by.firstKey <= by.lastKey + 1 - split;
        QSqlQuery& e = run(QStringLiteral("SELECT %1, %2").arg(kept, nearerBelow ? below : above),
                           b.params + QVariantList{by.rankExcluded, split});
        const bool read = nextRow(e) && !e.isNull(0);
        if (read) {
            (nearerBelow ? before : after) = e.value(1).toLongLong();
            (nearerBelow ? after : before) = e.value(0).toLongLong() - e.value(1).toLongLong();
        }
        e.finish();
        if (read)
            return true;
        // No count kept for the table as it is now (a restore of an earlier backup).
    }
    QSqlQuery& e = run(QStringLiteral("SELECT %1, %2").arg(below, above),
                       {by.rankExcluded, split, by.rankExcluded, split});
    const bool read = nextRow(e);
    before = read ? e.value(0).toLongLong() : 0;
    after = read ? e.value(1).toLongLong() : 0;
    e.finish();
    return read;
}

bool RecordListModel::keysByDenseRank(qint64 first, qint64 size, QVector<qint64>& keys, qint64 key,
                                      qint64 at) const {
    // Every key from firstKey to lastKey is a row or a known missing key, so the
    // list's rows before a key k are the keys before it less the excluded rows and
    // missing keys before it (excludedBetween() counts both). From a key with `at`
    // rows of the list before it, the rows before key + d are at + d less those in
    // [key, key + d): never more than at + d. So stepping the key by the rows still
    // missing never passes the row sought, and each step leaves only the excluded
    // rows and missing keys it stepped over (some tenth of the step) still missing.
    // A row read before (m_known) may lie nearer than the given start.
    if (const auto before = m_known.upperBound(first);
        before != m_known.cbegin() && std::prev(before).key() > at) {
        key = std::prev(before).value();
        at = std::prev(before).key();
    }
    constexpr qint64 CloseEnough = 64; // rows a walk steps over rather than count them
    for (int step = 0; step < 8 && first - at > CloseEnough; ++step) {
        const qint64 next = key + (first - at);
        at += next - key - excludedBetween(key, next);
        key = next;
    }
    // The row at position `at` is the first of the list from key on.
    return walk(key - 1, true, first - at, size, keys);
}

bool RecordListModel::keysByRank(qint64 first, qint64 size, QVector<qint64>& keys) const {
    KeysByPosition& by = m_keysByPosition;
    if (!by.rankValuesRead) {
        // Whether every key between the table's ends is a row or a known missing key:
        // the excluded rows, the list's and the missing keys make up the range. The
        // excluded rows are counted on either side of the key the first step of
        // keysByDenseRank() would reach, so that step costs nothing more.
        const qint64 split = qBound(by.firstKey, by.firstKey + first, by.lastKey + 1);
        qint64 before = 0, after = 0;
        const bool read = excludedBeside(split, before, after);
        by.rankDense =
            read && by.lastKey - by.firstKey + 1 ==
                        m_count + before + after + gapsBetween(by.firstKey, by.lastKey + 1);
        if (by.rankDense) {
            by.rankValuesRead = true;
            return keysByDenseRank(first, size, keys, split,
                                   split - by.firstKey - before - gapsBetween(by.firstKey, split));
        }
    }
    if (by.rankDense)
        return keysByDenseRank(first, size, keys, by.firstKey, 0);
    if (!by.rankValuesRead) {
        // The column's values from its index, one seek each.
        constexpr int MostValues = 32;
        QSqlQuery& q = run(QStringLiteral("WITH RECURSIVE v(x) AS (SELECT min(%2) FROM %1 "
                                          "UNION ALL SELECT (SELECT min(%2) FROM %1 WHERE %2 > "
                                          "v.x) FROM v WHERE v.x IS NOT NULL) "
                                          "SELECT x FROM v WHERE x IS NOT NULL LIMIT %3")
                               .arg(m_table.name, by.rankColumn)
                               .arg(MostValues + 1),
                           {});
        QVariantList values;
        while (nextRow(q))
            if (q.value(0).toString() != by.rankExcluded.toString())
                values << q.value(0);
        throwIfFailed(q);
        q.finish();
        by.rankValuesRead = true;
        if (values.size() >= MostValues) {
            by.rankColumn.clear();
            return false;
        }
        by.rankValues = values;
    }
    // Bounds around the chunk: the rows with a key below `key` are the positions
    // before `at`. The table's ends and the known rows nearest the chunk give the
    // first two; each round counts the rows of the nearer side of a key guessed
    // between them and keeps the bound on the chunk's side.
    struct Bound {
        qint64 key;
        qint64 at;
    };
    Bound low{by.firstKey, 0}, high{by.lastKey + 1, m_count};
    if (const auto after = m_known.upperBound(first); after != m_known.cend())
        high = {after.value(), after.key()};
    if (const auto before = m_known.lowerBound(first); before != m_known.cbegin())
        low = {std::prev(before).value() + 1, std::prev(before).key() + 1};
    for (int round = 0; round < 4 && high.at - low.at > 2 * ChunkSize; ++round) {
        const qint64 guess = low.key + qint64(double(first - low.at) / double(high.at - low.at) *
                                              double(high.key - low.key));
        if (guess <= low.key || guess >= high.key)
            break;
        const qint64 at = guess - low.key <= high.key - guess
                              ? low.at + rowsBetween(low.key, guess)
                              : high.at - rowsBetween(guess, high.key);
        if (at <= first)
            low = {guess, at};
        else
            high = {guess, at};
    }
    // The rows from the low bound on: those with a key above low.key - 1.
    return walk(low.key - 1, true, first - low.at, size, keys);
}

bool RecordListModel::keysByFirstCharacter(qint64 first, qint64 size, qint64 skip,
                                           QVector<qint64>& keys) const {
    // The whole table sorted by a column the server counts by first character.
    if (!m_query.conditions.isEmpty() || m_query.order.size() != 1)
        return false;
    const bool descending = m_query.order[0].descending;
    int countedBy = -1;
    for (int i = 0; i < m_table.countedBy.size(); ++i)
        if (m_table.countedBy[i].firstCharacter &&
            m_table.countedBy[i].columns.first().compare(m_query.order[0].column,
                                                         Qt::CaseInsensitive) == 0)
            countedBy = i;
    const QString sql = dialect::firstCharactersQuery(m_db.engine(), m_table, countedBy);
    if (sql.isEmpty())
        return false;
    const QString column = m_table.countedBy[countedBy].columns.first();
    FirstCharacters& fc = m_firstCharacters;
    if (!fc.read) {
        // In the list's order: NULL first ascending, last descending.
        QSqlQuery& q = run(sql, {});
        qint64 total = 0;
        while (nextRow(q)) {
            fc.characters << (q.isNull(0) ? QVariant() : q.value(0));
            fc.rows << q.value(1).toLongLong();
            total += fc.rows.last();
        }
        throwIfFailed(q);
        q.finish();
        fc.read = true;
        if (descending) {
            const qsizetype nulls = !fc.characters.isEmpty() && fc.characters[0].isNull() ? 1 : 0;
            std::reverse(fc.characters.begin() + nulls, fc.characters.end());
            std::reverse(fc.rows.begin() + nulls, fc.rows.end());
            std::rotate(fc.characters.begin(), fc.characters.begin() + nulls, fc.characters.end());
            std::rotate(fc.rows.begin(), fc.rows.begin() + nulls, fc.rows.end());
        }
        // Counts that do not add up to the list (none kept, or rows changed since it
        // was counted) are not used.
        if (total != m_count) {
            fc.characters.clear();
            fc.rows.clear();
        }
    }
    // The character whose rows hold the position, and the rows of the list before them.
    qint64 at = 0;
    qsizetype i = 0;
    while (i < fc.rows.size() && at + fc.rows[i] <= first)
        at += fc.rows[i++];
    if (i == fc.rows.size() || first - at >= skip)
        return false;
    // The rows from that character's first on, in the list's order: the character
    // and those after it; descending, the rows with NULL after them.
    const QVariant c = fc.characters[i];
    QList<Condition> pieces;
    if (c.isNull()) {
        if (!descending)
            return false; // the start of the list: read from there
        pieces << Condition{column, Condition::IsNull, {}, {}};
    } else if (!descending) {
        pieces << Condition{column, Condition::GreaterOrEqual, c, {}};
    } else {
        const QString above = aboveCharacter(c.toString());
        pieces << (above.isEmpty() ? Condition{column, Condition::GreaterOrEqual, QString(""), {}}
                                   : Condition{column, Condition::Less, above, {}});
        if (fc.characters.last().isNull())
            pieces << Condition{column, Condition::IsNull, {}, {}};
    }
    qint64 offset = first - at;
    for (const Condition& piece : pieces) {
        RecordQuery q = m_query;
        q.conditions << piece;
        const BuiltQuery b = buildQuery(m_table, q, m_db.engine(), m_plan);
        QSqlQuery& rows =
            run(b.select(m_table, {m_table.key}) + QStringLiteral(" LIMIT ? OFFSET ?"),
                b.params + QVariantList{size - keys.size(), offset});
        while (nextRow(rows))
            keys.append(rows.value(0).toLongLong());
        throwIfFailed(rows);
        rows.finish();
        offset = 0;
        if (keys.size() == size)
            return true;
    }
    keys.clear(); // rows went meanwhile: read as without the counts
    return false;
}

QVector<qint64> RecordListModel::readKeys(qint64 first, qint64 size) const {
    KeysByPosition& by = m_keysByPosition;
    const qint64 last = first + size - 1;
    for (;;) {
        // Of the ways to the chunk, the one that steps over the fewest rows: from the
        // first row, from the last (the order reversed), or from the nearest known
        // row on either side.
        const QString* sql = &m_keySql;
        qint64 skip = first;
        bool backwards = false;
        if (!by.reverse.isEmpty() && m_count - 1 - last < skip) {
            sql = &by.reverse;
            skip = m_count - 1 - last;
            backwards = true;
        }
        const QMap<qint64, qint64>& known = m_known;
        auto mark = known.cend();
        if (by.keyset) {
            const auto after = known.upperBound(last);
            if (after != known.cend() && after.key() - last - 1 < skip) {
                mark = after;
                skip = after.key() - last - 1;
                backwards = true;
            }
            const auto before = known.lowerBound(first);
            if (before != known.cbegin() && first - std::prev(before).key() - 1 < skip) {
                mark = std::prev(before);
                skip = first - mark.key() - 1;
                backwards = false;
            }
        }
        QVector<qint64> keys;
        keys.reserve(size);
        if (skip > 2 * ChunkSize && keysByFirstCharacter(first, size, skip, keys))
            return keys;
        if (!by.rankColumn.isEmpty() && skip > 2 * ChunkSize && keysByRank(first, size, keys))
            return keys;
        keys.clear();
        if (mark != known.cend()) {
            if (!walk(mark.value(), !backwards, skip, size, keys)) {
                m_known.remove(mark.key()); // that row is gone; try another way
                continue;
            }
        } else {
            QSqlQuery* q = &run(*sql, m_keyParams + QVariantList{size, skip});
            while (q->next())
                keys.append(q->value(0).toLongLong());
            throwIfFailed(*q);
            q->finish();
        }
        if (backwards)
            std::reverse(keys.begin(), keys.end());
        return keys;
    }
}

const QVector<qint64>& RecordListModel::chunk(int chunkIndex) const {
    auto it = m_chunks.find(chunkIndex);
    if (it != m_chunks.end())
        return *it;
    const qint64 first = qint64(chunkIndex) * ChunkSize;
    const qint64 size = qMax<qint64>(0, qMin<qint64>(ChunkSize, m_count - first));
    QVector<qint64> keys;
    if (m_keysByPosition.denseFrom >= 0) {
        keys.reserve(size);
        for (qint64 k = 0; k < size; ++k)
            keys.append(m_keysByPosition.denseFrom + first + k);
    } else if (size > 0 && (!m_keysByPosition.gapsKnown || !keysThroughGaps(first, size, keys) ||
                            keys.size() != size)) {
        keys = readKeys(first, size);
        if (m_keysByPosition.keyset && keys.size() == size) {
            m_known.insert(first, keys.first());
            m_known.insert(first + size - 1, keys.last());
        }
    }
    if (m_chunks.size() >= MaxCachedChunks)
        m_chunks.remove(m_chunkOrder.takeFirst());
    m_chunkOrder.append(chunkIndex);
    return *m_chunks.insert(chunkIndex, keys);
}

void RecordListModel::learnPositions() {
    if (positionsKnown())
        return;
    // A slice short enough not to be felt; the next one runs when the program is
    // idle again.
    constexpr qint64 SliceMs = 4;
    constexpr qint64 StepNs = 1000000;
    QElapsedTimer slice;
    slice.start();
    try {
        if (m_learnedTo < 0) {
            const QVector<qint64>& keys = chunk(0);
            if (keys.size() < qMin<qint64>(ChunkSize, m_count))
                return; // rows vanished behind the list's back; it reads as it can
            m_learnedTo = keys.size() - 1;
            m_known.insert(m_learnedTo, keys.last());
        }
        while (m_learnedTo < m_count - 1) {
            const qint64 step = qMin(m_learnStep, m_count - 1 - m_learnedTo);
            QElapsedTimer t;
            t.start();
            QVector<qint64> keys;
            const auto from = std::as_const(m_known).find(m_learnedTo);
            if (from == std::as_const(m_known).cend() ||
                !walk(from.value(), true, step - 1, 1, keys) || keys.isEmpty())
                return;
            m_learnedTo += step;
            m_known.insert(m_learnedTo, keys.first());
            // Steps of about a millisecond: a jump later walks at most that far.
            const qint64 ns = t.nsecsElapsed();
            if (ns < StepNs && m_learnStep < 16 * ChunkSize)
                m_learnStep *= 2;
            else if (ns > 2 * StepNs && m_learnStep > ChunkSize / 2)
                m_learnStep /= 2;
            if (slice.elapsed() >= SliceMs)
                break;
        }
    } catch (const DbError&) {
        return; // the reads that meet the failure report it
    }
    if (!positionsKnown())
        m_learnTimer->start(0);
}

const QVector<RecordListModel::Row>& RecordListModel::page(int pageIndex) const {
    auto it = m_pages.find(pageIndex);
    if (it != m_pages.end()) {
        m_pageOrder.removeOne(pageIndex);
        m_pageOrder.append(pageIndex);
        return *it;
    }
    const qsizetype first = qsizetype(pageIndex) * PageSize;
    const qsizetype last = qMin<qsizetype>(first + PageSize, m_count);
    QVector<Row> rows(qMax<qsizetype>(0, last - first));
    try {
        QHash<qint64, int> slot;
        for (qsizetype r = first; r < last; ++r) {
            const QVector<qint64>& keys = chunk(int(r / ChunkSize));
            const qsizetype at = r % ChunkSize;
            // Rows deleted behind the list's back leave the end of the list empty.
            if (at < keys.size()) {
                rows[r - first].key = keys[at];
                slot.insert(keys[at], int(r - first));
            }
        }
        int i = 0;
        for (const Row& row : rows)
            m_cellQuery.bindValue(i++, row.key);
        for (; i < PageSize; ++i)
            m_cellQuery.bindValue(i, QVariant(QMetaType(QMetaType::LongLong)));
        if (!slot.isEmpty()) {
            if (!m_cellQuery.exec())
                throw DbError(Database::errorText(m_cellQuery.lastError()));
            while (m_cellQuery.next()) {
                QStringList values;
                values.reserve(m_shown.size());
                for (int c = 0; c < m_shown.size(); ++c)
                    values << m_cellQuery.value(c + 1).toString();
                Row& row = rows[slot.value(m_cellQuery.value(0).toLongLong())];
                row.values = values;
                if (!m_table.version.isEmpty())
                    row.version = m_cellQuery.value(int(m_shown.size()) + 1).toLongLong();
            }
            throwIfFailed(m_cellQuery);
            m_cellQuery.finish();
        }
    } catch (const DbError& e) {
        readFailed(e.text());
    }
    if (m_pages.size() >= MaxCachedPages)
        m_pages.remove(m_pageOrder.takeFirst());
    m_pageOrder.append(pageIndex);
    return *m_pages.insert(pageIndex, rows);
}

QString RecordListModel::text(int row, int column) const {
    if (row < 0 || row >= m_count || column < 0 || column >= m_shown.size())
        return {};
    const QStringList& values = page(row / PageSize)[row % PageSize].values;
    // A row deleted behind the list's back reads as empty cells until reopened.
    return column < values.size() ? values[column] : QString();
}

QString RecordListModel::text(int row, const QString& columnName) const {
    return text(row, columnIndex(columnName));
}

qint64 RecordListModel::rowKey(int row) const {
    if (row < 0 || row >= m_count)
        return -1;
    return page(row / PageSize)[row % PageSize].key;
}

qint64 RecordListModel::rowVersion(int row) const {
    if (row < 0 || row >= m_count)
        return -1;
    return page(row / PageSize)[row % PageSize].version;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        QString title = m_shown[section].title;
        if (const int mark = sortMark(section); mark != 0)
            title += mark > 0 ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        return title;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

void RecordListModel::setSortMarks(const QHash<int, int>& marks) {
    m_marks = marks;
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

} // namespace store
