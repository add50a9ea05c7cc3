#include "output/RecordGrid.h"

#include "output/ModelGrid.h"
#include "store/RecordListModel.h"
#include "store/RecordRowStream.h"

#include <memory>

namespace output {

Grid gridFromRecordList(const store::RecordListModel& model, const QList<int>& columns,
                        const QString& name) {
    QStringList names;
    Grid grid;
    grid.name = name;
    grid.rowCount = model.rowCount();
    for (int c : columns) {
        names << model.shownColumns().at(c).name;
        grid.columns.append(
            {plainTitle(model.headerData(c, Qt::Horizontal).toString()), FieldType::Text});
    }
    auto rows = std::make_shared<store::RecordRowStream>(model.database(), model.table(),
                                                         model.query(), names);
    grid.readRow = [rows](qsizetype row, QList<Cell>& cells) {
        const bool present = rows->moveTo(row);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            Cell& cell = cells[c];
            // A row deleted since the list was opened reads as empty cells, as in
            // the list. Every column is text, so no value is needed beside it.
            cell.null = !present || rows->isNull(int(c));
            cell.text = cell.null ? QString() : rows->text(int(c));
        }
    };
    grid.readRowUtf8 = [rows](qsizetype row, QList<QByteArrayView>& cells) {
        const bool present = rows->moveTo(row);
        for (qsizetype c = 0; c < cells.size(); ++c)
            cells[c] = present ? rows->utf8(int(c)) : QByteArrayView();
    };
    return grid;
}

} // namespace output
