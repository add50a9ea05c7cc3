/*
 * A modal one-line editor whose result is whatever Edit1 holds when it closes. editValue creates
 * it, seeds the text, runs it and reads the text back. showEvent records the value shown. "确定" and
 * Enter validate before accepting. done() checks again on every way of closing and puts the
 * recorded value back when the text fails.
 */
#include "settings/Ueditform.h"

#include "common/Modal.h"
#include "common/Prompts.h"
#include "settings/SettingsRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TForm_Edit::TForm_Edit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_Edit"));
    setWindowTitle(QStringLiteral("重设定窗口"));
    setFixedSize(331, 109);

    Label1 = new QLabel(QStringLiteral("请输入你要设定的值："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(13, 10, 305, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(13, 34, 305, 24);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry((331 - 75) / 2, 70, 75, 27);
    // Enter runs the check once, through returnPressed, not also through a default button.
    Button1->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm_Edit::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_Edit::Button1Click);
}

QString TForm_Edit::editValue(const QString& value, QWidget* parent) {
    TForm_Edit editor(parent);
    editor.Edit1->setText(value);
    // The dialog's result code is ignored; only the text matters to the caller.
    modal::run(editor);
    return editor.Edit1->text();
}

void TForm_Edit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Skipping them keeps an edited text from replacing the recorded initial value.
    if (!event->spontaneous())
        m_initial = Edit1->text();
}

void TForm_Edit::Button1Click() {
    // An invalid text shows the limit and keeps the window open.
    if (!settings::isValidSettingText(Edit1->text())) {
        Prompts::current().message(QStringLiteral("请输入设定值,不能超过25个字"), this);
        return;
    }
    accept();
}

// Every way of closing ends here; an unusable text falls back to the shown value.
void TForm_Edit::done(int result) {
    if (!settings::isValidSettingText(Edit1->text())) {
        Prompts::current().message(QStringLiteral("你的编辑不成功，设定值不能为空或超过25个字"),
                                   this);
        Edit1->setText(m_initial);
    }
    QDialog::done(result);
}
