#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace store {
class Database;
}

// Asks for the administrator's password on the first start of a new database,
// which is created without one. Accepted once the password is stored.
class TForm_FirstPassword : public QDialog {
    Q_OBJECT
public:
    explicit TForm_FirstPassword(store::Database& db, QWidget* parent = nullptr);

    // True when admin exists and has no password yet.
    static bool needed(store::Database& db);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    void BitBtn1Click();
    store::Database& m_db;
};
