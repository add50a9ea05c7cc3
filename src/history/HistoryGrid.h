#pragma once

#include "common/WindowParts.h"

#include <QHeaderView>
#include <QObject>
#include <QString>
#include <functional>

class QDateEdit;
class QLineEdit;
class QTableView;

namespace store {
class RecordListModel;
}

// Pieces the history windows, the employee picker and the history viewer share.
namespace history {

// The narrow row header of a grid: an arrow at the current row, no numbers.
class RowIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicatorHeader(QTableView* view);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QTableView* m_view;
};

// Shows a record list in a grid: titles centred, the columns as wide as widths
// says, a row indicator, whole rows selected (or single cells), no editing.
void setupGrid(QTableView* grid, store::RecordListModel* model,
               const windowparts::ColumnWidths& widths, bool wholeRows = true);

// The grid's current row; the first row when rows are listed but none is
// current; -1 for an empty list.
int currentRow(const QTableView* grid);
// Makes row (kept within the list) the grid's current row; nothing for an empty list.
void selectRow(QTableView* grid, int row);

// Runs act when Ctrl+Delete is pressed in the grid.
void onCtrlDelete(QTableView* grid, std::function<void()> act);

// Keeps only the characters in allowed that are keyed or committed into box;
// every other character, Backspace included, is discarded. Keys that type
// nothing (Delete, arrows, Tab) keep their use.
void allowOnly(QLineEdit* box, const QString& allowed);

// A date picker showing the long date form.
QDateEdit* datePicker(QWidget* parent, const QString& name);

} // namespace history
