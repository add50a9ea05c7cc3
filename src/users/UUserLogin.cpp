#include "users/UUserLogin.h"

#include "common/Modal.h"
#include "common/PasswordHash.h"
#include "common/Prompts.h"
#include "settings/UConnectionSet.h"
#include "store/Database.h"
#include "store/UserStore.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

QString describe(const store::Database& db) {
    if (db.engine() == store::Engine::PostgreSQL)
        return QStringLiteral("服务器 %1").arg(db.path());
    store::ConnectionSettings s;
    s.engine = db.engine();
    s.file = db.path();
    return store::describeConnection(s);
}

} // namespace

TForm_UserLogin::TForm_UserLogin(store::Database& db, QWidget* parent, const QString& where)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_UserLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(328, 265);

    auto* nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setGeometry(36, 94, 60, 22);
    auto* passLabel = new QLabel(QStringLiteral("密  码："), this);
    passLabel->setGeometry(36, 132, 60, 22);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Enter in the name box must not add the typed name to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(96, 94, 177, 24);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(96, 132, 177, 24);
    Edit1->setEchoMode(QLineEdit::Password);
    // Show "#" for every character, as the password boxes of the program do.
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));

    LabelDatabase = new QLabel(this);
    LabelDatabase->setObjectName(QStringLiteral("LabelDatabase"));
    LabelDatabase->setGeometry(16, 166, 296, 18);
    QFont small = LabelDatabase->font();
    // A skin may give the font in pixels; its point size then reads -1.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else if (small.pixelSize() > 0)
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * 0.85)));
    LabelDatabase->setFont(small);
    const QString line = QStringLiteral("数据库：%1").arg(where.isEmpty() ? describe(db) : where);
    // A long path loses its middle, never the file name; the whole line is the tool tip.
    LabelDatabase->setText(
        QFontMetrics(small).elidedText(line, Qt::ElideMiddle, LabelDatabase->width()));
    LabelDatabase->setToolTip(line);

    btOK = new QPushButton(QStringLiteral("确定"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setGeometry(30, 200, 75, 27);
    btConnection = new QPushButton(QStringLiteral("连接设置…"), this);
    btConnection->setObjectName(QStringLiteral("btConnection"));
    btConnection->setGeometry(119, 200, 90, 27);
    btCancel = new QPushButton(QStringLiteral("关闭"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(223, 200, 75, 27);
    // Enter acts only in the password box, never through a default button.
    btOK->setAutoDefault(false);
    btConnection->setAutoDefault(false);
    btCancel->setAutoDefault(false);

    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, btOK);
    setTabOrder(btOK, btConnection);
    setTabOrder(btConnection, btCancel);

    connect(btOK, &QPushButton::clicked, this, &TForm_UserLogin::btOKClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_UserLogin::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btConnection, &QPushButton::clicked, this, &TForm_UserLogin::btConnectionClick);
}

void TForm_UserLogin::btConnectionClick() {
    TForm_ConnectionSet window(&m_db, this);
    if (modal::run(window) == QDialog::Accepted)
        done(ConnectionChanged);
}

void TForm_UserLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per opening: a window restored from the task bar is shown again by the
    // window system, and must not start the attempt count afresh.
    if (!event->spontaneous())
        FormShow();
}

void TForm_UserLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(46, 125, 90));
    g.setColorAt(0.32, QColor(226, 240, 230));
    g.setColorAt(1, QColor(250, 252, 250));
    p.fillRect(rect(), g);
    QFont f = font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 18, width(), 40), Qt::AlignCenter, QStringLiteral("青禾人事档案管理"));
}

void TForm_UserLogin::FormShow() {
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    Edit1->clear();
    TryCount = 0;
    LoginOK = false;
    try {
        const QStringList names = store::UserStore(m_db).names();
        ComboBox1->addItems(names);
        // The box ends up showing the last user of the table.
        ComboBox1->setEditText(names.isEmpty() ? QString() : names.constLast());
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开用户表失败！"), this);
    }
    // With a name already offered, the password is what is left to type.
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setFocus();
    else
        Edit1->setFocus();
}

void TForm_UserLogin::btOKClick() {
    ++TryCount;
    const QString name = ComboBox1->currentText().trimmed();
    try {
        const auto hash = store::UserStore(m_db).firstPasswordHash(name);
        LoginOK = hash && password::verify(Edit1->text(), *hash);
        if (LoginOK)
            LoginUser = name;
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开用户表错误！"), this);
        LoginOK = false;
        // A press that could not check anything is no attempt: without this, a
        // table error on the third press would lift the limit for good.
        --TryCount;
        return;
    }
    if (LoginOK) {
        accept();
        return;
    }
    Prompts::current().beep();
    if (TryCount >= 3) {
        Prompts::current().message(QStringLiteral("密码错误次数太多，程序即将中止"), this);
        LoginOK = false;
        reject();
        return;
    }
    Prompts::current().message(QStringLiteral("你输入的密码不正确，请重新输入"), this);
    Edit1->setFocus();
}
