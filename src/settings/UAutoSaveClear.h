#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace store {
class Database;
}

// The entries the employee form saved by itself: banks (category 8), schools (10) and
// native places (9), one page each in that order. Deletes one entry or a whole list.
class TForm_AutoSave : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AutoSave(store::Database& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TS1;
    QWidget* TS2;
    QWidget* TS3;
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QListWidget* ListBox3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button2;

    // Number of the visible page, 0 for the first.
    int page() const { return m_page; }

private:
    void FormCreate();
    void PageControl1Change(int index);
    void Button1Click();
    void Button2Click();

    store::Database& m_db;
    int m_page = 0;
};
