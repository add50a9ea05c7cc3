#include "store/RecordListModel.h"

#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/NameIndex.h"

#include <QSqlError>
#include <QTimer>
#include <algorithm>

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
QString reversedKeys(const Table& table, const RecordQuery& query, Engine engine) {
    RecordQuery r = query;
    for (SortKey& k : r.order)
        k.descending = !k.descending;
    BuiltQuery b = buildQuery(table, r, engine);
    b.orderBy += QStringLiteral(" DESC");
    return b.select(table, {table.key});
}

} // namespace

RecordListModel::RecordListModel(Database& db, const Table& table, QList<Column> shown,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_table(table),
      m_shown(shown.isEmpty() ? table.listedColumns() : std::move(shown)) {
    for (Column& c : m_shown)
        c.name = m_table.column(c.name).name;
}

RecordListModel::~RecordListModel() = default;

void RecordListModel::open(const RecordQuery& query) {
    const BuiltQuery built = buildQuery(m_table, query, m_db.engine());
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
        QSqlQuery q = indexKeys.isEmpty()
                          ? m_db.exec(QStringLiteral("SELECT %3 FROM %1 WHERE %3 IN "
                                                     "(SELECT %3 FROM %1 WHERE %2) ORDER BY %3")
                                          .arg(m_table.name, built.where, m_table.key),
                                      built.params)
                          : m_db.exec(indexKeys, indexParams);
        while (q.next()) {
            const int chunkIndex = int(count / ChunkSize);
            if (chunkIndex < MaxCachedChunks)
                firstChunks[chunkIndex].append(q.value(0).toLongLong());
            ++count;
        }
        throwIfFailed(q);
    } else {
        count = m_db.scalar(built.count(m_table), built.params).toLongLong();
    }

    // Few matching rows in table order: let the condition pick its index and sort
    // the keys, rather than walk the rows in table order to spare that sort.
    const bool fewInTableOrder =
        query.order.isEmpty() && !built.where.isEmpty() && count <= FewRows;
    QSqlQuery keys =
        m_db.prepare((!indexKeys.isEmpty() ? indexKeys
                      : fewInTableOrder ? QStringLiteral("SELECT %3 FROM %1 WHERE %3 IN (SELECT %3 "
                                                         "FROM %1 WHERE %2) ORDER BY %3")
                                              .arg(m_table.name, built.where, m_table.key)
                                        : built.select(m_table, {m_table.key})) +
                     QStringLiteral(" LIMIT ? OFFSET ?"));
    // Far chunks are read without walking the rows before them (see chunk()).
    KeysByPosition byPosition;
    if (indexKeys.isEmpty() && !fewInTableOrder) {
        byPosition.reverse = m_db.prepare(reversedKeys(m_table, query, m_db.engine()) +
                                          QStringLiteral(" LIMIT ? OFFSET ?"));
        if (query.order.isEmpty()) {
            const QString where =
                built.where.isEmpty() ? QString() : built.where + QStringLiteral(" AND ");
            byPosition.after = m_db.prepare(
                QStringLiteral("SELECT %3 FROM %1 WHERE %2%3 > ? ORDER BY %3 LIMIT ? OFFSET ?")
                    .arg(m_table.name, where, m_table.key));
            byPosition.before = m_db.prepare(
                QStringLiteral("SELECT %3 FROM %1 WHERE %2%3 < ? ORDER BY %3 DESC LIMIT ? OFFSET ?")
                    .arg(m_table.name, where, m_table.key));
            if (built.where.isEmpty() && count > 0) {
                // Every row in table order, and no key missing between the first and
                // the last: the key of a position is the first key plus the position.
                // (Two subqueries: min and max together would read the whole table.)
                QSqlQuery ends = m_db.exec(
                    QStringLiteral("SELECT (SELECT min(%2) FROM %1), (SELECT max(%2) FROM %1)")
                        .arg(m_table.name, m_table.key));
                if (nextRow(ends) &&
                    ends.value(1).toLongLong() - ends.value(0).toLongLong() + 1 == count)
                    byPosition.denseFrom = ends.value(0).toLongLong();
            }
        }
    }
    if (m_cellQuery.lastQuery().isEmpty()) {
        // The same for every opening: prepared once for the life of the list.
        QStringList columns{m_table.key};
        for (const Column& c : m_shown)
            columns << c.name;
        QStringList marks;
        for (int i = 0; i < PageSize; ++i)
            marks << QStringLiteral("?");
        m_cellQuery = m_db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %4 IN (%3)")
                                       .arg(columns.join(QStringLiteral(", ")), m_table.name,
                                            marks.join(QLatin1Char(',')), m_table.key));
    }

    beginResetModel();
    m_query = query;
    m_open = true;
    m_count = count;
    m_keyQuery = std::move(keys);
    m_keyParams = indexKeys.isEmpty() ? built.params : indexParams;
    m_keysByPosition = std::move(byPosition);
    m_chunks = std::move(firstChunks);
    m_chunkOrder = m_chunks.keys();
    std::sort(m_chunkOrder.begin(), m_chunkOrder.end());
    m_pages.clear();
    m_pageOrder.clear();
    m_failed = false;
    endResetModel();
}

