#pragma once

#include "history/HistoryWindow.h"

class QComboBox;
class QDateEdit;

// The family members of an employee: name, relationship, birthday, employer,
// post, political status and telephone.
class TForm_Family : public HistoryWindow {
    Q_OBJECT
public:
    TForm_Family(store::Database& db, const CurrentEmployee& employee, QWidget* parent = nullptr);

    QLineEdit* Edit2; // name
    QLineEdit* Edit3; // relationship
    QDateEdit* BrithdayDateTime;
    QLineEdit* Edit4;     // employer
    QLineEdit* Edit5;     // post
    QComboBox* ComboBox1; // political status, from preset category 3
    QLineEdit* Edit6;     // telephone: digits and "-"

    QPushButton*& SelectEmployeeID = selectButton;
    QPushButton*& ResetRecord = resetButton;
    QPushButton*& AddFamilyRecord = saveButton;
    QPushButton*& EditFaimlyRecord = editButton;
    QPushButton*& DeleteFaimlyRecord = deleteButton;
    QPushButton*& SpeedButton1 = showAllButton;
    QPushButton*& OutputFaimlyRecord = outputButton;
    QTableView*& DBGridFamily = grid;
    store::RecordListModel*& ADOQFamily = list;

protected:
    void afterListOpened() override;
};
