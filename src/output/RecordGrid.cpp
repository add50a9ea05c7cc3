#include "output/RecordGrid.h"

#include "output/ModelGrid.h"
#include "store/RecordListModel.h"
#include "store/RecordRowStream.h"

#include "store/EmployeeColumns.h"
#include "store/Tables.h"

#include <memory>

namespace output {

bool holdsDates(const store::Table& table, const QString& column) {
    // The employee table says which of its columns are dates; the history tables
    // name theirs ...Date and ...Birthday.
    if (&table == &store::tables::employee()) {
        for (const store::EmployeeField& f : store::employeeFields())
            if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0)
                return f.date;
        return false;
    }
    return column.endsWith(QLatin1String("date"), Qt::CaseInsensitive) ||
           column.endsWith(QLatin1String("birthday"), Qt::CaseInsensitive);
}

Grid gridFromRecordList(const store::RecordListModel& model, const QList<int>& columns,
                        const QString& name) {
    QStringList names;
    Grid grid;
    grid.name = name;
    grid.rowCount = model.rowCount();
    for (int c : columns) {
        names << model.shownColumns().at(c).name;
        grid.columns.append({plainTitle(model.headerData(c, Qt::Horizontal).toString()),
                             FieldType::Text, holdsDates(model.table(), names.last())});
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
