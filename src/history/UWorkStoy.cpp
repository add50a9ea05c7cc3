/*
 * Builds the previous-employers window on HistoryWindow, with a WorkStoyGridModel as its list and
 * two date pickers and three text boxes bound to their columns. On top of the base window it runs
 * the in-place grid editing. Insert, or Down on the last row, adds a pending new row through the
 * model. Moving off that row, leaving the grid's edits, or pressing Ctrl+Delete on it then decides
 * whether the row is stored, kept or dropped.
 */
#include "history/UWorkStoy.h"

#include "common/Prompts.h"
#include "common/TextRules.h"
#include "history/HistoryGrid.h"
#include "history/WorkStoyGridModel.h"
#include "store/Tables.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

TForm_WorkStoy::TForm_WorkStoy(store::Database& db, const CurrentEmployee& employee,
                               QWidget* parent)
    : HistoryWindow(db, history::kinds::workStoy(), employee, parent,
                    new WorkStoyGridModel(db, history::kinds::workStoy().grid.columns)) {
    setObjectName(QStringLiteral("TForm_WorkStoy"));
    StartDateTime = datePicker("StartDateTime");
    StopDateTime = datePicker("StopDateTime");
    Edit2 = lineEdit("Edit2");
    Edit3 = lineEdit("Edit3");
    Edit4 = lineEdit("Edit4");

    addRow(QStringLiteral("开始日期："), {StartDateTime});
    addRow(QStringLiteral("结束日期："), {StopDateTime});
    addRow(QStringLiteral("单位名称："), {Edit2});
    addRow(QStringLiteral("部门名称："), {Edit3});
    addRow(QStringLiteral("担任职务："), {Edit4});
    finishPanel();

    const int onLoad = Field::OnLoad;
    setFields({{QStringLiteral("EmployeeID"), Edit1},
               {QStringLiteral("Corp"), Edit2, onLoad},
               {QStringLiteral("Dept"), Edit3, onLoad},
               {QStringLiteral("Role"), Edit4, onLoad},
               {QStringLiteral("StartDate"), StartDateTime},
               {QStringLiteral("StopDate"), StopDateTime}});

    // Any typed key starts an edit, as do a double-click and the edit key, so the grid can be
    // typed into the way a sheet can.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // The filter sees key presses before the grid does, so Insert and Down on the last row are
    // handled here instead of moving the cursor.
    grid->installEventFilter(this);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a move from the new row to another row counts as leaving it. A zero-delay
                // timer runs the check after the selection model has finished announcing the move,
                // so the model is not changed in the middle of that signal.
                const int newRow = gridModel()->newRow();
                if (newRow >= 0 && previous.row() == newRow && current.row() != newRow)
                    QTimer::singleShot(0, this, [this, row = current.row()] { leftNewRow(row); });
            });
}

WorkStoyGridModel* TForm_WorkStoy::gridModel() const {
    return static_cast<WorkStoyGridModel*>(list);
}

void TForm_WorkStoy::addGridRow() {
    // The new row takes the trimmed text of Edit1 as it is when the row is added.
    gridModel()->setEmployeeNumber(TextRules::trimBlanks(Edit1->text()));
    const int row = gridModel()->addRow();
    // Keeps the cursor's column, but never column 0. For example, from column 3 the cursor goes to
    // (new row, 3); from column 0 or from no current index (-1) it goes to column 1.
    grid->setCurrentIndex(list->index(row, qMax(1, grid->currentIndex().column())));
}

bool TForm_WorkStoy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = grid->currentIndex().row();
        // Insert is always swallowed; when a new row already exists, addRow returns it and the
        // cursor just moves there.
        if (key == Qt::Key_Insert) {
            addGridRow();
            return true;
        }
        if (key == Qt::Key_Down && row == list->rowCount() - 1) {
            // Down from the last listed row adds a row; from the new row it does nothing.
            if (!gridModel()->hasNewRow())
                addGridRow();
            return true;
        }
    }
    return HistoryWindow::eventFilter(watched, event);
}

// When the row was untouched or was stored, the cursor goes to target. When a check refuses it,
// the cursor goes back to the refused cell of the new row, which stays.
void TForm_WorkStoy::leftNewRow(int target) {
    if (!gridModel()->hasNewRow())
        return;
    int column = 0;
    if (gridModel()->leaveNewRow(&column))
        history::selectRow(grid, target);
    else
        grid->setCurrentIndex(list->index(gridModel()->newRow(), column));
}

// Returns false, with the cursor on the refused cell, when the new row fails a check, so the
// caller can stop. Returns true when there is no new row or the row was dropped or stored.
bool TForm_WorkStoy::leaveGridEdits() {
    if (!gridModel()->hasNewRow())
        return true;
    int column = 0;
    if (gridModel()->leaveNewRow(&column))
        return true;
    grid->setCurrentIndex(list->index(gridModel()->newRow(), column));
    return false;
}

// The new row is not in the table yet, so Ctrl+Delete on it only asks and drops it from the model.
// On any other row the base window's delete runs.
void TForm_WorkStoy::GridCtrlDelete() {
    const int newRow = gridModel()->newRow();
    if (newRow >= 0 && grid->currentIndex().row() == newRow) {
        if (Prompts::current().confirm(QStringLiteral("Delete record?"), this))
            gridModel()->dropNewRow();
        return;
    }
    HistoryWindow::GridCtrlDelete();
}
