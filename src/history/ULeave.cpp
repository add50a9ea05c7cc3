/*
 * Leave window: a HistoryWindow for the leave kind with a kind drop-down, start and end days each
 * with an hour box, and a free-text reason. The constructor builds and lays out the inputs and
 * binds them to columns. loadInputs restores the fixed kind list on every load.
 */
#include "history/ULeave.h"

#include "history/HistoryGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The list is built once and shared by the constructor and loadInputs, so both offer the same four
// kinds.
const QStringList& leaveKinds() {
    static const QStringList kinds{QStringLiteral("病假"), QStringLiteral("事假"),
                                   QStringLiteral("休假"), QStringLiteral("产假")};
    return kinds;
}

} // namespace

TForm_Leave::TForm_Leave(store::Database& db, const CurrentEmployee& employee, QWidget* parent)
    : HistoryWindow(db, history::kinds::leave(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Leave"));
    ComboBox1 = dropDown("ComboBox1");
    ComboBox1->addItems(leaveKinds());
    // The drop-down starts with empty text, so no kind is preselected.
    ComboBox1->setEditText(QString());
    StartDateTime = datePicker("StartDateTime");
    StopDateTime = datePicker("StopDateTime");
    // The hour boxes are narrow line edits; 8 and 18 are only their starting text and are not
    // reset by the base.
    auto hour = [this](const char* name, const char* text) {
        QLineEdit* e = lineEdit(name, QString::fromLatin1(text));
        e->setFixedWidth(34);
        return e;
    };
    Edit2 = hour("Edit2", "8");
    Edit3 = hour("Edit3", "18");
    // Each call makes a new label, because one widget cannot sit in two rows.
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
    // This row carries only the label; the memo is added below it across the panel.
    addRow(QStringLiteral("请假原因："), {});
    addToPanel(Memo1);
    finishPanel();

    const int afterSave = Field::AfterSave;
    // The employee number is written untrimmed. The kind and reason are emptied after a save, and
    // the reason is written only within 199 bytes, while the days and hours carry over to the next
    // record.
    setFields({Field(QStringLiteral("EmployeeID"), Edit1).untrimmed(),
               {QStringLiteral("Type"), ComboBox1, afterSave},
               {QStringLiteral("StartDate"), StartDateTime},
               {QStringLiteral("StopDate"), StopDateTime},
               {QStringLiteral("StartTime"), Edit2},
               {QStringLiteral("StopTime"), Edit3},
               Field(QStringLiteral("Explain"), Memo1, afterSave)
                   .onlyWhen(199, QStringLiteral("备注为空或太长(100个汉字以内)"))});
}

void TForm_Leave::loadInputs() {
    setItemsKeepText(ComboBox1, leaveKinds());
}
