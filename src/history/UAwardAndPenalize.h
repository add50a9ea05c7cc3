#pragma once

#include "history/HistoryWindow.h"

class QComboBox;
class QDateEdit;

// The awards and penalties of an employee: kind, the departments he belonged
// to, date and reason, and the date and reason of the lifting.
class TForm_AwardAndPenalize : public HistoryWindow {
    Q_OBJECT
public:
    TForm_AwardAndPenalize(store::Database& db, const CurrentEmployee& employee,
                           QWidget* parent = nullptr);

    QLineEdit* Edit2;     // first-level department, filled by the program
    QLineEdit* Edit3;     // second-level department, filled by the program
    QComboBox* ComboBox1; // "奖励" or "惩罚"
    QDateEdit* AwardDateTime;
    QLineEdit* Edit4; // reason
    QDateEdit* StopAwardDateTime;
    QLineEdit* Edit5; // reason of the lifting; Enter saves

    QPushButton*& SelectEmployeeID = selectButton;
    QPushButton*& ResetRecord = resetButton;
    QPushButton*& AddAwardRecord = saveButton;
    QPushButton*& EditAwardRecord = editButton;
    QPushButton*& DeleteAwardRecord = deleteButton;
    QPushButton*& SpeedButton1 = showAllButton;
    QPushButton*& OutputAwardRecord = outputButton;
    QTableView*& DBGridLeave = grid;
    store::RecordListModel*& ADOQAward = list;

protected:
    void loadInputs() override;
    void picked(TForm_SelectEmployee& picker) override;
};
