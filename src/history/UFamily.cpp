/*
 * Family-member window: a HistoryWindow for the family kind whose constructor builds the member
 * inputs and binds them to columns. After the list opens, afterListOpened fills the
 * political-status drop-down from the preset table. The base runs the commands, and its reset
 * empties the text inputs.
 */
#include "history/UFamily.h"

#include "common/Prompts.h"
#include "history/HistoryGrid.h"
#include "store/DbError.h"
#include "store/PrepSetStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

TForm_Family::TForm_Family(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, history::kinds::family(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Family"));
    Edit2 = lineEdit("Edit2");
    Edit3 = lineEdit("Edit3");
    BrithdayDateTime = datePicker("BrithdayDateTime");
    Edit4 = lineEdit("Edit4");
    Edit5 = lineEdit("Edit5");
    ComboBox1 = dropDown("ComboBox1");
    Edit6 = lineEdit("Edit6");
    // Telephone numbers may contain digits and hyphens only.
    history::allowOnly(Edit6, QStringLiteral("0123456789-"));

    addRow(QStringLiteral("成员姓名："), {Edit2});
    addRow(QStringLiteral("成员关系："), {Edit3});
    addRow(QStringLiteral("出生日期："), {BrithdayDateTime});
    addRow(QStringLiteral("工作单位："), {Edit4});
    addRow(QStringLiteral("担任职务："), {Edit5});
    addRow(QStringLiteral("政治面貌："), {ComboBox1});
    addRow(QStringLiteral("联系电话："), {Edit6});
    finishPanel();

    // Reset empties every member input except the birthday picker and the employee number.
    const int reset = Field::OnReset;
    setFields({{QStringLiteral("EmployeeID"), Edit1},
               {QStringLiteral("Name"), Edit2, reset},
               {QStringLiteral("Connection"), Edit3, reset},
               {QStringLiteral("Birthday"), BrithdayDateTime},
               {QStringLiteral("Work"), Edit4, reset},
               {QStringLiteral("Role"), Edit5, reset},
               {QStringLiteral("Polity"), ComboBox1, reset},
               {QStringLiteral("Tel"), Edit6, reset}});
}

// Empties the list first, keeping the typed text, so a failed preset read leaves no stale entries
// behind.
void TForm_Family::afterListOpened() {
    setItemsKeepText(ComboBox1, {});
    try {
        setItemsKeepText(ComboBox1, store::PrepSetStore(m_db).names(store::PrepSetStore::Polity));
    } catch (const store::DbError&) {
        // Only a DbError is caught and shown here; any other exception leaves this step.
        Prompts::current().message(QStringLiteral("无法打开预设表，请检查数据库文件是否存在"),
                                   this);
    }
}
