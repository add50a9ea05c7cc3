/*
 * Edits the two-level department tree: the first-level departments on the left and, for the
 * selected one, its second-level departments on the right, each with an entry line and add, rename
 * and delete buttons. Every list entry carries its dept_id, and rename and delete act on that id
 * through DeptStore. A second-level department is added under the id lastFirstLevelId finds for
 * the selected first-level name. m_firstIndex remembers which first-level row the right list
 * belongs to, and m_filling keeps the selection signal from reloading the right list while entries
 * are cleared or removed. Adds and deletes update the lists in place; a rename refills its list.
 */
#include "settings/UDeptSet.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "settings/SettingsRules.h"
#include "settings/Ueditform.h"
#include "store/DbError.h"
#include "store/DeptStore.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
// Shown for any name isValidSettingText refuses, an empty one included.
const QString kBadName = QStringLiteral("请输入正确的部门名称(不能超过25个字)");
const QString kChooseFirst = QStringLiteral("请选择要添加到的一级部门！");
const QString kConfirmDelete = QStringLiteral("确实要删除当前部门以及部门中所有记录吗？");
const QString kRenameFailed = QStringLiteral("您的操作有误，请选择您要修改的部门");
const QString kDeleteFailed = QStringLiteral("您的操作有误，请选择您要删除的部门");

// Each entry carries the dept_id of its row: renaming and deleting act on that row,
// not on every department of the same name.
constexpr int DeptIdRole = Qt::UserRole;

void addDept(QListWidget* list, int deptId, const QString& name) {
    auto* item = new QListWidgetItem(name, list);
    item->setData(DeptIdRole, deptId);
}

void addDepts(QListWidget* list, const QVector<store::Dept>& depts) {
    for (const store::Dept& d : depts)
        addDept(list, d.id, d.name);
}

// How many entries of list carry name: the namesakes the user sees, so that a
// department another user added meanwhile is not added a second time.
int namesakes(const QListWidget* list, const QString& name) {
    // Example: with two entries reading A, namesakes(list, "A") gives 2.
    return int(list->findItems(name, Qt::MatchExactly).size());
}

int deptIdOf(const QListWidget* list, int row) {
    // toInt gives 0 for an entry without the role, but every entry here is added through addDept
    // and carries an id.
    return list->item(row)->data(DeptIdRole).toInt();
}
} // namespace

