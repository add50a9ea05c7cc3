#pragma once

#include "importing/ImportPlan.h"

#include <QAbstractTableModel>

// The preview of an import: one row per data row of the sheet with its row
// number in the file, its status ("新增", "更新", "跳过", or the first failing
// check) and the values it gives the mapped fields. Values are worked out as
// rows are shown, so a long sheet costs no copy.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model shows sheet through mapping with the plan's statuses; sheet and
    // plan must outlive the next reset.
    void reset(const importing::Sheet* sheet, const importing::ColumnMapping& mapping,
               const importing::ImportPlan* plan);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const importing::Sheet* m_sheet = nullptr;
    const importing::ImportPlan* m_plan = nullptr;
    importing::ColumnMapping m_mapping;
    QList<int> m_columns; // sheet columns shown, those mapped to a field
};
