/*
 * Award-and-penalty window: a HistoryWindow for the awardAndPenalize kind, with the employee's two
 * departments shown read-only, a type drop-down, and dates and reasons for the award and for its
 * lifting. The constructor creates the inputs, lays them out row by row, then binds each one to
 * its column with setFields. The base runs load, save and the other commands, calling loadInputs
 * to refill the type list and picked to copy the departments of the chosen employee.
 */
#include "history/UAwardAndPenalize.h"

#include "history/HistoryGrid.h"
#include "history/USelectEmployee.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Award is the type every load step puts back into the drop-down.
const QString Award = QStringLiteral("奖励");
const QString Penalty = QStringLiteral("惩罚");

} // namespace

TForm_AwardAndPenalize::TForm_AwardAndPenalize(store::Database& db, const CurrentEmployee& employee,
                                               QWidget* parent)
    : HistoryWindow(db, history::kinds::awardAndPenalize(), employee, parent) {
    setObjectName(QStringLiteral("TForm_AwardAndPenalize"));
    Edit2 = lineEdit("Edit2");
    Edit3 = lineEdit("Edit3");
    // The departments are never typed: they start from the current employee and are replaced by
    // the picker's values after each pick.
    Edit2->setEnabled(false);
    Edit3->setEnabled(false);
    Edit2->setText(employee.firstDept);
    Edit3->setText(employee.secondDept);
    ComboBox1 = dropDown("ComboBox1");
    AwardDateTime = datePicker("AwardDateTime");
    Edit4 = lineEdit("Edit4");
    StopAwardDateTime = datePicker("StopAwardDateTime");
    Edit5 = lineEdit("Edit5");
    // Pressing Enter in the last input saves, as the save button does.
    connect(Edit5, &QLineEdit::returnPressed, this, &HistoryWindow::SaveClick);

    addRow(QStringLiteral("一级部门："), {Edit2});
    addRow(QStringLiteral("二级部门："), {Edit3});
    addRow(QStringLiteral("奖惩类型："), {ComboBox1});
    addRow(QStringLiteral("奖惩日期："), {AwardDateTime});
    addRow(QStringLiteral("奖惩原因："), {Edit4});
    addRow(QStringLiteral("解除日期："), {StopAwardDateTime});
    addRow(QStringLiteral("解除原因："), {Edit5});
    finishPanel();

    // StopDate's picker starts a week ahead. Both reasons are emptied on load and are written only
    // when storable within 49 bytes; otherwise their message is shown and the column is left
    // alone.
    const int onLoad = Field::OnLoad;
    setFields(
        {{QStringLiteral("EmployeeID"), Edit1},
         {QStringLiteral("FirstDept"), Edit2},
         {QStringLiteral("SecondDept"), Edit3},
         {QStringLiteral("Type"), ComboBox1},
         {QStringLiteral("StartDate"), AwardDateTime},
         Field(QStringLiteral("StopDate"), StopAwardDateTime).daysAhead(7),
         Field(QStringLiteral("StartExplain"), Edit4, onLoad)
             .onlyWhen(49, QStringLiteral("因为\"奖惩原因\"为空或超过25个汉字，此资料将不保存")),
         Field(QStringLiteral("StopExplain"), Edit5, onLoad)
             .onlyWhen(49, QStringLiteral("因为\"解除原因\"为空或超过25个汉字，此资料将不保存"))});
}

// Rebuilds the list on each load, so any type typed earlier is replaced by Award.
void TForm_AwardAndPenalize::loadInputs() {
    ComboBox1->clear();
    ComboBox1->addItems({Award, Penalty});
    ComboBox1->setEditText(Award);
}

// The picker's Edit3 and Edit4 hold the chosen row's first- and second-level departments, as its
// select button fills them.
void TForm_AwardAndPenalize::picked(TForm_SelectEmployee& picker) {
    Edit2->setText(picker.Edit3->text());
    Edit3->setText(picker.Edit4->text());
}
