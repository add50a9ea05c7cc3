#include "history/UCultivate.h"

#include "history/HistoryGrid.h"

#include <QDateEdit>
#include <QLineEdit>

namespace {

const history::Kind& cultivateKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::cultivate();
        k.gridName = QStringLiteral("DBGridCultivate");
        k.queryName = QStringLiteral("ADOQCultivate");
        const char* const columns[][2] = {
            {"Cultivate_EmployeeID", "职工编号"}, {"Cultivate_Speciality", "培训专业"},
            {"Cultivate_Mode", "培训方式"},       {"Cultivate_StartDate", "开始日期"},
            {"Cultivate_StopDate", "结束日期"},   {"Cultivate_Corp", "培训单位"},
            {"Cultivate_Outlay", "培训经费"},     {"Cultivate_Result", "培训结果"}};
        for (const auto& c : columns)
            k.gridColumns.append(
                {QString::fromLatin1(c[0]), QStringLiteral("TEXT"), QString::fromUtf8(c[1]), 80});
        k.save = {QStringLiteral("AddCultivateRecord"), QStringLiteral("确定")};
        k.reset = {QStringLiteral("ResetRecord"), QStringLiteral(" 重 设")};
        k.edit = {QStringLiteral("EditCultivateRecord"), QStringLiteral("编辑")};
        k.remove = {QStringLiteral("DeleteCultivateRecord"), QStringLiteral("删除")};
        k.showAll = {QStringLiteral("SBAllRecord"), QStringLiteral("显示全部记录")};
        k.output = {QStringLiteral("OutputCultivateRecord"), QStringLiteral("导出")};
        k.titleSuffix = QStringLiteral(" 的培训记录");
        k.pickedTitleSuffix = QStringLiteral("的培训记录");
        const QString cannotOpen = QStringLiteral("打开培训记录表失败，请检查数据库是否存在");
        k.loadFailed = {cannotOpen};
        k.editEmpty = QStringLiteral("请选择一条记录");
        k.deleteEmpty = {QStringLiteral("请选中一条记录")};
        k.loadAfterDelete = true;
        k.showAllFailed = {cannotOpen};
        k.checks = history::cultivateChecks();
        k.insertFailed = {QStringLiteral("插入培训记录出错，请检查数据库文件是否存在")};
        k.updateFailed = k.insertFailed;
        k.updated = QStringLiteral("更新成功");
        k.resetAction = history::Kind::Reset::LoadStep;
        return k;
    }();
    return kind;
}

} // namespace

TForm_Cultivate::TForm_Cultivate(store::Database& db, const CurrentEmployee& employee,
                                 QWidget* parent)
    : HistoryWindow(db, cultivateKind(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Cultivate"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    StartDateTime = history::datePicker(GroupBox1, QStringLiteral("StartDateTime"));
    StopDateTime = history::datePicker(GroupBox1, QStringLiteral("StopDateTime"));
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    history::allowOnly(Edit5, QStringLiteral("0123456789"));

    addRow(QStringLiteral("培训专业："), {Edit2});
    addRow(QStringLiteral("培训方式："), {Edit3});
    addRow(QStringLiteral("开始日期："), {StartDateTime});
    addRow(QStringLiteral("结束日期："), {StopDateTime});
    addRow(QStringLiteral("培训单位："), {Edit4});
    addRow(QStringLiteral("培训经费："), {Edit5});
    addRow(QStringLiteral("培训结果："), {Edit6});
    finishPanel();

    // The program's short date form is yyyy-mm-dd, so training dates are
    // written like every other date.
    const int onLoad = Field::OnLoad;
    setFields({{QStringLiteral("Cultivate_EmployeeID"), Edit1},
               {QStringLiteral("Cultivate_Speciality"), Edit2, onLoad},
               {QStringLiteral("Cultivate_Mode"), Edit3, onLoad},
               {QStringLiteral("Cultivate_Corp"), Edit4, onLoad},
               {QStringLiteral("Cultivate_Outlay"), Edit5, onLoad},
               {QStringLiteral("Cultivate_Result"), Edit6, onLoad},
               {QStringLiteral("Cultivate_StartDate"), StartDateTime},
               {QStringLiteral("Cultivate_StopDate"), StopDateTime}});
}
