#pragma once

#include "history/HistoryWindow.h"

class QDateEdit;
class WorkStoyGridModel;

// The previous employers of an employee: period, employer, department and
// position. Its grid is the one history grid that can be edited in place
// (WorkStoyGridModel checks and stores those edits).
class TForm_WorkStoy : public HistoryWindow {
    Q_OBJECT
public:
    TForm_WorkStoy(store::Database& db, const CurrentEmployee& employee, QWidget* parent = nullptr);

    QDateEdit* StartDateTime;
    QDateEdit* StopDateTime;
    QLineEdit* Edit2; // employer
    QLineEdit* Edit3; // department
    QLineEdit* Edit4; // position

    QPushButton*& SelectEmployeeID = selectButton;
    QPushButton*& ResetRecord = resetButton;
    QPushButton*& AddWorkStoyRecord = saveButton;
    QPushButton*& EditWorkStoyRecord = editButton;
    QPushButton*& DeleteWorkStoyRecord = deleteButton;
    QPushButton*& SpeedButton1 = showAllButton;
    QPushButton*& OutputWorkStoyRecord = outputButton;
    QTableView*& DBGridEhWorkStoy = grid;
    store::RecordListModel*& ADOQWorkStoy = list;

    WorkStoyGridModel* gridModel() const;

protected:
    bool leaveGridEdits() override;
    void GridCtrlDelete() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Adds the grid's new row and moves there.
    void addGridRow();
    // The user moved off the new row to target: store or drop it, or go back to it.
    void leftNewRow(int target);
};
