#pragma once

#include "queries/MainList.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QToolButton;

// Finds employees by exact number or by part of the name. Shows nothing itself:
// the main list is opened on the matches, the count line written, and the
// window closes.
class TForm_FindEmployee : public QDialog {
    Q_OBJECT
public:
    explicit TForm_FindEmployee(queries::MainList mainList, QWidget* parent = nullptr);

    QRadioButton* RadioButton1; // by number
    QRadioButton* RadioButton2; // by part of the name
    QLineEdit* Edit1;
    QToolButton* SpeedButton1; // 开始查询

private:
    void RadioButtonClick();
    void SpeedButton1Click();

    queries::MainList m_main;
};
