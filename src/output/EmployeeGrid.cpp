#include "output/EmployeeGrid.h"

#include "output/ModelGrid.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeRowStream.h"

#include <memory>

namespace output {

Grid gridFromEmployeeList(store::Database& db, const store::EmployeeListModel& model,
                          const QList<int>& columns, const QString& name) {
    QStringList names;
    Grid grid;
    grid.name = name;
    grid.rowCount = model.rowCount();
    for (int c : columns) {
        names << QString::fromLatin1(store::employeeGridColumns()[size_t(c)].name);
        grid.columns.append(
            {plainTitle(model.headerData(c, Qt::Horizontal).toString()), FieldType::Text});
    }
    struct State {
        State(store::Database& db, const store::EmployeeQuery& q, const QStringList& names)
            : rows(db, q, names) {}
        store::EmployeeRowStream rows;
        qsizetype next = 0; // index of the row next() reads
        bool ended = false;
    };
    auto state = std::make_shared<State>(db, model.query(), names);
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
