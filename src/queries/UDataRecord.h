#pragma once

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace store {
class Database;
}

// What the database holds: the numbers of first- and second-level departments
// and of employees, and the head count of each first-level department with the
// path of the database file. Writes nothing.
class TForm_DataRecord : public QDialog {
    Q_OBJECT
public:
    explicit TForm_DataRecord(store::Database& db, QWidget* parent = nullptr);

    QLabel* FirstDeptNumber;
    QLabel* SecondDeptNumber;
    QLabel* AllRecord;
    QTableView* DBGridEh1;
    QStandardItemModel* HeadCounts;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void loadHeadCounts();

    store::Database& m_db;
    bool m_shown = false;
};
