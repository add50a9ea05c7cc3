#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

namespace store {
class Database;
}

// The settings row: system name, company name, employee-number width and three stored
// options. Accepted after a successful "确定"; the close box saves nothing. The main
// window rebuilds its department tree after it closes, however it closed.
class TForm_Systemset : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Systemset(store::Database& db, QWidget* parent = nullptr);

    QString OldSystemName;
    QString OldCorpName;

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    UpDown* UpDown1;
    QCheckBox* CheckBox1; // show_outemployee
    QCheckBox* CheckBox2; // show_login: the department option
    QCheckBox* CheckBox3; // autoset: the login option
    QLabel* Label4;
    QLineEdit* Edit4; // reminder_days: days ahead the reminders after login look
    UpDown* UpDown2;
    QLabel* Label5;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();

    store::Database& m_db;
};
