#include "history/UFamily.h"

#include "common/Prompts.h"
#include "history/HistoryGrid.h"
#include "store/DbError.h"
#include "store/PrepSetStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

store::Column column(const char* name, const char* title, int width) {
    return {QString::fromLatin1(name), QStringLiteral("TEXT"), QString::fromUtf8(title), width};
}

const history::Kind& familyKind() {
    static const history::Kind kind = [] {
        history::Kind k;
        k.table = &store::tables::family();
        k.gridName = QStringLiteral("DBGridFamily");
        k.queryName = QStringLiteral("ADOQFamily");
        k.gridColumns = {
            column("Family_EmployeeID", "职工编号", 60), column("Family_Name", "姓名", 60),
            column("Family_Birthday", "生日", 70),       column("Family_Work", "工作单位", 100),
            column("Family_Role", "担任职务", 60),       column("Family_polity", "政治面貌", 60),
            column("Family_Connection", "关联", 40),     column("Family_Tel", "联系电话", 90)};
        k.save = {QStringLiteral("AddFamilyRecord"), QStringLiteral("确 定")};
        k.reset = {QStringLiteral("ResetRecord"), QStringLiteral(" 重 设")};
        k.edit = {QStringLiteral("EditFaimlyRecord"), QStringLiteral("编辑记录")};
        k.remove = {QStringLiteral("DeleteFaimlyRecord"), QStringLiteral("删除记录")};
        k.showAll = {QStringLiteral("SpeedButton1"), QStringLiteral("显示全部记录")};
        k.output = {QStringLiteral("OutputFaimlyRecord"), QStringLiteral("导出记录")};
        k.titleSuffix = QStringLiteral(" 的家庭成员");
        k.pickedTitleSuffix = QStringLiteral("的家庭成员表");
        const QString cannotOpen = QStringLiteral("无法打开家庭成员表，请检查数据库文件是否存在");
        k.loadFailed = {cannotOpen};
        k.editEmpty = QStringLiteral("请选择一条记录！");
        k.copyFailed = {QStringLiteral("打开家庭成员表失败"), true};
        k.deleteEmpty = {QStringLiteral("请选中一条记录"), true};
        k.showAllFailed = {cannotOpen, true};
        k.checks = history::familyChecks();
        k.insertFailed = {QStringLiteral("插入家庭成员表出错")};
        k.updateFailed = {QStringLiteral("更新家庭成员表出错")};
        k.loadWhenNothingSaved = false;
        k.resetAction = history::Kind::Reset::ClearInputs;
        return k;
    }();
    return kind;
}

} // namespace

TForm_Family::TForm_Family(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, familyKind(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Family"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    BrithdayDateTime = history::datePicker(GroupBox1, QStringLiteral("BrithdayDateTime"));
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit6 = edit("Edit6");
    history::allowOnly(Edit6, QStringLiteral("0123456789-"));

    addRow(QStringLiteral("成员姓名："), {Edit2});
    addRow(QStringLiteral("成员关系："), {Edit3});
    addRow(QStringLiteral("出生日期："), {BrithdayDateTime});
    addRow(QStringLiteral("工作单位："), {Edit4});
    addRow(QStringLiteral("担任职务："), {Edit5});
    addRow(QStringLiteral("政治面貌："), {ComboBox1});
    addRow(QStringLiteral("联系电话："), {Edit6});
    finishPanel();

    const int reset = Field::OnReset;
    setFields({{QStringLiteral("Family_EmployeeID"), Edit1},
               {QStringLiteral("Family_Name"), Edit2, reset},
               {QStringLiteral("Family_Connection"), Edit3, reset},
               {QStringLiteral("Family_Birthday"), BrithdayDateTime},
               {QStringLiteral("Family_Work"), Edit4, reset},
               {QStringLiteral("Family_Role"), Edit5, reset},
               {QStringLiteral("Family_Polity"), ComboBox1, reset},
               {QStringLiteral("Family_Tel"), Edit6, reset}});
}

void TForm_Family::afterListOpened() {
    setItemsKeepText(ComboBox1, {});
    try {
        setItemsKeepText(ComboBox1, store::PrepSetStore(m_db).names(store::PrepSetStore::Polity));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("无法打开预设表，请检查数据库文件是否存在"),
                                   this);
    }
}
