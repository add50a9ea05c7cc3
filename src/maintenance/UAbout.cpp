/*
 * Builds the about dialog in code: the icon, the bold product name, the version text and an OK
 * button that accepts. They are arranged in nested box layouts, and the dialog's size is then
 * fixed.
 */
#include "maintenance/UAbout.h"

#include "maintenance/ProgramIcon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_About::TForm_About(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_About"));
    const QString product = QStringLiteral("青禾人事档案管理");
    setWindowTitle(QStringLiteral("关于 ") + product);
    // programIcon registers the resources itself, so no separate initResources call is needed
    // first.
    setWindowIcon(maintenance::programIcon());

    ImageIcon = new QLabel(this);
    ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
    ImageIcon->setPixmap(maintenance::programIcon().pixmap(64, 64));
    ImageIcon->setAlignment(Qt::AlignTop);

    LabelProduct = new QLabel(product, this);
    LabelProduct->setObjectName(QStringLiteral("LabelProduct"));
    QFont big = LabelProduct->font();
    big.setPixelSize(20);
    big.setBold(true);
    LabelProduct->setFont(big);

    // An empty application version is shown as 1.0. The Qt version shown is the running library's,
    // from qVersion.
    LabelVersion =
        new QLabel(QStringLiteral("版本 %1\n职工、部门与历史记录的录入、查询、统计、导出与备份。\n"
                                  "基于 Qt %2 与 SQLite。")
                       .arg(QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral("1.0")
                                : QCoreApplication::applicationVersion(),
                            QString::fromLatin1(qVersion())),
                   this);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));

    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    // Being the default button, Enter closes the box.
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(LabelProduct);
    texts->addWidget(LabelVersion);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(ImageIcon);
    top->addSpacing(12);
    // Stretch factor 1 lets the text column take all the width left after the icon and spacing.
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    // The size is the layout's hint, widened to at least 380 pixels, then fixed so the box cannot
    // be resized.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}
