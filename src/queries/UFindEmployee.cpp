/*
 * A dialog that searches the main list for employees, either by exact number or by part of the
 * name. The edit box stays disabled until one of the two radio buttons is clicked. The button or
 * Enter in the box runs one search. That search opens the main list on the matches and writes the
 * count line. It then closes the dialog. The only case that keeps the dialog open is blank input.
 */
#include "queries/UFindEmployee.h"

#include "common/Prompts.h"
#include "store/DbError.h"
#include "store/EmployeeFilters.h"
#include "store/RecordListModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

TForm_FindEmployee::TForm_FindEmployee(queries::MainList mainList, QWidget* parent)
    : QDialog(parent), m_main(std::move(mainList)) {
    setObjectName(QStringLiteral("TForm_FindEmployee"));
    setWindowTitle(QStringLiteral("查找职工"));
    setFixedSize(330, 120);

    RadioButton1 = new QRadioButton(QStringLiteral("按职工编号查询"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(20, 14, 140, 24);
    RadioButton2 = new QRadioButton(QStringLiteral("按姓名模糊查询"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(170, 14, 140, 24);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(20, 52, 190, 26);
    // RadioButtonClick enables the box, so text can only be typed after a search kind has been
    // picked.
    Edit1->setEnabled(false);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("开始查询"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(222, 50, 88, 30);

    connect(RadioButton1, &QRadioButton::clicked, this, &TForm_FindEmployee::RadioButtonClick);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm_FindEmployee::RadioButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_FindEmployee::SpeedButton1Click);
    // Enter in the box runs the same search as the button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_FindEmployee::SpeedButton1Click);
}

void TForm_FindEmployee::RadioButtonClick() {
    Edit1->setEnabled(true);
    Edit1->setFocus();
}

// Blank input, e.g. "   ", trims to empty and returns early, so the dialog stays open for another
// try.
void TForm_FindEmployee::SpeedButton1Click() {
    const QString entered = Edit1->text();
    const QString trimmed = entered.trimmed();
    if (trimmed.isEmpty()) {
        Prompts::current().message(QStringLiteral("请选择查询方式后输入查询内容"), this);
        return;
    }
    const bool byNumber = RadioButton1->isChecked();
    if (byNumber || RadioButton2->isChecked()) {
        try {
            // The name fragment is taken as entered: a trailing blank is part of it.
            m_main.open(byNumber
                            ? store::filters::byNumber(trimmed)
                            : store::RecordQuery().where(QStringLiteral("employee_name"),
                                                         store::Condition::LikeContains, entered));
            // The count is read from the list after open. With 0 matches the count line says 0,
            // and a prompt names the number or fragment that found nothing.
            const int found = m_main.list->rowCount();
            m_main.setCountLine(QStringLiteral("共找到 %1条符合条件的记录").arg(found));
            if (found == 0)
                Prompts::current().message((byNumber ? QStringLiteral("没找到编号为：") + trimmed
                                                     : QStringLiteral("没找到姓名为：") + entered) +
                                               QStringLiteral("  的记录！"),
                                           this);
        } catch (const store::DbError&) {
            // Only store::DbError is caught here; any other exception leaves the method before
            // accept().
            Prompts::current().message(QStringLiteral("查询失败"), this);
        }
    }
    // Reached after a match, after no match and after a caught failure alike, so each of them
    // closes the dialog.
    accept();
}
