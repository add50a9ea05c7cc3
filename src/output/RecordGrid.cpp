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
    struct State {
        State(const store::RecordListModel& model, const QStringList& names)
            : rows(model.database(), model.table(), model.query(), names) {}
        store::RecordRowStream rows;
        qsizetype next = 0; // index of the row next() reads
        bool ended = false;
    };
    auto state = std::make_shared<State>(model, names);
    grid.readRow = [state](qsizetype row, QList<Cell>& cells) {
        if (row < state->next) {
            state->rows.restart();
            state->next = 0;
            state->ended = false;
        }
        while (!state->ended && state->next <= row) {
            state->ended = !state->rows.next();
            ++state->next;
        }
        for (qsizetype c = 0; c < cells.size(); ++c) {
            Cell& cell = cells[c];
            // A row deleted since the list was opened reads as empty cells, as in
            // the list. Every column is text, so no value is needed beside it.
            cell.null = state->ended || state->rows.isNull(int(c));
            cell.text = cell.null ? QString() : state->rows.text(int(c));
        }
    };
    return grid;
}

} // namespace output
