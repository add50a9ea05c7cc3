#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// The login dialog shown at every start. Accepted once a user name and password
// match; rejected by "关闭", its close box, or the third failed attempt. A line names
// the database it logs in to; "连接设置…" opens the connection window, and a change
// saved there ends the dialog with ConnectionChanged, so that the program connects
// anew and asks again.
class TForm_UserLogin : public QDialog {
    Q_OBJECT
public:
    // The result when the connection settings were changed.
    static constexpr int ConnectionChanged = 2;

    // where: the database db is connected to, as the line shows it (store's
    // describeConnection); by default the file db has open.
    explicit TForm_UserLogin(store::Database& db, QWidget* parent = nullptr,
                             const QString& where = {});

    QString LoginUser; // the accepted name as stored; empty until a login succeeds
    bool LoginOK = false;
    int TryCount = 0;

    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QPushButton* btOK;
    QPushButton* btCancel;
    QPushButton* btConnection;
    QLabel* LabelDatabase;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormShow();
    void btOKClick();
    void btConnectionClick();

    store::Database& m_db;
};
