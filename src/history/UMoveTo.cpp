/*
 * Department-move window: a HistoryWindow for the moveTo kind holding the move date, the old and
 * new departments as drop-downs, old and new pay, and a reason. The list opening fills the new
 * first-level drop-down from the dept table, and choosing an entry there (ComboBox3Click) reloads
 * the second-level one. A pick sets the old departments from the picker's chosen row. Saving
 * writes only the move record.
 */
#include "history/UMoveTo.h"

#include "common/Prompts.h"
#include "history/HistoryGrid.h"
#include "history/MoveToDepts.h"
#include "history/USelectEmployee.h"
#include "store/DbError.h"
#include "store/DeptStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TForm_MoveTo::TForm_MoveTo(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, history::kinds::moveTo(), employee, parent) {
    setObjectName(QStringLiteral("TForm_MoveTo"));
    MoveToDateTime = datePicker("MoveToDateTime");
    ComboBox1 = dropDown("ComboBox1");
    ComboBox2 = dropDown("ComboBox2");
    ComboBox3 = dropDown("ComboBox3");
    ComboBox4 = dropDown("ComboBox4");
    // The old departments start from the current employee, and picked replaces them for a chosen
    // one.
    ComboBox1->setEditText(employee.firstDept);
    ComboBox2->setEditText(employee.secondDept);
    Edit2 = lineEdit("Edit2");
    Edit3 = lineEdit("Edit3");
    Edit4 = lineEdit("Edit4");
    // Both pay boxes accept digits only.
    history::allowOnly(Edit2, QStringLiteral("0123456789"));
    history::allowOnly(Edit3, QStringLiteral("0123456789"));
    connect(Edit4, &QLineEdit::returnPressed, this, &HistoryWindow::SaveClick);
    // activated fires only when an entry is chosen from the list, so typing a name does not reload
    // the second level.
    connect(ComboBox3, &QComboBox::activated, this, &TForm_MoveTo::ComboBox3Click);

    // A grey note under the inputs says that saving here does not move the employee.
    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* note = new QLabel(QStringLiteral("注：本功能只作为记录的增加与\n"
                                           "编辑，任何操作不会影响到该职工的\n"
                                           "实际记录，要想调动该职工请使用编\n"
                                           "辑菜单下的'移动到其它部门'功能处理"),
                            GroupBox2);
    note->setStyleSheet(QStringLiteral("color: grey;"));
    (new QVBoxLayout(GroupBox2))->addWidget(note);

    addRow(QStringLiteral("调动日期："), {MoveToDateTime});
    addRow(QStringLiteral("原  部  门："), {ComboBox1});
    addRow(QString(), {ComboBox2});
    addRow(QStringLiteral("新  部  门："), {ComboBox3});
    addRow(QString(), {ComboBox4});
    addRow(QStringLiteral("原  工  资："), {Edit2});
    addRow(QStringLiteral("新  工  资："), {Edit3});
    addRow(QStringLiteral("调动原因："), {Edit4});
    addToPanel(GroupBox2);
    finishPanel();

    // Pay and reason are emptied after a save and written only within 9 and 49 bytes. Their
    // refused message is empty, so a refused value is left out silently. The date and departments
    // carry over.
    const int afterSave = Field::AfterSave;
    setFields({{QStringLiteral("EmployeeID"), Edit1},
               Field(QStringLiteral("OldPay"), Edit2, afterSave).onlyWhen(9),
               Field(QStringLiteral("NewPay"), Edit3, afterSave).onlyWhen(9),
               Field(QStringLiteral("Explain"), Edit4, afterSave).onlyWhen(49),
               {QStringLiteral("Date"), MoveToDateTime},
               {QStringLiteral("OldFirstDept"), ComboBox1},
               {QStringLiteral("OldSecondDept"), ComboBox2},
               {QStringLiteral("NewFirstDept"), ComboBox3},
               {QStringLiteral("NewSecondDept"), ComboBox4}});
}

// Clears both the entries and the text before refilling, so each load starts from the table's
// current first-level departments.
void TForm_MoveTo::afterListOpened() {
    ComboBox3->clear();
    ComboBox3->clearEditText();
    try {
        ComboBox3->addItems(history::moveToFirstLevel(store::DeptStore(m_db).all()));
    } catch (const store::DbError&) {
        // A failed read beeps and leaves the drop-down empty.
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库是否存在"), this);
    }
    // Adding entries chooses none of them.
    ComboBox3->setEditText(QString());
}

// Reads the dept table again on each choice. For rows A (id 1, upId 0) and B (id 2, upId 1),
// choosing A gives the entries "无" and "B", with "无" shown.
void TForm_MoveTo::ComboBox3Click() {
    const QString chosen = ComboBox3->currentText();
    // An empty choice leaves the second-level drop-down as it was.
    if (chosen.isEmpty())
        return;
    const QString none = QStringLiteral("无");
    ComboBox4->clear();
    ComboBox4->addItem(none);
    ComboBox4->setEditText(none);
    try {
        // If the read fails, only "无" remains as entry and text.
        ComboBox4->addItems(history::moveToSecondLevel(store::DeptStore(m_db).all(), chosen));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库文件是否存在"),
                                   this);
    }
}

// Reads the chosen row's department columns directly, rather than the picker's hidden edits.
void TForm_MoveTo::picked(TForm_SelectEmployee& picker) {
    ComboBox1->setEditText(picker.chosenText(QStringLiteral("employee_firstdept")));
    ComboBox2->setEditText(picker.chosenText(QStringLiteral("employee_seconddept")));
}
