#pragma once

#include "output/ExportGrid.h"

namespace store {
class Database;
class EmployeeListModel;
} // namespace store

namespace output {

// The grid of the main employee list: the given model columns in that order,
// titled as the list titles them, the rows streamed in the list's current order
// by one statement instead of page by page. The model must outlive the grid.
Grid gridFromEmployeeList(store::Database& db, const store::EmployeeListModel& model,
                          const QList<int>& columns, const QString& name);

} // namespace output
