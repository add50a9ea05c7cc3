/*
 * Training-course window: a HistoryWindow for the cultivate kind with subject, form, organiser,
 * cost, result and two date pickers. The constructor only builds and lays out the inputs and binds
 * them to columns; every step, including load, save and reset, is the base's, with no kind steps
 * overridden.
 */
#include "history/UCultivate.h"

#include "history/HistoryGrid.h"

#include <QDateEdit>
#include <QLineEdit>

TForm_Cultivate::TForm_Cultivate(store::Database& db, const CurrentEmployee& employee,
                                 QWidget* parent)
    : HistoryWindow(db, history::kinds::cultivate(), employee, parent) {
    setObjectName(QStringLiteral("TForm_Cultivate"));
    Edit2 = lineEdit("Edit2");
    Edit3 = lineEdit("Edit3");
    StartDateTime = datePicker("StartDateTime");
    StopDateTime = datePicker("StopDateTime");
    Edit4 = lineEdit("Edit4");
    Edit5 = lineEdit("Edit5");
    Edit6 = lineEdit("Edit6");
    // Outlay accepts only digits, so the cost column gets a plain number or nothing.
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
    setFields({{QStringLiteral("EmployeeID"), Edit1},
               {QStringLiteral("Speciality"), Edit2, onLoad},
               {QStringLiteral("Mode"), Edit3, onLoad},
               {QStringLiteral("Corp"), Edit4, onLoad},
               {QStringLiteral("Outlay"), Edit5, onLoad},
               {QStringLiteral("Result"), Edit6, onLoad},
               {QStringLiteral("StartDate"), StartDateTime},
               {QStringLiteral("StopDate"), StopDateTime}});
}
