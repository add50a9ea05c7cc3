#pragma once

#include "output/ExportGrid.h"

class QTableView;
class QWidget;

namespace output {

// The grid export every list window runs from its "导出记录" button: the empty
// list message, the shared save dialog (five file types, the type chosen last
// preselected, name "file1"), the naming rule and the file. The grid's visible
// columns in on-screen order and every row of its model are written; the grid's
// objectName names a web page. A list too long for the chosen format is
// refused with a message. Long work shows the progress dialog; stopping it
// leaves no file and an existing one untouched, and shows nothing further.
// True when a file was written.
bool exportGrid(QWidget* parent, QTableView* grid);

// The main window's three fixed-format commands on the employee grid
// (Format::Xls, Format::Html or Format::Text): "当前没有记录" on an empty list,
// a save dialog offering only that type (the spreadsheet command offers the
// workbook after it), the chosen type's extension added to a name that has none.
// Every row of the list is written in the list's order; a list too long for every
// type offered is refused before the save dialog, one too long for the chosen
// type after it. Progress and stopping as in exportGrid. True when a file was
// written.
bool exportMainList(QWidget* parent, QTableView* grid, Format format);

// The file type the shared save dialog preselects, 1..6; it follows the type
// last chosen for the whole run and starts at 1 (Text).
int sharedDialogType();
void setSharedDialogType(int index);

// The grid a view shows: its visible columns in on-screen order, their header
// titles, and each cell's text as the view displays it. A record list's rows
// are streamed from the database.
Grid gridFromView(QTableView& view);
// The model columns a view shows, in on-screen order.
QList<int> visibleColumns(const QTableView& view);

} // namespace output
