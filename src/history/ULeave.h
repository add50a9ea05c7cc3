#pragma once

#include "history/HistoryWindow.h"

class QComboBox;
class QDateEdit;
class QPlainTextEdit;

// The leave of an employee: kind, first and last day with their hours, reason.
class TForm_Leave : public HistoryWindow {
    Q_OBJECT
public:
    TForm_Leave(store::Database& db, const CurrentEmployee& employee, QWidget* parent = nullptr);

    QComboBox* ComboBox1; // kind of leave
    QDateEdit* StartDateTime;
    QLineEdit* Edit2; // starting hour
    QDateEdit* StopDateTime;
    QLineEdit* Edit3; // ending hour
    QPlainTextEdit* Memo1;

    QPushButton*& Button3 = selectButton;
    QPushButton*& AddLeaveRecord = saveButton;
    QPushButton*& EditLeaveRecord = editButton;
    QPushButton*& DeleteLeaveRecord = deleteButton;
    QPushButton*& PlayAllLeaveRecord = showAllButton;
    QPushButton*& OutputLeaveRecord = outputButton;
    QTableView*& DBGridLeave = grid;
    store::RecordListModel*& ADOQLeave = list;

protected:
    void loadInputs() override;
};
