/*
 * Employee picker: a dialog listing every employee's number, name, sex and departments in a grid.
 * Each application-driven show reopens the query and selects the first row. The select button
 * copies the current row's number, name and departments into the hidden Edit1 to Edit4 and
 * accepts, and chosenText lets callers read any column of that row afterwards.
 */
#include "history/USelectEmployee.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "history/HistoryGrid.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TForm_SelectEmployee::TForm_SelectEmployee(store::Database& db, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_SelectEmployee"));
    setWindowTitle(QStringLiteral("选择职工编号(双击直接选取)"));
    windowparts::fillBackground(this, windowparts::Face);

    // Every listed column is declared as TEXT, with its Chinese title as the heading.
    auto column = [](const char* name, const char* title) {
        return store::Column{QString::fromLatin1(name), QStringLiteral("TEXT"),
                             QString::fromUtf8(title)};
    };
    ADOQSelectEmployee = new store::RecordListModel(
        db, store::tables::employee(),
        {column("Employee_id", "职工编号"), column("Employee_Name", "姓名"),
         column("Employee_Sex", "性别"), column("Employee_FirstDept", "一级部门"),
         column("Employee_SecondDept", "二级部门")},
        this);
    ADOQSelectEmployee->setObjectName(QStringLiteral("ADOQSelectEmployee"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    history::setupGrid(DBGrid1, ADOQSelectEmployee, {{{"Employee_id", 60}}, 80});

    SpeedButton1 = new QPushButton(QStringLiteral("选　择"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setMinimumHeight(28);

    // Four hidden line edits carry the result; they are named Edit1 to Edit4 in this order.
    QLineEdit** results[] = {&Edit1, &Edit2, &Edit3, &Edit4};
    for (int i = 0; i < 4; ++i) {
        *results[i] = new QLineEdit(this);
        (*results[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        (*results[i])->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(SpeedButton1);
    // The window is as wide as all the grid's columns plus 60 pixels, so every column fits without
    // scrolling.
    int width = 60;
    for (int c = 0; c < ADOQSelectEmployee->columnCount(); ++c)
        width += DBGrid1->columnWidth(c);
    resize(width, 400);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm_SelectEmployee::SpeedButton1Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TForm_SelectEmployee::DBGrid1DblClick);
}

void TForm_SelectEmployee::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, skip the reload, so the selection
    // survives.
    if (!event->spontaneous())
        FormShow();
}

void TForm_SelectEmployee::FormShow() {
    // Closing first makes each show read the table afresh.
    ADOQSelectEmployee->close();
    try {
        ADOQSelectEmployee->open(store::RecordQuery::all());
        history::selectRow(DBGrid1, 0);
    } catch (...) {
        reportCurrentException(this);
    }
}

void TForm_SelectEmployee::SpeedButton1Click() {
    const int row = history::currentRow(DBGrid1);
    // With no current row, the dialog stays open after the message and nothing is copied.
    if (row < 0) {
        Prompts::current().message(QStringLiteral("请选择一条员工记录"), this);
        return;
    }
    // The row is stored before the copies, because chosenText reads m_chosenRow.
    m_chosenRow = row;
    Edit1->setText(chosenText(QStringLiteral("employee_id")));
    Edit2->setText(chosenText(QStringLiteral("employee_name")));
    Edit3->setText(chosenText(QStringLiteral("employee_firstdept")));
    Edit4->setText(chosenText(QStringLiteral("employee_seconddept")));
    accept();
}

QString TForm_SelectEmployee::chosenText(const QString& column) const {
    // Before any choice m_chosenRow is negative, so every column reads as an empty string.
    return m_chosenRow < 0 ? QString() : ADOQSelectEmployee->text(m_chosenRow, column);
}
