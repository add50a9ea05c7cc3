#pragma once

#include "store/RecordQuery.h"
#include "store/Tables.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

class QTimer;

namespace store {

class Database;

// A list of the rows of one table, for any grid: the employee list, the history
// lists, the viewer, the picker and the query windows. Opening a query counts
// its rows (through an index where the query allows) and reads nothing else;
// row keys are read in chunks and cells a page at a time as the view asks, so a
// list of a million rows shows its first screen at once and memory stays small.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // shown: the columns the list shows, with their titles; empty: the table's
    // listed columns.
    RecordListModel(Database& db, const Table& table, QList<Column> shown = {},
                    QObject* parent = nullptr);
    ~RecordListModel() override;

    // Runs the query; throws DbError when it fails (the list is then left as it was).
    void open(const RecordQuery& query);
    // Runs the current query again, e.g. after records changed.
    void reopen() { open(m_query); }
    // Empties the list and lets go of its statements (the connection may close then);
    // isOpen() is false until the next open().
    void close();
    bool isOpen() const { return m_open; }
    // Orders the rows of the current query; throws DbError.
    void sort(const QList<SortKey>& order);
    const RecordQuery& query() const { return m_query; }
    const Table& table() const { return m_table; }
    const QList<Column>& shownColumns() const { return m_shown; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Column index of a shown column (any letter case), or -1.
    int columnIndex(const QString& name) const;
    // Text of one cell; empty for a NULL value.
    QString text(int row, int column) const;
    QString text(int row, const QString& columnName) const;
    // The key of a row (the table's key: the auto-numbered one of the history
    // tables), or -1.
    qint64 rowKey(int row) const;
    // The change counter of a row as it was read with its cells (for a checked save
    // of an edit in place), or -1 for a table without one.
    qint64 rowVersion(int row) const;

    // Sort marks shown after the column titles: 1 ascending, -1 descending.
    void setSortMarks(const QHash<int, int>& marks);
    int sortMark(int column) const { return m_marks.value(column, 0); }

    Database& database() const { return m_db; }

    // True once the list knows a key at least every few thousand positions, so that
    // a jump to any position reads from a known row nearby. A large sorted or
    // filtered list learns them while the program is idle after opening (a walk
    // of the whole list in slices of a few milliseconds); other lists at once.
    bool positionsKnown() const;

protected:
    // Forgets the cached cells, so that they are read again (after an edit).
    void dropCachedRows();

private:
    static constexpr int PageSize = 200;
    static constexpr int ChunkSize = 2048; // row keys read at a time
    static constexpr int MaxCachedPages = 64;
    static constexpr int MaxCachedChunks = 64;
    static constexpr qsizetype FewRows = 4096;

    struct Row {
        qint64 key = -1;
        QStringList values;
        qint64 version = -1;
    };
    const QVector<Row>& page(int pageIndex) const;
    const QVector<qint64>& chunk(int chunkIndex) const;
    QVector<qint64> readKeys(qint64 first, qint64 size) const;
    // Up to need keys lying skip rows past the row with key in walking order (see
    // keysetPieces()), appended to keys; false when that row is gone.
    bool walk(qint64 key, bool forward, qint64 skip, qint64 need, QVector<qint64>& keys) const;
    // The keys of a far chunk of the whole table sorted by a column the server counts
    // by first character (Table::CountedBy): the rows before each character's first
    // follow from the counts, so the walk starts at that character's first row; false
    // when that walk steps over skip rows or more, or the counts do not serve.
    bool keysByFirstCharacter(qint64 first, qint64 size, qint64 skip, QVector<qint64>& keys) const;
    // The keys of a far chunk of a list with a rank column (KeysByPosition); false
    // when the column's values are too many to count one by one.
    bool keysByRank(qint64 first, qint64 size, QVector<qint64>& keys) const;
    // The rows of such a list with a key in [from, to).
    qint64 rowsBetween(qint64 from, qint64 to) const;
    // The same when no key is missing between the table's first and last: the rows
    // before a key are the keys before it less the excluded rows among them.
    // key and at: a key and the rows of the list before it, to start from.
    bool keysByDenseRank(qint64 first, qint64 size, QVector<qint64>& keys, qint64 key,
                         qint64 at) const;
    // The rows holding the excluded value with a key below split and from split on;
    // false when they could not be read.
    bool excludedBeside(qint64 split, qint64& before, qint64& after) const;
    // The keys in [from, to) that are not rows of such a list: rows holding the
    // excluded value and keys of deleted rows (KeysByPosition::gapCount).
    qint64 excludedBetween(qint64 from, qint64 to) const;
    // The missing keys in [from, to); 0 where they are not kept.
    qint64 gapsBetween(qint64 from, qint64 to) const;
    // The keys of a chunk of a list of every row in table order whose missing keys
    // are all known (gapsKnown).
    bool keysThroughGaps(qint64 first, qint64 size, QVector<qint64>& keys) const;
    // A statement of the list, prepared once for the connection (Database::cached),
    // with values bound and run; throws DbError. Read it, then finish() it.
    QSqlQuery& run(const QString& sql, const QVariantList& params) const;
    // One slice of learning positions (see positionsKnown()); runs again until done.
    void learnPositions();
    void readFailed(const QString& text) const;

    Database& m_db;
    const Table& m_table;
    QList<Column> m_shown;
    RecordQuery m_query;
    bool m_open = false;
    qsizetype m_count = 0;
    QueryPlan m_plan;
    // Other ways to the keys of a far chunk.
    struct KeysByPosition {
        QString reverse;       // the query in the opposite order, LIMIT and OFFSET
        qint64 denseFrom = -1; // every row in table order with no key missing: the first
        // The missing keys between the table's first and last row, counted in [from,
        // to) (store/KeyGaps.h); empty where they are not kept. A list that relies on
        // them checks first that they add up with its rows.
        QString gapCount;
        bool gapsKnown = false; // every row in table order, every missing key known
        bool keyset = false;    // walks from known rows (keysetPieces()) serve the query
        // A list in table order whose one condition is "differs from a value" on a
        // column an index begins with (the working employees): how many of its rows
        // lie in a range of keys is counted from that index, value by value, so a far
        // row is found without walking the table up to it.
        QString rankColumn;      // empty: not such a list
        QVariant rankExcluded;   // the value the rows differ from
        QVariantList rankValues; // the column's other values, read at the first far read
        bool rankValuesRead = false;
        // Found at the first far read: every key from firstKey to lastKey is a row or
        // a known missing key (then the position of a key follows from the excluded
        // rows and missing keys before it alone).
        bool rankDense = false;
        // The table's first and last key, read at opening for a list in table order
        // of every row or of a rank column.
        qint64 firstKey = 0, lastKey = -1;
    };
    // The statements are kept by the connection, by their text: a list opened again,
    // sorted again or walked again prepares nothing (on a server each preparation is
    // a round trip, and another to let it go).
    QString m_keySql; // the keys of one chunk, LIMIT and OFFSET
    mutable KeysByPosition m_keysByPosition;
    // For keysByFirstCharacter(), read at the first far read: the first characters in
    // the list's order and their rows (empty when the counts do not serve).
    struct FirstCharacters {
        bool read = false;
        QVariantList characters;
        QVector<qint64> rows;
    };
    mutable FirstCharacters m_firstCharacters;
    // Known keys by position: the ends of every chunk read and the steps of the
    // walk that learns positions. A far chunk is read from the nearest of them.
    mutable QMap<qint64, qint64> m_known;
    qint64 m_learnedTo = -1;   // positions learned from the first row up to here
    qint64 m_learnStep = 8192; // rows between two learned positions; adapts to the cost
    QTimer* m_learnTimer = nullptr;
    QVariantList m_keyParams;      // the query's values, bound before LIMIT and OFFSET
    mutable QSqlQuery m_cellQuery; // the cells of one page by key, prepared once
    mutable QHash<int, QVector<qint64>> m_chunks;
    mutable QList<int> m_chunkOrder;
    mutable QHash<int, QVector<Row>> m_pages;
    mutable QList<int> m_pageOrder; // least recently used first
    mutable bool m_failed = false;  // a read failed; reported once per opening
    QHash<int, int> m_marks;
};

} // namespace store