void RecordListModel::close() {
    beginResetModel();
    m_open = false;
    m_count = 0;
    // Every statement of the list goes, so that the connection can close and the next
    // opening prepares them again on it.
    m_keyQuery = QSqlQuery();
    m_keysByPosition = KeysByPosition();
    m_cellQuery = QSqlQuery();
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

const QVector<qint64>& RecordListModel::chunk(int chunkIndex) const {
    auto it = m_chunks.find(chunkIndex);
    if (it != m_chunks.end())
        return *it;
    const qint64 first = qint64(chunkIndex) * ChunkSize;
    const qint64 size = qMax<qint64>(0, qMin<qint64>(ChunkSize, m_count - first));
    QVector<qint64> keys;
    keys.reserve(ChunkSize);
    KeysByPosition& by = m_keysByPosition;
    if (by.denseFrom >= 0) {
        for (qint64 k = 0; k < size; ++k)
            keys.append(by.denseFrom + first + k);
    } else {
        // Of the ways to the chunk, the one that steps over the fewest rows: from
        // the first row, from the last (the order reversed), or, in table order,
        // from the nearest chunk already read on either side.
        QSqlQuery* q = &m_keyQuery;
        qint64 skip = first;
        QVariant from;
        bool backwards = false;
        if (!by.reverse.lastQuery().isEmpty() && m_count - first - size < skip) {
            q = &by.reverse;
            skip = m_count - first - size;
            backwards = true;
        }
        if (!by.after.lastQuery().isEmpty()) {
            for (auto c = m_chunks.cbegin(); c != m_chunks.cend(); ++c) {
                if (c->isEmpty())
                    continue;
                const qint64 gap =
                    c.key() < chunkIndex
                        ? qint64(chunkIndex - c.key() - 1) * ChunkSize
                        : qint64(c.key() - chunkIndex - 1) * ChunkSize + (ChunkSize - size);
                if (gap < skip) {
                    skip = gap;
                    backwards = c.key() > chunkIndex;
                    q = backwards ? &by.before : &by.after;
                    from = backwards ? c->first() : c->last();
                }
            }
        }
        int i = 0;
        for (const QVariant& p : m_keyParams)
            q->bindValue(i++, p);
        if (from.isValid())
            q->bindValue(i++, from);
        q->bindValue(i++, size);
        q->bindValue(i++, skip);
        if (!q->exec())
            throw DbError(Database::errorText(q->lastError()));
        while (q->next())
            keys.append(q->value(0).toLongLong());
        throwIfFailed(*q);
        q->finish();
        if (backwards)
            std::reverse(keys.begin(), keys.end());
    }
    if (m_chunks.size() >= MaxCachedChunks)
        m_chunks.remove(m_chunkOrder.takeFirst());
    m_chunkOrder.append(chunkIndex);
    return *m_chunks.insert(chunkIndex, keys);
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
                rows[slot.value(m_cellQuery.value(0).toLongLong())].values = values;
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
