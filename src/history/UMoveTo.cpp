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

namespace {

const history::Kind& moveToKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::moveTo();
        k.gridName = QStringLiteral("DBGridMoveTo");
        k.queryName = QStringLiteral("ADOQMoveTo");
        struct Listed {
            const char* name;
            const char* title;
            int width;
        };
        const Listed columns[] = {{"MT_EmployeeID", "职工编号", 80},
                                  {"MT_Date", "调动日期", 80},
                                  {"MT_Explain", "调动原由", 120},
                                  {"MT_OldFirstDept", "调动前一级部门", 100},
                                  {"MT_OldSecondDept", "调动前二级部门", 100},
                                  {"MT_NewFirstDept", "调动后一级部门", 100},
                                  {"MT_NewSecondDept", "调动后部门", 100},
                                  {"MT_OldPay", "调动前工资", 80},
                                  {"MT_NewPay", "调动后工资", 80}};
        for (const Listed& c : columns)
            k.gridColumns.append({QString::fromLatin1(c.name), QStringLiteral("TEXT"),
                                  QString::fromUtf8(c.title), c.width});
        k.save = {QStringLiteral("AddMTRecord"), QStringLiteral("确定")};
        k.edit = {QStringLiteral("EditMTRecord"), QStringLiteral("编辑记录")};
        k.remove = {QStringLiteral("DeleteMTRecord"), QStringLiteral("删除记录")};
        k.showAll = {QStringLiteral("SBshowAll"), QStringLiteral("显示全部记录")};
        k.output = {QStringLiteral("OutputMTRecord"), QStringLiteral("导出记录")};
        k.titleSuffix = QStringLiteral(" 的调动表");
        k.pickedTitleSuffix = QStringLiteral("的调动表");
        k.loadSetsAddMode = false;
        k.loadWithEmptyNumber = true;
        k.loadFailed = {QStringLiteral("无法打开调动表"), true};
        k.editEmpty = QStringLiteral("请选择一条记录！");
        k.copyFailed = {QStringLiteral("打开调动表失败"), true};
        k.deleteEmpty = {QStringLiteral("请选中一条记录"), true};
        k.loadAfterDelete = true;
        k.showAllFailed = {QStringLiteral("无法打开调动表，请检查数据库文件是否存在"), true};
        k.insertFailed = {QStringLiteral("打开调动表失败"), true};
        k.updateFailed = k.insertFailed;
        k.updateNeedsNumber = true;
        k.loadWhenNothingSaved = false;
        k.failedUpdateKeepsAll = true;
        return k;
    }();
    return kind;
}

} // namespace

TForm_MoveTo::TForm_MoveTo(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, moveToKind(), employee, parent) {
    setObjectName(QStringLiteral("TForm_MoveTo"));
    MoveToDateTime = history::datePicker(GroupBox1, QStringLiteral("MoveToDateTime"));
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(GroupBox1);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    ComboBox1 = combo("ComboBox1");
    ComboBox2 = combo("ComboBox2");
    ComboBox3 = combo("ComboBox3");
    ComboBox4 = combo("ComboBox4");
    ComboBox1->setEditText(employee.firstDept);
    ComboBox2->setEditText(employee.secondDept);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    history::allowOnly(Edit2, QStringLiteral("0123456789"));
    history::allowOnly(Edit3, QStringLiteral("0123456789"));
    connect(Edit4, &QLineEdit::returnPressed, this, &HistoryWindow::SaveClick);
    connect(ComboBox3, &QComboBox::activated, this, &TForm_MoveTo::ComboBox3Click);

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

    const int afterSave = Field::AfterSave;
    setFields({{QStringLiteral("MT_EmployeeID"), Edit1},
               Field(QStringLiteral("MT_OldPay"), Edit2, afterSave).onlyWhen(9),
               Field(QStringLiteral("MT_NewPay"), Edit3, afterSave).onlyWhen(9),
               Field(QStringLiteral("MT_Explain"), Edit4, afterSave).onlyWhen(49),
               {QStringLiteral("MT_Date"), MoveToDateTime},
               {QStringLiteral("MT_OldFirstDept"), ComboBox1},
               {QStringLiteral("MT_OldSecondDept"), ComboBox2},
               {QStringLiteral("MT_NewFirstDept"), ComboBox3},
               {QStringLiteral("MT_NewSecondDept"), ComboBox4}});
}

void TForm_MoveTo::afterListOpened() {
    ComboBox3->clear();
    ComboBox3->clearEditText();
    try {
        ComboBox3->addItems(history::moveToFirstLevel(store::DeptStore(m_db).all()));
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库是否存在"), this);
    }
    // Adding entries chooses none of them.
    ComboBox3->setEditText(QString());
}

void TForm_MoveTo::ComboBox3Click() {
    const QString chosen = ComboBox3->currentText();
    if (chosen.isEmpty())
        return;
    const QString none = QStringLiteral("无");
    ComboBox4->clear();
    ComboBox4->addItem(none);
    ComboBox4->setEditText(none);
    try {
        ComboBox4->addItems(history::moveToSecondLevel(store::DeptStore(m_db).all(), chosen));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库文件是否存在"),
                                   this);
    }
}

void TForm_MoveTo::picked(TForm_SelectEmployee& picker) {
    ComboBox1->setEditText(picker.chosenText(QStringLiteral("employee_firstdept")));
    ComboBox2->setEditText(picker.chosenText(QStringLiteral("employee_seconddept")));
}