TForm_DeptSet::TForm_DeptSet(store::Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_DeptSet"));
    setWindowTitle(QStringLiteral("部门设置"));
    setFixedSize(409, 338);
    windowparts::fillBackground(this, windowparts::Face);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 393, 326);

    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(13);
    listFont.setBold(true);
    // Builds one column at the given left edge and hands the widgets back through the reference
    // parameters, so the members exist before the naming loop and the connects below.
    const auto makeColumn = [&](int left, const QString& title, QLabel*& label, QListWidget*& list,
                                QLineEdit*& edit, QPushButton*& add, QPushButton*& rename,
                                QPushButton*& remove) {
        label = new QLabel(title, GroupBox1);
        label->setGeometry(left, 12, 177, 18);
        label->setStyleSheet(QStringLiteral("color: teal;"));
        list = new QListWidget(GroupBox1);
        list->setGeometry(left, 32, 177, 217);
        list->setFont(listFont);
        edit = new QLineEdit(GroupBox1);
        edit->setGeometry(left, 256, 177, 24);
        add = new QPushButton(QStringLiteral("添加"), GroupBox1);
        add->setGeometry(left, 288, 55, 27);
        rename = new QPushButton(QStringLiteral("编辑"), GroupBox1);
        rename->setGeometry(left + 61, 288, 55, 27);
        remove = new QPushButton(QStringLiteral("删除"), GroupBox1);
        remove->setGeometry(left + 122, 288, 55, 27);
        for (QPushButton* b : {add, rename, remove})
            b->setAutoDefault(false);
    };
    makeColumn(12, QStringLiteral("一级部门"), Label1, FirstDeptList, Edit1, addFirst, EditFirst,
               delectFirst);
    makeColumn(204, QStringLiteral("二级部门"), Label2, SecondDeptList, Edit2, addsecond, BitBtn2,
               deleteSecond);
    // Names are set only after both columns exist, since makeColumn creates the widgets but names
    // none of them.
    const std::pair<QObject*, const char*> names[] = {
        {Label1, "Label1"},       {Label2, "Label2"},       {FirstDeptList, "FirstDeptList"},
        {Edit1, "Edit1"},         {Edit2, "Edit2"},         {SecondDeptList, "SecondDeptList"},
        {addFirst, "addFirst"},   {EditFirst, "EditFirst"}, {delectFirst, "delectFirst"},
        {addsecond, "addsecond"}, {BitBtn2, "BitBtn2"},     {deleteSecond, "deleteSecond"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));

    // Ignored while m_filling is set, as while a first-level entry is removed, and when the
    // selection becomes empty, so the right list is not reloaded for no row.
    connect(FirstDeptList, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling && windowparts::selectedRow(FirstDeptList) >= 0)
            FirstDeptListClick();
    });
    // A click on the entry already selected changes no selection, so this reloads the right list
    // anyway; a click on a new entry fires both signals and runs the same query twice.
    connect(FirstDeptList, &QListWidget::itemClicked, this, [this] {
        if (windowparts::selectedRow(FirstDeptList) >= 0)
            FirstDeptListClick();
    });
    connect(addFirst, &QPushButton::clicked, this, &TForm_DeptSet::addFirstClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_DeptSet::addFirstClick);
    connect(addsecond, &QPushButton::clicked, this, &TForm_DeptSet::addsecondClick);
    connect(Edit2, &QLineEdit::returnPressed, this, &TForm_DeptSet::addsecondClick);
    connect(EditFirst, &QPushButton::clicked, this, &TForm_DeptSet::EditFirstClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_DeptSet::BitBtn2Click);
    connect(delectFirst, &QPushButton::clicked, this, &TForm_DeptSet::delectFirstClick);
    connect(deleteSecond, &QPushButton::clicked, this, &TForm_DeptSet::deleteSecondClick);

    // A failing load is reported and the window opens with an empty first list.
    try {
        FillFirstDeptList();
    } catch (...) {
        reportCurrentException(this);
    }
}

void TForm_DeptSet::FillFirstDeptList() {
    m_filling = true;
    FirstDeptList->clear();
    m_filling = false;
    // After a refill nothing is selected; EditFirstClick sets m_firstIndex back to the renamed
    // row.
    addDepts(FirstDeptList, store::DeptStore(m_db).firstLevel());
}

void TForm_DeptSet::FillSecondDeptList() {
    m_filling = true;
    SecondDeptList->clear();
    m_filling = false;
    // Taken from the current selection each time; -1 leaves the right list empty and makes
    // addsecondClick ask for a first-level choice.
    m_firstIndex = windowparts::selectedRow(FirstDeptList);
    if (m_firstIndex < 0)
        return;
    addDepts(SecondDeptList,
             store::DeptStore(m_db).secondLevel(FirstDeptList->item(m_firstIndex)->text()));
}

void TForm_DeptSet::FirstDeptListClick() {
    try {
        FillSecondDeptList();
    } catch (...) {
        reportCurrentException(this);
    }
}

