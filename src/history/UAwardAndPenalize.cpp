#include "history/UAwardAndPenalize.h"

#include "history/HistoryGrid.h"
#include "history/USelectEmployee.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

const QString Award = QStringLiteral("奖励");
const QString Penalty = QStringLiteral("惩罚");

const history::Kind& awardKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::awardAndPenalize();
        k.gridName = QStringLiteral("DBGridLeave");
        k.queryName = QStringLiteral("ADOQAward");
        const char* const columns[][2] = {
            {"AP_EmployeeID", "职工编号"}, {"AP_Type", "奖惩"},
            {"AP_FirstDept", "一级部门"},  {"AP_SecondDept", "二级部门"},
            {"AP_StartDate", "奖惩日期"},  {"AP_StartExplain", "奖惩原因"},
            {"AP_StopDate", "解除日期"},   {"AP_StopExplain", "解除原因"}};
        for (const auto& c : columns)
            k.gridColumns.append(
                {QString::fromLatin1(c[0]), QStringLiteral("TEXT"), QString::fromUtf8(c[1]), 80});
        k.save = {QStringLiteral("AddAwardRecord"), QStringLiteral("确 定")};
        k.reset = {QStringLiteral("ResetRecord"), QStringLiteral(" 重 设")};
        k.edit = {QStringLiteral("EditAwardRecord"), QStringLiteral("编辑记录")};
        k.remove = {QStringLiteral("DeleteAwardRecord"), QStringLiteral("删除记录")};
        k.showAll = {QStringLiteral("SpeedButton1"), QStringLiteral("显示全部记录")};
        k.output = {QStringLiteral("OutputAwardRecord"), QStringLiteral("导出记录")};
        k.updateCaption = QStringLiteral("更 新");
        k.titleSuffix = QStringLiteral(" 的奖惩记录");
        k.pickedTitleSuffix = QStringLiteral("的奖惩记录");
        const QString cannotOpen = QStringLiteral("无法打开奖惩表，请检查数据库文件是否存在");
        k.loadFailed = {cannotOpen};
        k.editEmpty = QStringLiteral("请选中一条记录");
        k.deleteEmpty = {QStringLiteral("请选中一条记录")};
        k.showAllFailed = {cannotOpen};
        k.checks = history::awardChecks();
        k.insertFailed = {cannotOpen};
        k.updateFailed = {cannotOpen};
        k.inserted = QStringLiteral("添加成功");
        k.updated = k.inserted;
        k.updateNeedsNumber = true;
        k.resetAction = history::Kind::Reset::LoadStep;
        return k;
    }();
    return kind;
}

} // namespace

TForm_AwardAndPenalize::TForm_AwardAndPenalize(store::Database& db, const CurrentEmployee& employee,
                                               QWidget* parent)
    : HistoryWindow(db, awardKind(), employee, parent) {
    setObjectName(QStringLiteral("TForm_AwardAndPenalize"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    Edit2->setText(employee.firstDept);
    Edit3->setText(employee.secondDept);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    AwardDateTime = history::datePicker(GroupBox1, QStringLiteral("AwardDateTime"));
    Edit4 = edit("Edit4");
    StopAwardDateTime = history::datePicker(GroupBox1, QStringLiteral("StopAwardDateTime"));
    Edit5 = edit("Edit5");
    connect(Edit5, &QLineEdit::returnPressed, this, &HistoryWindow::SaveClick);

    addRow(QStringLiteral("一级部门："), {Edit2});
    addRow(QStringLiteral("二级部门："), {Edit3});
    addRow(QStringLiteral("奖惩类型："), {ComboBox1});
    addRow(QStringLiteral("奖惩日期："), {AwardDateTime});
    addRow(QStringLiteral("奖惩原因："), {Edit4});
    addRow(QStringLiteral("解除日期："), {StopAwardDateTime});
    addRow(QStringLiteral("解除原因："), {Edit5});
    finishPanel();

    const int onLoad = Field::OnLoad;
    setFields(
        {{QStringLiteral("AP_EmployeeID"), Edit1},
         {QStringLiteral("AP_FirstDept"), Edit2},
         {QStringLiteral("AP_SecondDept"), Edit3},
         {QStringLiteral("AP_Type"), ComboBox1},
         {QStringLiteral("AP_StartDate"), AwardDateTime},
         Field(QStringLiteral("AP_StopDate"), StopAwardDateTime).daysAhead(7),
         Field(QStringLiteral("AP_StartExplain"), Edit4, onLoad)
             .onlyWhen(49, QStringLiteral("因为\"奖惩原因\"为空或超过25个汉字，此资料将不保存")),
         Field(QStringLiteral("AP_StopExplain"), Edit5, onLoad)
             .onlyWhen(49, QStringLiteral("因为\"解除原因\"为空或超过25个汉字，此资料将不保存"))});
}

void TForm_AwardAndPenalize::loadInputs() {
    ComboBox1->clear();
    ComboBox1->addItems({Award, Penalty});
    ComboBox1->setEditText(Award);
}

void TForm_AwardAndPenalize::picked(TForm_SelectEmployee& picker) {
    Edit2->setText(picker.Edit3->text());
    Edit3->setText(picker.Edit4->text());
}
