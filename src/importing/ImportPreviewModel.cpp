/*
 * Serves the import preview straight from the sheet and the plan, so nothing is copied. reset
 * stores pointers to both along with the list of mapped sheet columns, and the counts, data and
 * headerData read through them when a view asks. Column 0 is the file's row number, column 1 the
 * plan's status text, and each further column one mapped sheet column, in sheet order.
 */
#include "importing/ImportPreviewModel.h"

#include "store/EmployeeColumns.h"

#include <QBrush>
#include <QColor>

using namespace importing;

// The change sits between beginResetModel and endResetModel so attached views drop their indexes
// before the pointers change. m_columns keeps only columns mapped to a field: for example, mapping
// {2, -1, 0} gives m_columns {0, 2}.
void ImportPreviewModel::reset(const Sheet* sheet, const ColumnMapping& mapping,
                               const ImportPlan* plan) {
    beginResetModel();
    m_sheet = sheet;
    m_plan = plan;
    m_mapping = mapping;
    m_columns.clear();
    for (int c = 0; c < mapping.size(); ++c)
        if (mapping[c] >= 0)
            m_columns << c;
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // Without a plan the table is empty. Plan rows are counted, not sheet rows, so the title row
    // never appears.
    return parent.isValid() || !m_plan ? 0 : int(m_plan->rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_plan ? 0 : 2 + int(m_columns.size());
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_plan)
        return {};
    const RowPlan& p = m_plan->rows[index.row()];
    // The colour applies to every column of a refused or skipped row; new and updated rows keep
    // the view's default colour.
    if (role == Qt::ForegroundRole) {
        if (p.status == RowStatus::Refused)
            return QBrush(QColor(0xc0, 0, 0));
        if (p.status == RowStatus::Skip)
            return QBrush(Qt::gray);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // Plan row 0 is the file's second row, so it shows as 2.
    if (index.column() == 0)
        return index.row() + 2; // the titles are the file's first row
    if (index.column() == 1)
        return statusText(p);
    // Display columns from 2 onward map back through m_columns: with m_columns {0, 2}, display
    // column 3 is sheet column 2.
    const int sheetColumn = m_columns[index.column() - 2];
    const int field = m_mapping[sheetColumn];
    // The employee number a new row is given shows in its column.
    if (QLatin1String(store::employeeFields().at(field).column) == QLatin1String("employee_id") &&
        !p.number.isEmpty())
        return p.number;
    // Plan row i is sheet row i + 1. A row shorter than the mapped column shows an empty cell
    // instead of reading past its end.
    const QStringList& row = m_sheet->rows[index.row() + 1];
    if (sheetColumn >= row.size())
        return {};
    const QString value = row[sheetColumn].trimmed();
    // A date normaliseDate rejects is shown as typed, just as mappedValues keeps it.
    if (store::employeeFields().at(field).date)
        if (const auto date = normaliseDate(value))
            return *date;
    return value;
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_plan)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("行");
    if (section == 1)
        return QStringLiteral("状态");
    // Uses the same translation as data: the section goes to a sheet column, then to the field
    // whose caption fieldCaptions gives.
    return fieldCaptions().at(m_mapping[m_columns[section - 2]]);
}
