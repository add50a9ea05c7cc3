/*
 * Runs the user-management window: a list of user names, a name box with two password boxes, and a
 * list of the running copies connected to the database. A mode field ties the buttons together. 新增
 * and 编辑 enable the password boxes and set Adding or Editing, 确定 writes according to that mode and
 * returns to Idle, and 取消 returns to Idle or, when already idle, closes the window. A click in the
 * list records its row in m_clickedRow, which 确定 later uses to find the row being edited. The
 * administrator's name is refused here for editing and removal, in addition to the refusals in the
 * store.
 */
#include "users/UUserSet.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "store/DbError.h"
#include "store/Presence.h"
#include "store/UserStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Shared by the 编辑 press and by 确定, which checks the name again.
const QString kNoEditAdmin = QStringLiteral("你不能编辑管理员用户");

} // namespace

TForm_UserSet::TForm_UserSet(store::Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_UserSet"));
    setWindowTitle(QStringLiteral("用户管理"));
    setFixedSize(420, 420);

    // Flat tool buttons along the top, 62 pixels apart.
    const auto flat = [this](const QString& text, const char* name, int left) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setGeometry(left, 8, 60, 26);
        return b;
    };
    SpeedButton1 = flat(QStringLiteral("新增"), "SpeedButton1", 10);
    SpeedButton2 = flat(QStringLiteral("编辑"), "SpeedButton2", 72);
    SpeedButton3 = flat(QStringLiteral("删除"), "SpeedButton3", 134);

    UserList = new QListWidget(this);
    UserList->setObjectName(QStringLiteral("UserList"));
    UserList->setGeometry(10, 42, 150, 208);

    // Each call adds an unstored caption at x 176 and returns the box at x 250 on the same row.
    const auto row = [this](const QString& caption, const char* name, int top) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(176, top, 72, 24);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(250, top, 158, 24);
        return edit;
    };
    Edit1 = row(QStringLiteral("用  户  名："), "Edit1", 56);
    Edit2 = row(QStringLiteral("密        码："), "Edit2", 96);
    Edit3 = row(QStringLiteral("确认密码："), "Edit3", 136);
    // Only the two password boxes are masked; the name box shows its text.
    for (QLineEdit* e : {Edit2, Edit3}) {
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    }

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(200, 206, 80, 28);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(310, 206, 80, 28);
    // Neither button is the default, so Enter in a box presses nothing.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto* connectedLabel = new QLabel(QStringLiteral("当前连接的用户："), this);
    connectedLabel->setGeometry(10, 262, 200, 22);
    BtnRefreshConnected = new QPushButton(QStringLiteral("刷新"), this);
    BtnRefreshConnected->setObjectName(QStringLiteral("BtnRefreshConnected"));
    BtnRefreshConnected->setGeometry(330, 258, 80, 26);
    BtnRefreshConnected->setAutoDefault(false);
    ConnectedList = new QTreeWidget(this);
    ConnectedList->setObjectName(QStringLiteral("ConnectedList"));
    ConnectedList->setGeometry(10, 288, 400, 122);
    ConnectedList->setRootIsDecorated(false);
    ConnectedList->setHeaderLabels(
        {QStringLiteral("用户"), QStringLiteral("计算机"), QStringLiteral("连接时间")});
    ConnectedList->setColumnWidth(0, 110);
    ConnectedList->setColumnWidth(1, 130);
    connect(BtnRefreshConnected, &QPushButton::clicked, this, &TForm_UserSet::FillConnectedList);

    // Moving the selection with the keyboard counts as a click too.
    connect(UserList, &QListWidget::itemClicked, this, &TForm_UserSet::UserListClick);
    // A mouse click can fire both signals and so run UserListClick twice. It only copies the row's
    // name and clears the passwords, so the repeat changes nothing.
    connect(UserList, &QListWidget::itemSelectionChanged, this, &TForm_UserSet::UserListClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_UserSet::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm_UserSet::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm_UserSet::SpeedButton3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_UserSet::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_UserSet::BitBtn2Click);
}

// Spontaneous shows, such as a restore from the task bar, skip FormShow, so an edit in progress is
// not reset.
void TForm_UserSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Every non-spontaneous show starts in Idle with freshly read lists, and the password boxes stay
// locked until 新增 or 编辑 is pressed.
void TForm_UserSet::FormShow() {
    m_mode = Mode::Idle;
    FillUserList();
    FillConnectedList();
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
}

// The list is cleared first, so a failed read leaves it empty rather than stale.
void TForm_UserSet::FillUserList() {
    UserList->clear();
    try {
        UserList->addItems(store::UserStore(m_db).names());
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开用户表失败！"), this);
    }
}

