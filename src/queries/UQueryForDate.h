#pragma once

#include "queries/MainList.h"

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QToolButton;

// Employees whose value in one of five date fields lies between two dates, both
// included, listed in the main list. Not modal, stays on top; each command
// opens a fresh window, which is destroyed when it is closed.
class TForm_QueryForDate : public QDialog {
    Q_OBJECT
public:
    explicit TForm_QueryForDate(queries::MainList mainList, QWidget* parent = nullptr);

    // The employee field of each date kind, in the order of the radio group.
    static QStringList dateFields();

    // The chosen date kind, or -1 for none (the radio group's item index).
    int itemIndex() const;
    void setItemIndex(int index);

    QGroupBox* RadioGroup1;
    QDateEdit* StartDateQuery;
    QDateEdit* StopDateQuery;
    QToolButton* SpeedButton1; // 确　定

private:
    void SpeedButton1Click();

    queries::MainList m_main;
    QButtonGroup* m_kinds;
};
