#include "store/EmployeeListModel.h"

#include "store/Database.h"
#include "store/EmployeeColumns.h"

namespace store {

EmployeeListModel::EmployeeListModel(Database& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db) {
    for (const auto& c : employeeGridColumns())
        m_columns << QString::fromLatin1(c.name);
}

void EmployeeListModel::open(const EmployeeQuery& query) {
    QString sql = QStringLiteral("SELECT rowid FROM employee");
    if (!query.where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where;
    // Ties keep table order, so a sort is stable and repeatable.
    sql += QStringLiteral(" ORDER BY ") +
           (query.orderBy.isEmpty() ? QStringLiteral("rowid") : query.orderBy + ", rowid");
    QSqlQuery q = m_db.exec(sql, query.params);
    QVector<qint64> ids;
    while (q.next())
        ids.append(q.value(0).toLongLong());

    beginResetModel();
    m_query = query;
    m_rowIds = std::move(ids);
    m_pages.clear();
    m_pageOrder.clear();
    endResetModel();
}

void EmployeeListModel::sort(const QString& orderBy) {
    EmployeeQuery q = m_query;
    q.orderBy = orderBy;
    open(q);
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rowIds.size());
}

int EmployeeListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int EmployeeListModel::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVector<QStringList>& EmployeeListModel::page(int pageIndex) const {
    auto it = m_pages.find(pageIndex);
    if (it != m_pages.end()) {
        m_pageOrder.removeOne(pageIndex);
        m_pageOrder.append(pageIndex);
        return *it;
    }
    const int first = pageIndex * PageSize;
    const int last = qMin<int>(first + PageSize, int(m_rowIds.size()));
    QStringList marks;
    QVariantList ids;
    QHash<qint64, int> slot;
    for (int r = first; r < last; ++r) {
        marks << QStringLiteral("?");
        ids << m_rowIds[r];
        slot.insert(m_rowIds[r], r - first);
    }
    QVector<QStringList> rows(last - first);
    if (!ids.isEmpty()) {
        QSqlQuery q =
            m_db.exec(QStringLiteral("SELECT rowid, ") + m_columns.join(", ") +
                          QStringLiteral(" FROM employee WHERE rowid IN (") + marks.join(",") + ")",
                      ids);
        while (q.next()) {
            QStringList values;
            values.reserve(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c)
                values << q.value(c + 1).toString();
            rows[slot.value(q.value(0).toLongLong())] = values;
        }
    }
    if (m_pages.size() >= MaxCachedPages)
        m_pages.remove(m_pageOrder.takeFirst());
    m_pageOrder.append(pageIndex);
    return *m_pages.insert(pageIndex, rows);
}

QString EmployeeListModel::text(int row, int column) const {
    if (row < 0 || row >= m_rowIds.size() || column < 0 || column >= m_columns.size())
        return {};
    const QStringList& values = page(row / PageSize)[row % PageSize];
    // A row deleted behind the list's back reads as empty cells until reopened.
    return column < values.size() ? values[column] : QString();
}

QString EmployeeListModel::text(int row, const QString& columnName) const {
    return text(row, columnIndex(columnName));
}

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), index.column());
}

QVariant EmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        QString title = QString::fromUtf8(employeeGridColumns()[size_t(section)].title);
        if (const int mark = sortMark(section); mark != 0)
            title += mark > 0 ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        return title;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

void EmployeeListModel::setSortMarks(const QHash<int, int>& marks) {
    m_marks = marks;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace store