// The list is cleared before reading, so it stays empty on error. The 刷新 button also runs this
// method.
void TForm_UserSet::FillConnectedList() {
    ConnectedList->clear();
    QList<store::presence::Copy> copies;
    try {
        copies = store::presence::liveCopies(m_db);
    } catch (const store::DbError& e) {
        Prompts::current().message(QStringLiteral("读取当前连接的用户失败：") + e.text(), this);
        return;
    }
    for (const store::presence::Copy& c : copies) {
        // The entry whose id equals m_ownCopy gets the （本机） suffix on its user name.
        const QString user = c.id == m_ownCopy ? c.user + QStringLiteral("（本机）") : c.user;
        ConnectedList->addTopLevelItem(new QTreeWidgetItem({user, c.computer, c.since}));
    }
}

// Does not change the mode, so clicking another row while editing changes both the name box and
// the row 确定 will write.
void TForm_UserSet::UserListClick() {
    const int row = windowparts::selectedRow(UserList);
    if (row < 0)
        return;
    m_clickedRow = row;
    Edit1->setText(UserList->item(row)->text());
    Edit2->clear();
    Edit3->clear();
}

// Ignores the selection and leaves m_clickedRow as it is; only the boxes and the mode change.
void TForm_UserSet::SpeedButton1Click() {
    Edit1->clear();
    Edit2->setEnabled(true);
    Edit3->setEnabled(true);
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
    m_mode = Mode::Adding;
}

// The name box keeps the text of the clicked row, so the user can change it into the new name.
void TForm_UserSet::SpeedButton2Click() {
    const int row = windowparts::selectedRow(UserList);
    if (row < 0) {
        Prompts::current().message(QStringLiteral("请选择要编辑的用户"), this);
        return;
    }
    if (store::UserStore::isAdministrator(UserList->item(row)->text())) {
        Prompts::current().message(kNoEditAdmin, this);
        return;
    }
    Edit2->setEnabled(true);
    Edit3->setEnabled(true);
    Edit2->clear();
    Edit3->clear();
    Edit1->setFocus();
    m_mode = Mode::Editing;
}

// No confirmation is asked. removeAll takes out every row with the selected name, and any
// exception, not only DbError, is reported.
void TForm_UserSet::SpeedButton3Click() {
    const int row = windowparts::selectedRow(UserList);
    if (row < 0) {
        Prompts::current().message(QStringLiteral("请选择要删除的用户"), this);
        return;
    }
    const QString name = UserList->item(row)->text();
    if (store::UserStore::isAdministrator(name)) {
        Prompts::current().message(QStringLiteral("你不能删除管理员用户"), this);
        return;
    }
    try {
        store::UserStore(m_db).removeAll(name);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    UserList->clear();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    FillUserList();
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
}

// The checks run in order. Idle does nothing, unequal passwords give a message, and then an empty
// trimmed name or an empty password returns silently. Example: the name "  clerk " is stored as
// "clerk", while the password is taken untrimmed.
void TForm_UserSet::BitBtn1Click() {
    if (m_mode == Mode::Idle)
        return;
    if (Edit2->text() != Edit3->text()) {
        Prompts::current().message(QStringLiteral("两次输入的密码不相同，请重新输入密码"), this);
        Edit2->setFocus();
        return;
    }
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty() || Edit2->text().isEmpty())
        return;

    // add appends to the table, so appending the name to the list keeps the list and the table in
    // the same order without a refill.
    if (m_mode == Mode::Adding) {
        try {
            store::UserStore(m_db).add(name, Edit2->text());
        } catch (const store::DbError&) {
            Prompts::current().beep();
            Prompts::current().message(QStringLiteral("增加用户失败"), this);
            return;
        }
        Prompts::current().message(QStringLiteral("增加用户成功"), this);
        UserList->addItem(name);
    } else {
        // The row that stood at the clicked position when the list was filled.
        const QString oldName = m_clickedRow >= 0 && m_clickedRow < UserList->count()
                                    ? UserList->item(m_clickedRow)->text()
                                    : QString();
        // The entry clicked last may have changed since "编辑": the row written
        // now is what counts.
        if (store::UserStore::isAdministrator(oldName)) {
            Prompts::current().message(kNoEditAdmin, this);
            return;
        }
        try {
            // Only Done gets a success message. Other results pass silently but still end in a
            // refill and a return to Idle.
            if (store::UserStore(m_db).updateFirst(oldName, name, Edit2->text()) ==
                store::UserStore::Update::Done)
                Prompts::current().message(QStringLiteral("编辑用户成功"), this);
        } catch (const store::DbError&) {
            Prompts::current().beep();
            Prompts::current().message(QStringLiteral("编辑用户失败"), this);
            // A failed write, here or in adding, returns before the reset, so the mode and boxes
            // stay ready for another try.
            return;
        }
        // Refilled because a rename changes a row in place.
        FillUserList();
    }
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    m_mode = Mode::Idle;
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
}

// The first press leaves Adding or Editing; a press while Idle closes the window.
void TForm_UserSet::BitBtn2Click() {
    if (m_mode == Mode::Idle) {
        close();
        return;
    }
    toIdle();
}

// Returns to the state FormShow leaves, except that the connected list is not reread.
void TForm_UserSet::toIdle() {
    m_mode = Mode::Idle;
    FillUserList();
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
}
