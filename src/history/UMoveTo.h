#pragma once

#include "history/HistoryWindow.h"

class QComboBox;
class QDateEdit;

// The department moves of an employee: date, departments and pay before and
// after, reason. A move record is only a record: nothing here changes the
// employee's own departments (the main window's transfer does that).
class TForm_MoveTo : public HistoryWindow {
    Q_OBJECT
public:
    TForm_MoveTo(store::Database& db, const CurrentEmployee& employee, QWidget* parent = nullptr);

    QDateEdit* MoveToDateTime;
    QComboBox* ComboBox1; // old first-level department
    QComboBox* ComboBox2; // old second-level department
    QComboBox* ComboBox3; // new first-level department
    QComboBox* ComboBox4; // new second-level department
    QLineEdit* Edit2;     // old pay, digits only
    QLineEdit* Edit3;     // new pay, digits only
    QLineEdit* Edit4;     // reason; Enter saves
    QGroupBox* GroupBox2; // the note

    QPushButton*& SelectEmployeeID = selectButton;
    QPushButton*& AddMTRecord = saveButton;
    QPushButton*& EditMTRecord = editButton;
    QPushButton*& DeleteMTRecord = deleteButton;
    QPushButton*& SBshowAll = showAllButton;
    QPushButton*& OutputMTRecord = outputButton;
    QTableView*& DBGridMoveTo = grid;
    store::RecordListModel*& ADOQMoveTo = list;

    // A first-level department was chosen from ComboBox3: its second-level ones.
    void ComboBox3Click();

protected:
    void afterListOpened() override;
    void picked(TForm_SelectEmployee& picker) override;
};
