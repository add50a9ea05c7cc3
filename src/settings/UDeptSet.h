#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Database;
}

// The two-level department table: add, rename and delete first-level departments and the
// second-level departments under them. Renaming and deleting act on the chosen entry's
// own row, never on its namesakes elsewhere in the tree; employees, awards and moves
// keep the names they hold. The main window rebuilds its department
// tree after this window closes.
class TForm_DeptSet : public QDialog {
    Q_OBJECT
public:
    explicit TForm_DeptSet(store::Database& db, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QListWidget* FirstDeptList;
    QListWidget* SecondDeptList;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* addFirst;
    QPushButton* EditFirst;
    QPushButton* delectFirst;
    QPushButton* addsecond;
    QPushButton* BitBtn2;
    QPushButton* deleteSecond;

    // Position in FirstDeptList of the first-level entry chosen last; -1 for none.
    int firstIndex() const { return m_firstIndex; }

private:
    void FillFirstDeptList();
    void FillSecondDeptList();
    void FirstDeptListClick();
    void addFirstClick();
    void addsecondClick();
    void EditFirstClick();
    void BitBtn2Click();
    void delectFirstClick();
    void deleteSecondClick();

    store::Database& m_db;
    int deleteSelected(QListWidget* list, bool firstLevel);
    int renameSelected(QListWidget* list, void (TForm_DeptSet::*refill)());
    int m_firstIndex = -1;
    bool m_filling = false;
};
