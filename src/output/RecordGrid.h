#pragma once

#include "output/ExportGrid.h"

namespace store {
class RecordListModel;
struct Table;
} // namespace store

namespace output {

// The grid of a record list (the employee list, a history list, the viewer): the
// given model columns in that order, titled as the list titles them, the rows
// streamed in the list's current order by one statement instead of page by
// page. The model must outlive the grid.
// True when the column of table holds yyyy-mm-dd dates.
bool holdsDates(const store::Table& table, const QString& column);

Grid gridFromRecordList(const store::RecordListModel& model, const QList<int>& columns,
                        const QString& name);

} // namespace output
