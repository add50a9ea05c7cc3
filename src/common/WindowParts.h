#pragma once

#include <QColor>

class QListWidget;
class QTableView;
class QWidget;

// Small pieces the windows share.
namespace windowparts {

// The grey face of the program's dialogs.
inline const QColor Face{238, 237, 234};

// Paints the widget's background in colour.
void fillBackground(QWidget* widget, const QColor& colour);

// A list grid that is only read: whole rows selected one at a time, rows 20 px
// high without row headers, no editing.
void readOnlyRowGrid(QTableView* grid);

// Row of the selected entry of a list, or -1 when none is selected.
int selectedRow(const QListWidget* list);

} // namespace windowparts
