/*
 * Asks which file type to export and keeps the answer for after the dialog closes. Each show the
 * program makes resets the answer to Html through FormShow; 确定 replaces it with the checked radio
 * button's type and accepts, while 取消 and Escape set Nothing and reject.
 */
#include "output/UOutputFile.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm_OutputFile::TForm_OutputFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TForm_OutputFile"));
    setWindowTitle(QStringLiteral("导出文件"));

    RadioGroup1 = new QGroupBox(QStringLiteral("选择导出的文件类型"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto items = new QVBoxLayout(RadioGroup1);
    const QStringList texts{QStringLiteral("导出网页HTML文件"), QStringLiteral("导出PDF文件"),
                            QStringLiteral("导出RTF文件")};
    for (int i = 0; i < texts.size(); ++i) {
        auto radio = new QRadioButton(texts[i], RadioGroup1);
        radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        RadioGroup1Items->addButton(radio, i);
        items->addWidget(radio);
    }
    RadioGroup1Items->button(0)->setChecked(true);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(buttons);
    // The window cannot be resized: it keeps its natural size, widened to at least 280 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));

    connect(BitBtn1, &QPushButton::clicked, this, &TForm_OutputFile::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_OutputFile::BitBtn2Click);
}

void TForm_OutputFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program makes reset the answer; a spontaneous show, which the window system
    // sends when the window is restored, leaves the choice made so far.
    if (!event->spontaneous())
        FormShow();
}

void TForm_OutputFile::FormShow() {
    m_choice = OutputChoice::Html;
}

void TForm_OutputFile::BitBtn1Click() {
    static const OutputChoice byItem[] = {OutputChoice::Html, OutputChoice::Pdf, OutputChoice::Rtf};
    // The radio ids are 0 for HTML, 1 for PDF and 2 for RTF; checkedId gives -1 when none is
    // checked, which qBound turns into 0, so byItem is never read out of range.
    m_choice = byItem[qBound(0, RadioGroup1Items->checkedId(), 2)];
    accept();
}

void TForm_OutputFile::BitBtn2Click() {
    m_choice = OutputChoice::Nothing;
    reject();
}

void TForm_OutputFile::keyPressEvent(QKeyEvent* event) {
    // Escape means "nothing", as 取消 does; only the close box answers 1.
    if (event->key() == Qt::Key_Escape) {
        BitBtn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
