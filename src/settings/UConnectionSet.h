#pragma once

#include "store/Connection.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace store {
class Database;
}

// "连接设置": which database the program works on, the SQLite file or a PostgreSQL
// server. Anyone may look and test a connection; saving a change needs the password of
// the administrator (admin) of the database currently connected. When no database
// could be connected at all, there is nobody to ask and saving is allowed: the
// connection file is the operator's own file anyway. Accepted once a change is saved.
class TForm_ConnectionSet : public QDialog {
    Q_OBJECT
public:
    // current: the database connected now (its admin may change the settings), or
    // none when the start could not connect.
    explicit TForm_ConnectionSet(store::Database* current, QWidget* parent = nullptr);

    // The settings as the controls show them.
    store::ConnectionSettings settings() const;

    QLabel* LabelFile;
    QComboBox* ComboEngine;
    QLineEdit* EditFile;
    QLineEdit* EditHost;
    QSpinBox* SpinPort;
    QLineEdit* EditDatabase;
    QLineEdit* EditUser;
    QLineEdit* EditService;
    QLineEdit* EditPassFile;
    QLineEdit* EditAdminPassword;
    QPushButton* BtnTest;
    QPushButton* BtnSave;
    QPushButton* BtnClose;

private:
    void showSettings(const store::ConnectionSettings& s);
    void engineChanged();
    void BtnTestClick();
    void BtnSaveClick();

    store::Database* m_current;
};
