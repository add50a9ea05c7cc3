#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// The login dialog shown at every start. Accepted once a user name and password
// match; rejected by "关闭", its close box, or the third failed attempt.
class TForm_UserLogin : public QDialog {
    Q_OBJECT
public:
    explicit TForm_UserLogin(store::Database& db, QWidget* parent = nullptr);

    QString LoginUser; // the accepted name as stored; empty until a login succeeds
    bool LoginOK = false;
    int TryCount = 0;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QPushButton* btOK;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormShow();
    void btOKClick();

    store::Database& m_db;
};
