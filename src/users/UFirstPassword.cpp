/*
 * Shows a two-box password prompt for the administrator and stores the entry as admin's password
 * once both boxes agree and are not empty. needed() tells the caller whether to show the window at
 * all, by reading admin's stored hash.
 */
#include "users/UFirstPassword.h"

#include "common/Prompts.h"
#include "store/Database.h"
#include "store/UserStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The one name read by needed() and written by BitBtn1Click.
const QString kAdmin = QStringLiteral("admin");
}

TForm_FirstPassword::TForm_FirstPassword(store::Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_FirstPassword"));
    setWindowTitle(QStringLiteral("设置管理员密码"));

    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("这是新数据库的第一次启动，请为管理员用户 admin 设置登录密码。"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {Edit1, Edit2})
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    form->addRow(QStringLiteral("密        码："), Edit1);
    form->addRow(QStringLiteral("确认密码："), Edit2);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    BitBtn1->setDefault(true);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm_FirstPassword::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, sizeHint().height());
}

// Example: with no admin row, the lookup gives nullopt and the result is false. An admin row whose
// first hash is an empty string gives true, and any stored hash gives false.
bool TForm_FirstPassword::needed(store::Database& db) {
    const auto hash = store::UserStore(db).firstPasswordHash(kAdmin);
    return hash && hash->isEmpty();
}

void TForm_FirstPassword::BitBtn1Click() {
    // Checked before the match, so two empty boxes are refused rather than accepted as equal.
    if (Edit1->text().isEmpty()) {
        Prompts::current().message(QStringLiteral("密码不能为空"), this);
        Edit1->setFocus();
        return;
    }
    // Exact comparison with no trimming, so blanks typed in either box count.
    if (Edit1->text() != Edit2->text()) {
        Prompts::current().message(QStringLiteral("两次输入的密码不相同，请重新输入密码"), this);
        Edit2->setFocus();
        return;
    }
    // setPassword writes every row named admin; the window is accepted only after it returns.
    store::UserStore(m_db).setPassword(kAdmin, Edit1->text());
    accept();
}
