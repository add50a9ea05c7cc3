#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace store {

class Database;

// Which employees a list shows and in what order. where is an SQL condition over
// table employee with "?" placeholders for params; empty means every employee.
struct EmployeeQuery {
    QString where;
    QVariantList params;
    QString orderBy; // a column name followed by " ASC" or " DESC"; empty: table order

    static EmployeeQuery all() { return {}; }
};

// The main employee list. Opening a query reads only the matching row ids; the
// cells are read a page at a time as the view asks for them, so a list of any
// length opens at once and scrolls smoothly while memory stays small.
class EmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EmployeeListModel(Database& db, QObject* parent = nullptr);

    // Runs the query; throws DbError when it fails (the list is then left as it was).
    void open(const EmployeeQuery& query);
    // Runs the current query again, e.g. after records changed.
    void reopen() { open(m_query); }
    // Orders the current rows by a column ("employee_id ASC").
    void sort(const QString& orderBy);
    const EmployeeQuery& query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Column index of a column name (any letter case), or -1.
    int columnIndex(const QString& name) const;
    // Text of one cell; empty for a NULL value.
    QString text(int row, int column) const;
    QString text(int row, const QString& columnName) const;

    // Sort marks shown after the column titles: 1 ascending, -1 descending.
    void setSortMarks(const QHash<int, int>& marks);
    int sortMark(int column) const { return m_marks.value(column, 0); }

private:
    static constexpr int PageSize = 200;
    static constexpr int MaxCachedPages = 64;

    const QVector<QStringList>& page(int pageIndex) const;

    Database& m_db;
    QStringList m_columns;
    EmployeeQuery m_query;
    QVector<qint64> m_rowIds;
    mutable QHash<int, QVector<QStringList>> m_pages;
    mutable QList<int> m_pageOrder; // least recently used first
    QHash<int, int> m_marks;
};

} // namespace store
