/*
 * Extends RecordListModel over the work-history table with in-place edits and one pending new row.
 * Listed rows come from the base model; the pending row, held in m_new, comes after them, so its
 * row always equals the base row count. An edit to a listed cell is checked and written at once,
 * together with the row's version. The pending row collects texts until leaveNewRow checks and
 * inserts it, and any reset of the model discards it.
 */
#include "history/WorkStoyGridModel.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/TextRules.h"
#include "history/HistoryValidation.h"
#include "store/HistoryStore.h"
#include "store/RecordConflict.h"
#include "store/Tables.h"

namespace {

// Column names are compared without regard to case, and the first matching check wins; null means
// the column has no check.
const history::Check* checkOf(const QList<history::Check>& checks, const QString& column) {
    for (const history::Check& c : checks)
        if (c.column.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

WorkStoyGridModel::WorkStoyGridModel(store::Database& db, QList<store::Column> shown,
                                     QObject* parent)
    : RecordListModel(db, store::tables::workStoy(), std::move(shown), parent) {
    // Reading the list again ends the new row.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_new.reset(); });
}

int WorkStoyGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // A pending row adds one to the base count. For example, 4 listed rows and a pending row give
    // 5 rows, with the pending one at row 4.
    return baseCount() + (m_new ? 1 : 0);
}

int WorkStoyGridModel::newRow() const {
    return m_new ? baseCount() : -1;
}

QVariant WorkStoyGridModel::data(const QModelIndex& index, int role) const {
    if (m_new && index.isValid() && index.row() == baseCount()) {
        // The pending row answers only the display and edit roles; every other role gets an empty
        // variant.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_new->value(index.column());
    }
    return RecordListModel::data(index, role);
}

Qt::ItemFlags WorkStoyGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = RecordListModel::flags(index);
    // Every column except the employee-number column is editable, in the pending row as well as in
    // listed rows.
    if (index.isValid() && index.column() != columnIndex(table().employeeColumn))
        f |= Qt::ItemIsEditable;
    return f;
}

bool WorkStoyGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    if (m_new && index.row() == baseCount()) {
        // An unchanged value is refused, so an edit left as it was does not mark the row as
        // touched.
        if ((*m_new)[index.column()] == text)
            return false;
        (*m_new)[index.column()] = text;
        // m_touched lets leaveNewRow drop a row the user never typed into instead of running its
        // checks on it.
        m_touched = true;
        emit dataChanged(index, index);
        return true;
    }
    const QString column = shownColumns().at(index.column()).name;
    // Unchanged text is not written, so merely leaving an editor causes no store update and no
    // version conflict.
    if (data(index, Qt::EditRole).toString() == text)
        return false;
    // Built once and shared with leaveNewRow's checks. A refused value shows the check's message
    // and leaves the cell as it was.
    static const QList<history::Check> checks = history::workStoyCellChecks();
    if (const history::Check* check = checkOf(checks, column);
        check && !history::passes(*check, text)) {
        Prompts::current().message(check->message);
        return false;
    }
    try {
        // Checked against the row as the grid read it.
        store::HistoryStore(database(), table())
            .update(rowKey(index.row()), {{column, TextRules::trimBlanks(text)}},
                    rowVersion(index.row()));
    } catch (const store::RecordConflict& conflict) {
        // A conflict reported by the store is shown with a beep, and the cell keeps its old value.
        Prompts::current().beep();
        Prompts::current().message(conflict.text());
        return false;
    } catch (...) {
        reportCurrentException();
        return false;
    }
    // The base model's cached rows are dropped before the change is announced, so the cell is read
    // again.
    dropCachedRows();
    emit dataChanged(index, index);
    return true;
}

// While a pending row exists this adds nothing and returns that row. The number column is
// prefilled with m_number, but the row still starts untouched, so leaving it without typing drops
// it.
int WorkStoyGridModel::addRow() {
    if (m_new)
        return baseCount();
    const int row = baseCount();
    beginInsertRows({}, row, row);
    m_new = QStringList();
    for (int c = 0; c < columnCount(); ++c)
        m_new->append(QString());
    const int numberColumn = columnIndex(table().employeeColumn);
    if (numberColumn >= 0)
        (*m_new)[numberColumn] = m_number;
    m_touched = false;
    endInsertRows();
    return row;
}

void WorkStoyGridModel::dropNewRow() {
    if (!m_new)
        return;
    const int row = baseCount();
    beginRemoveRows({}, row, row);
    m_new.reset();
    endRemoveRows();
}

// Checks run in the order workStoyCellChecks gives and stop at the first failure, whose column is
// reported. values.value gives an empty string for a column outside the row.
bool WorkStoyGridModel::leaveNewRow(int* refusedColumn) {
    if (!m_new)
        return true;
    if (!m_touched) {
        dropNewRow();
        return true;
    }
    static const QList<history::Check> checks = history::workStoyCellChecks();
    const QStringList values = *m_new;
    for (const history::Check& c : checks) {
        const int column = columnIndex(c.column);
        if (!history::passes(c, values.value(column))) {
            Prompts::current().message(c.message);
            if (refusedColumn)
                *refusedColumn = column;
            return false;
        }
    }
    QList<store::ColumnValue> record;
    const int numberColumn = columnIndex(table().employeeColumn);
    // Every text is trimmed except the employee number, which is stored as it was passed to
    // setEmployeeNumber.
    for (int c = 0; c < columnCount(); ++c)
        record.append({shownColumns().at(c).name,
                       c == numberColumn ? values[c] : TextRules::trimBlanks(values[c])});
    try {
        store::HistoryStore(database(), table()).insert(record);
        reopen();
    } catch (...) {
        reportCurrentException();
        dropNewRow();
    }
    return true;
}
