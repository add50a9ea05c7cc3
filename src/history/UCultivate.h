#pragma once

#include "history/HistoryWindow.h"

class QDateEdit;

// The training courses of an employee: subject, form, first and last day,
// organiser, cost and result.
class TForm_Cultivate : public HistoryWindow {
    Q_OBJECT
public:
    TForm_Cultivate(store::Database& db, const CurrentEmployee& employee,
                    QWidget* parent = nullptr);

    QLineEdit* Edit2; // subject
    QLineEdit* Edit3; // form of training
    QDateEdit* StartDateTime;
    QDateEdit* StopDateTime;
    QLineEdit* Edit4; // organiser
    QLineEdit* Edit5; // cost, digits only
    QLineEdit* Edit6; // result

    QPushButton*& SelectEmployeeID = selectButton;
    QPushButton*& ResetRecord = resetButton;
    QPushButton*& AddCultivateRecord = saveButton;
    QPushButton*& EditCultivateRecord = editButton;
    QPushButton*& DeleteCultivateRecord = deleteButton;
    QPushButton*& SBAllRecord = showAllButton;
    QPushButton*& OutputCultivateRecord = outputButton;
    QTableView*& DBGridCultivate = grid;
    store::RecordListModel*& ADOQCultivate = list;
};
