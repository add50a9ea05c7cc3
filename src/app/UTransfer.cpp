/*
 * Shows one employee's number, name and current departments and lets the user pick new ones from
 * two lists read from the department table. The first-level list is filled when the dialog is
 * built; each choice there refills the second-level list with that department's children. OK
 * writes the two names through EmployeeStore::setDepartments, keyed by the number in Edit1,
 * reports the result and closes the dialog. Database errors are caught and shown as messages
 * rather than passed to the caller.
 */
#include "app/UTransfer.h"

#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeStore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shown for any DbError while a department list is being read.
const QString kTableError = QStringLiteral("无法打开数据表，请检查数据库文件是否存在");
}

// Keeps a reference to db, so the Database must outlive the dialog.
TForm_Transfer::TForm_Transfer(store::Database& db, const CurrentEmployee& employee,
                               QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_Transfer"));
    setWindowTitle(QStringLiteral("职工转移"));
    setFixedSize(351, 356);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    // Creates a caption and an edit on one grid row and hands both back through the reference
    // parameters, which is how the member pointers get set.
    auto makeField = [&](QLabel*& label, QLineEdit*& edit, const char* labelName,
                         const char* editName, const QString& caption, int row) {
        label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setStyleSheet(QStringLiteral("background-color: rgb(224, 237, 224);"));
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
    };
    makeField(Label3, Edit1, "Label3", "Edit1", QStringLiteral("职工编号："), 0);
    makeField(Label4, Edit2, "Label4", "Edit2", QStringLiteral("职工姓名："), 1);
    makeField(Label5, Edit3, "Label5", "Edit3", QStringLiteral("原  部  门："), 2);
    layout->addLayout(fields);

    GroupBox1 = new QGroupBox(QStringLiteral("请选择转移到的部门"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* lists = new QGridLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("一级部门"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("二级部门"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    FirstDeptList = new QListWidget(GroupBox1);
    FirstDeptList->setObjectName(QStringLiteral("FirstDeptList"));
    SecondDeptList = new QListWidget(GroupBox1);
    SecondDeptList->setObjectName(QStringLiteral("SecondDeptList"));
    QFont listFont = font();
    listFont.setPixelSize(13);
    listFont.setBold(true);
    FirstDeptList->setFont(listFont);
    SecondDeptList->setFont(listFont);
    lists->addWidget(Label1, 0, 0);
    lists->addWidget(Label2, 0, 1);
    lists->addWidget(FirstDeptList, 1, 0);
    lists->addWidget(SecondDeptList, 1, 1);
    layout->addWidget(GroupBox1, 1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    layout->addLayout(buttons);

    // currentRowChanged also fires on keyboard moves and when the list is cleared;
    // FirstDeptListClick copes with no current item.
    connect(FirstDeptList, &QListWidget::currentRowChanged, this,
            &TForm_Transfer::FirstDeptListClick);
    // A click on the entry already chosen refills the second list too, as every
    // click does, so that no second-level choice outlives it.
    connect(FirstDeptList, &QListWidget::itemClicked, this, &TForm_Transfer::FirstDeptListClick);
    connect(Button1, &QPushButton::clicked, this, &TForm_Transfer::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    FillFirstDeptList();
    Edit1->setText(employee.id);
    Edit2->setText(employee.name);
    // The old departments are joined by six dashes, e.g. "A" and "B" show as "A------B".
    Edit3->setText(employee.firstDept + QStringLiteral("------") + employee.secondDept);
}

// Clears first so that a refill never doubles the entries; on a DbError the list stays empty and a
// message is shown.
void TForm_Transfer::FillFirstDeptList() {
    FirstDeptList->clear();
    try {
        FirstDeptList->addItems(store::DeptStore(m_db).FillFirstDeptList());
    } catch (const store::DbError&) {
        Prompts::current().message(kTableError, this);
    }
}

// Empties the second-level list before refilling it, so its old choice cannot be taken for the new
// first-level department.
void TForm_Transfer::FirstDeptListClick() {
    SecondDeptList->clear();
    QListWidgetItem* item = FirstDeptList->currentItem();
    // No current item, as after a clear, leaves the second list empty.
    if (!item)
        return;
    try {
        SecondDeptList->addItems(store::DeptStore(m_db).FillSecondDeptList(item->text()));
    } catch (const store::DbError&) {
        Prompts::current().message(kTableError, this);
    }
}

// A first-level choice is required; without a second-level choice a message is shown and the
// employee is still moved, with the second-level name "无".
void TForm_Transfer::Button1Click() {
    QListWidgetItem* first = FirstDeptList->currentItem();
    if (!first) {
        Prompts::current().message(QStringLiteral("请选择要转移到的一级部门"), this);
        return;
    }
    const QString firstName = first->text();
    QString secondName;
    if (QListWidgetItem* second = SecondDeptList->currentItem()) {
        secondName = second->text();
    } else {
        Prompts::current().message(QStringLiteral("请选择要转移到的一级部门"), this);
        secondName = QStringLiteral("无");
    }
    try {
        // Edit1 is editable, so the number used here is whatever the field holds now; the returned
        // count is the number of employee rows changed.
        const int moved =
            store::EmployeeStore(m_db).setDepartments(Edit1->text(), firstName, secondName);
        // A changed number that matches nobody moved nobody: say so instead of
        // reporting a success.
        if (moved == 0)
            Prompts::current().message(QStringLiteral("没找到职工编号为：") + Edit1->text() +
                                           QStringLiteral(" 的职工"),
                                       this);
        else
            Prompts::current().message(Edit2->text() + QStringLiteral(" 已经成功转移到") +
                                           firstName + QStringLiteral(" ") + secondName,
                                       this);
    } catch (const store::DbError&) {
        // A failed update is reported, and the dialog still closes below.
        Prompts::current().message(QStringLiteral("更新职工表失败，请检查数据库文件是否存在"),
                                   this);
    }
    // Reached on every path past the first-level check, success, nobody found or failure alike.
    accept();
}
