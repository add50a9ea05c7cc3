#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace store {
class Database;
class RecordListModel;
} // namespace store

// The employee picker: every employee, departed ones included, in table order.
// The caller presets Edit1 with its employee number and reads Edit1 to Edit4
// (number, name, first- and second-level department) after the picker closes;
// they change only when an employee is chosen, so an unchanged Edit1 means that
// nothing (or the same employee) was chosen.
class TForm_SelectEmployee : public QDialog {
    Q_OBJECT
public:
    explicit TForm_SelectEmployee(store::Database& db, QWidget* parent = nullptr);

    QTableView* DBGrid1;
    QPushButton* SpeedButton1;
    QLineEdit* Edit1; // never shown
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    store::RecordListModel* ADOQSelectEmployee;

    void FormShow();
    void SpeedButton1Click();
    void DBGrid1DblClick() { SpeedButton1Click(); }

    // A listed column of the chosen employee; the list stays on the chosen row
    // while the picker lives. Empty before a choice.
    QString chosenText(const QString& column) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_chosenRow = -1;
};
