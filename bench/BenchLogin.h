#pragma once

// The login of the benchmarks that start the main window.

#include "users/UUserLogin.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace bench {

// A modal hook's answer to the login: admin with this password. Any other
// dialog is rejected.
inline int logInAsAdmin(QDialog& d, const QString& password) {
    auto* login = qobject_cast<TForm_UserLogin*>(&d);
    if (!login)
        return int(QDialog::Rejected);
    login->show();
    login->ComboBox1->setEditText(QStringLiteral("admin"));
    login->Edit1->setText(password);
    login->btOK->click();
    return login->result();
}

} // namespace bench
