/*
 * The transfer dialog: its widgets and handlers are public members that the constructor creates
 * and wires together, and it holds the database only by reference.
 */
#pragma once

#include "common/CurrentEmployee.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Database;
}

// Moves one employee to another department: changes his two department names only.
class TForm_Transfer : public QDialog {
    Q_OBJECT
public:
    TForm_Transfer(store::Database& db, const CurrentEmployee& employee, QWidget* parent = nullptr);

    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QLineEdit* Edit2;
    QLabel* Label5;
    QLineEdit* Edit3;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QListWidget* FirstDeptList;
    QLabel* Label2;
    QListWidget* SecondDeptList;
    QPushButton* Button1;
    QPushButton* Button2;

    void FillFirstDeptList();
    void FirstDeptListClick();
    void Button1Click();

private:
    // Not owned: the caller's Database must live longer than the dialog.
    store::Database& m_db;
};
