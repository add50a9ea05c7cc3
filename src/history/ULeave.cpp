#include "history/ULeave.h"

#include "history/HistoryGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

store::Column column(const char* name, const char* title, int width) {
    return {QString::fromLatin1(name), QStringLiteral("TEXT"), QString::fromUtf8(title), width};
}

const QStringList& leaveKinds() {
    static const QStringList kinds{QStringLiteral("病假"), QStringLiteral("事假"),
                                   QStringLiteral("休假"), QStringLiteral("产假")};
    return kinds;
}

const history::Kind& leaveKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::leave();
        k.gridName = QStringLiteral("DBGridLeave");
        k.queryName = QStringLiteral("ADOQLeave");
        k.gridColumns = {
            column("Leave_EmployeeId", "职工编号", 60), column("Leave_Type", "请假类型", 60),
            column("Leave_StartDate", "请假日期", 70), column("Leave_StopDate", "收假日期", 70),
            column("Leave_Explain", "请假原因", 150)};
        k.numberColour = QStringLiteral("blue");
        k.select = {QStringLiteral("Button3"), QStringLiteral("选择")};
        k.save = {QStringLiteral("AddLeaveRecord"), QStringLiteral("确 定")};
        k.edit = {QStringLiteral("EditLeaveRecord"), QStringLiteral("编辑记录")};
        k.remove = {QStringLiteral("DeleteLeaveRecord"), QStringLiteral("删除记录")};
        k.showAll = {QStringLiteral("PlayAllLeaveRecord"), QStringLiteral("显示全部")};
        k.output = {QStringLiteral("OutputLeaveRecord"), QStringLiteral("导出记录")};
        k.titleSuffix = QStringLiteral(" 的假期表");
        k.pickedTitleSuffix = QStringLiteral(" 的假期表");
        k.loadWithEmptyNumber = true;
        k.loadFailed = {QStringLiteral("假期表打开失败，请检查数据库文件是否存在")};
        k.editEmpty = QStringLiteral("请选中一条记录");
        k.deleteEmpty = {QStringLiteral("请选择一条记录")};
        k.showAllFailed = {QStringLiteral("显示记录失败，请检查数据库文件是否存在")};
        k.checks = history::leaveChecks();
        k.insertFailed = {QStringLiteral("添加失败，请检查数据库文件是否存在")};
        k.updateFailed = k.insertFailed;
        k.inserted = QStringLiteral("添加成功");
        k.updated = k.inserted;
        return k;
    }();
    return kind;
}

} // namespace

TForm_Leave::TForm_Leave(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, leaveKind(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Leave"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(leaveKinds());
    ComboBox1->setEditText(QString());
    StartDateTime = history::datePicker(GroupBox1, QStringLiteral("StartDateTime"));
    StopDateTime = history::datePicker(GroupBox1, QStringLiteral("StopDateTime"));
    auto hour = [this](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedWidth(34);
        return e;
    };
    Edit2 = hour("Edit2", "8");
    Edit3 = hour("Edit3", "18");
    auto hourLabel = [this] {
        auto* l = new QLabel(QStringLiteral("时"), GroupBox1);
        l->setFixedWidth(l->sizeHint().width());
        return l;
    };
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));

    addRow(QStringLiteral("假期类型："), {ComboBox1});
    addRow(QStringLiteral("开始时间："), {StartDateTime, Edit2, hourLabel()});
    addRow(QStringLiteral("结束时间："), {StopDateTime, Edit3, hourLabel()});
    addRow(QStringLiteral("请假原因："), {});
    addToPanel(Memo1);
    finishPanel();

    const int afterSave = Field::AfterSave;
    setFields({Field(QStringLiteral("Leave_EmployeeID"), Edit1).untrimmed(),
               {QStringLiteral("Leave_Type"), ComboBox1, afterSave},
               {QStringLiteral("Leave_StartDate"), StartDateTime},
               {QStringLiteral("Leave_StopDate"), StopDateTime},
               {QStringLiteral("Leave_StartTime"), Edit2},
               {QStringLiteral("Leave_StopTime"), Edit3},
               Field(QStringLiteral("Leave_Explain"), Memo1, afterSave)
                   .onlyWhen(199, QStringLiteral("备注为空或太长(100个汉字以内)"))});
}

void TForm_Leave::loadInputs() {
    setItemsKeepText(ComboBox1, leaveKinds());
}