void TForm_DeptSet::addFirstClick() {
    const QString name = Edit1->text().trimmed();
    if (!settings::isValidSettingText(name)) {
        Prompts::current().message(kBadName, this);
        return;
    }
    int id = 0;
    try {
        // The namesake count comes from the entries shown, and the new row's id comes back for the
        // list entry.
        id = store::DeptStore(m_db).InsertDept(0, true, name, namesakes(FirstDeptList, name));
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // The entry is appended without a refill, so the rest of the list and its selection stay as
    // they are.
    addDept(FirstDeptList, id, name);
    Edit1->clear();
    Edit1->setFocus();
}

void TForm_DeptSet::addsecondClick() {
    // Both bounds are checked before item(m_firstIndex) is read.
    if (m_firstIndex < 0 || m_firstIndex >= FirstDeptList->count()) {
        Prompts::current().message(kChooseFirst, this);
        return;
    }
    const QString name = Edit2->text().trimmed();
    if (!settings::isValidSettingText(name)) {
        Prompts::current().message(kBadName, this);
        return;
    }
    int id = 0;
    try {
        store::DeptStore depts(m_db);
        // The parent id is found from the text of the selected row through lastFirstLevelId, not
        // from that row's stored id.
        const int parent = depts.lastFirstLevelId(FirstDeptList->item(m_firstIndex)->text());
        id = depts.InsertDept(parent, false, name, namesakes(SecondDeptList, name));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("您的操作有误，请选择要添加到的一级部门"), this);
        return;
    }
    addDept(SecondDeptList, id, name);
    Edit2->clear();
    Edit2->setFocus();
}

// Renames the department of the selected entry of list through the value editor,
// then fills the list again. Returns the selected row, or -1 when nothing was selected.
int TForm_DeptSet::renameSelected(QListWidget* list, void (TForm_DeptSet::*refill)()) {
    const int row = windowparts::selectedRow(list);
    if (row < 0) {
        Prompts::current().message(QStringLiteral("请先选择要修改的部门！"), this);
        return -1;
    }
    const int deptId = deptIdOf(list, row);
    // The editor starts from the entry's current text, and its result goes to ChangeDeptName for
    // the entry's id.
    const QString newName = TForm_Edit::editValue(list->item(row)->text(), this);
    try {
        store::DeptStore(m_db).ChangeDeptName(deptId, newName);
        (this->*refill)();
    } catch (const store::DbError&) {
        Prompts::current().message(kRenameFailed, this);
    }
    // The row comes back even when the rename failed, so EditFirstClick sets m_firstIndex in
    // either case.
    return row;
}

void TForm_DeptSet::EditFirstClick() {
    // m_firstIndex is set to the row the renamed entry had, so an add to the second level still
    // has a first-level row to use.
    if (const int row = renameSelected(FirstDeptList, &TForm_DeptSet::FillFirstDeptList); row >= 0)
        m_firstIndex = row;
}

void TForm_DeptSet::BitBtn2Click() {
    // FillSecondDeptList reads the first list's current selection, so the right list is only
    // filled again while a first-level entry is selected.
    renameSelected(SecondDeptList, &TForm_DeptSet::FillSecondDeptList);
}

// Asks, then deletes the department of the selected entry of list (with its
// children for a first-level entry). Returns the row deleted, or -1.
int TForm_DeptSet::deleteSelected(QListWidget* list, bool firstLevel) {
    const int row = windowparts::selectedRow(list);
    if (row < 0) {
        Prompts::current().message(QStringLiteral("请先选择要删除的部门！"), this);
        return -1;
    }
    // Cancelling returns -1 like an empty selection, so the callers change nothing.
    if (!Prompts::current().confirm(kConfirmDelete, this))
        return -1;
    try {
        store::DeptStore(m_db).DeleteDept(deptIdOf(list, row), firstLevel);
    } catch (const store::DbError&) {
        Prompts::current().message(kDeleteFailed, this);
        return -1;
    }
    return row;
}

void TForm_DeptSet::delectFirstClick() {
    const int row = deleteSelected(FirstDeptList, true);
    if (row < 0)
        return;
    // m_filling stops the removal and clearSelection from running FirstDeptListClick on a
    // neighbouring row.
    m_filling = true;
    delete FirstDeptList->takeItem(row);
    FirstDeptList->clearSelection();
    // The right list showed the deleted department's children, and m_firstIndex -1 makes a later
    // add ask for a first-level choice.
    SecondDeptList->clear();
    m_filling = false;
    m_firstIndex = -1;
}

void TForm_DeptSet::deleteSecondClick() {
    const int row = deleteSelected(SecondDeptList, false);
    if (row < 0)
        return;
    delete SecondDeptList->takeItem(row);
    // The list would choose the neighbour; nothing is chosen after a deletion.
    SecondDeptList->clearSelection();
}
