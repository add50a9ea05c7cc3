/*
 * Shows one employee's stored details read-only. The constructor lays out 32 line boxes, a memo
 * and a small photo by pixel inside GroupBox1, and puts an enlarged copy of the photo in
 * ScrollBox1, which lies under GroupBox1 at the same place. On the first show, FormShow loads the
 * record, sends each detail line to the box it names and decodes the photo into both labels. SB
 * hides GroupBox1 so the full-size photo shows, and SBCloseImage brings the details back. "职工卡"
 * only emits employeeCardRequested with the id given at construction.
 */
#include "employees/UViewEmployee.h"

#include "common/Prompts.h"
#include "employees/EmployeeDetail.h"
#include "employees/EmployeePhoto.h"
#include "store/Database.h"
#include "store/EmployeeStore.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

// Position and width of Edit1 … Edit32 inside the group box.
const int LineGeometry[32][3] = {
    {8, 8, 145},     {160, 8, 169},   {344, 8, 121}, {8, 29, 145},    {160, 29, 169},
    {8, 50, 121},    {136, 50, 193},  {8, 72, 121},  {136, 72, 193},  {8, 112, 161},
    {176, 112, 185}, {376, 112, 185}, {8, 136, 257}, {280, 136, 281}, {8, 160, 161},
    {184, 160, 177}, {376, 160, 185}, {8, 184, 257}, {280, 184, 281}, {8, 208, 121},
    {136, 208, 225}, {376, 208, 185}, {8, 240, 161}, {176, 240, 185}, {376, 240, 185},
    {8, 264, 257},   {272, 264, 289}, {8, 288, 553}, {8, 312, 257},   {272, 312, 289},
    {8, 336, 257},   {272, 336, 289},
};

// Applied to every line box and to Memo1, so all the details share one light fill and thin border.
const QString LineStyle =
    QStringLiteral("background: rgb(247, 247, 247); border: 1px solid rgb(200, 200, 200);");

// A line too long for its box is shown in a smaller font, down to a size still
// readable, so that long account numbers and dates show whole.
void fitLine(QLineEdit* line, const QFont& font) {
    // Shrinks one pixel at a time from the given pixel size and stops at 9 even if the text still
    // overflows. From the dialog's 12 that is at most three steps, 12 to 9. For example, Edit1 is
    // 145 wide, so text up to 138 pixels fits.
    QFont f = font;
    const int room = line->width() - 7; // the border and the box's own text margins
    while (QFontMetrics(f).horizontalAdvance(line->text()) > room && f.pixelSize() > 9)
        f.setPixelSize(f.pixelSize() - 1);
    line->setFont(f);
}

QPushButton* flatButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TForm_ViewEmployee::TForm_ViewEmployee(store::Database& db, const QString& employeeId,
                                       QWidget* parent)
    : QDialog(parent), m_db(db), m_employeeId(employeeId) {
    setObjectName(QStringLiteral("TForm_ViewEmployee"));
    resize(573, 500);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(2, 0, 569, 456);
    // Image2 is owned by ScrollBox1 through setWidget and stays hidden until SBClick shows it.
    Image2 = new QLabel;
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();
    ScrollBox1->setWidget(Image2);
    // Not resizable, so Image2 keeps the photo's own size (set in FormShow) and the area scrolls
    // around a photo larger than the window.
    ScrollBox1->setWidgetResizable(false);

    // Created after ScrollBox1 with the same geometry, so it lies on top and covers the enlarged
    // photo; hiding it is what reveals ScrollBox1. The filled background keeps the picture area
    // from showing through.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(2, 0, 569, 457);
    GroupBox1->setAutoFillBackground(true);

    for (int i = 0; i < 32; ++i) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        // Every box is 19 high. Row i of LineGeometry gives x, y and width for Edit(i+1).
        e->setGeometry(LineGeometry[i][0], LineGeometry[i][1], LineGeometry[i][2], 19);
        e->setReadOnly(true);
        e->setStyleSheet(LineStyle);
        Edits << e;
    }
    // Points each named member at the matching entry of Edits, so Edits[0] and Edit1 are the same
    // box. FormShow still finds boxes by object name.
    QLineEdit** const named[] = {
        &Edit1,  &Edit2,  &Edit3,  &Edit4,  &Edit5,  &Edit6,  &Edit7,  &Edit8,
        &Edit9,  &Edit10, &Edit11, &Edit12, &Edit13, &Edit14, &Edit15, &Edit16,
        &Edit17, &Edit18, &Edit19, &Edit20, &Edit21, &Edit22, &Edit23, &Edit24,
        &Edit25, &Edit26, &Edit27, &Edit28, &Edit29, &Edit30, &Edit31, &Edit32,
    };
    for (int i = 0; i < 32; ++i)
        *named[i] = Edits[i];
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 360, 553, 89);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStyleSheet(LineStyle);

    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The photo is stretched to 89 by 97 whatever its size; Image2 shows it unscaled.
    Image1->setGeometry(472, 8, 89, 97);
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);

    GroupBox2 = new QGroupBox(GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(344, 32, 121, 73);
    auto* hint = new QLabel(QStringLiteral("点击按钮放大查看"), GroupBox2);
    hint->setGeometry(8, 6, 105, 18);
    hint->setAlignment(Qt::AlignCenter);
    SB = flatButton(GroupBox2, "SB", QStringLiteral("查看图片"));
    SB->setGeometry(8, 30, 105, 33);

    SBCloseImage = flatButton(this, "SBCloseImage", QStringLiteral("关闭图片"));
    SBCloseImage->hide();
    SpeedButton1 = flatButton(this, "SpeedButton1", QStringLiteral("职工卡"));
    SpeedButton2 = flatButton(this, "SpeedButton2", QStringLiteral("关闭"));

    connect(SB, &QPushButton::clicked, this, &TForm_ViewEmployee::SBClick);
    connect(SBCloseImage, &QPushButton::clicked, this, &TForm_ViewEmployee::SBCloseImageClick);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { emit employeeCardRequested(m_employeeId); });
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::accept);

    // The caption is the employee's name; the lines are filled when shown.
    try {
        // A missing record leaves the title unchanged. A database error is swallowed because
        // FormShow loads again on the first show and reports the failure there.
        if (const auto r = store::EmployeeStore(m_db).load(m_employeeId))
            setWindowTitle(r->value(QStringLiteral("employee_name")));
    } catch (const store::DbError&) {
        // Reported when the lines are filled.
    }
}

void TForm_ViewEmployee::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The picture area grows with the window; the buttons keep to its bottom edge.
    const int bottom = height() - 36;
    // With bottom at height minus 36, a 500-high window gives bottom 464 and a scroll area 456
    // high, the same as the constructor's geometry. GroupBox1 keeps its fixed size.
    ScrollBox1->setGeometry(2, 0, width() - 4, bottom - 8);
    SBCloseImage->setGeometry(208, bottom, 112, 32);
    SpeedButton1->setGeometry(328, bottom, 112, 32);
    SpeedButton2->setGeometry(448, bottom, 112, 32);
}

void TForm_ViewEmployee::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fills only on the first show, so hiding and showing the dialog again does not reload.
    if (!m_filled) {
        m_filled = true;
        FormShow();
    }
}

void TForm_ViewEmployee::FormShow() {
    for (QLineEdit* e : Edits)
        e->clear();
    Memo1->clear();
    std::optional<store::EmployeeRecord> r;
    try {
        // A database error and a missing employee both leave r empty and get the same message
        // below, with the boxes already cleared.
        r = store::EmployeeStore(m_db).load(m_employeeId);
    } catch (const store::DbError&) {
    }
    if (!r) {
        Prompts::current().message(QStringLiteral("打开职工表失败，请检查数据库文件是否存在"),
                                   this);
        return;
    }
    for (const DetailLine& line : detailLines(*r)) {
        // Each line names its target by object name. Memo1 takes the text as is; any other name is
        // looked up among the dialog's line boxes.
        if (line.box == QLatin1String("Memo1"))
            Memo1->setPlainText(line.text);
        else {
            QLineEdit* e = findChild<QLineEdit*>(line.box);
            e->setText(line.text);
            fitLine(e, font());
            e->setCursorPosition(0); // a long line shows its label, not its end
        }
    }
    Image1->clear();
    QImage image;
    // A photo type of "NULL" means no photo is stored, so nothing is decoded and no message is
    // shown. Only a stored photo that cannot be decoded gives the message.
    if (r->photoType != QLatin1String("NULL") &&
        EmployeePhoto::decodeStored(r->photo, r->photoType, &image) ==
            EmployeePhoto::Stored::Undecodable)
        Prompts::current().message(EmployeePhoto::loadFailedMessage(), this);
    // The image stays null unless decoding filled it; Image1 then stays cleared, and SBClick
    // reports that there is no photo.
    if (!image.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(image));
        Image2->setPixmap(QPixmap::fromImage(image));
        Image2->resize(image.size());
    }
}

void TForm_ViewEmployee::SBClick() {
    // Image1 holds a pixmap only when FormShow decoded one, so it serves as the test for a photo.
    if (Image1->pixmap().isNull()) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("此职工没有相片"), this);
        return;
    }
    // Shows the enlarged photo by hiding the details group that covers ScrollBox1;
    // SBCloseImageClick undoes these three steps.
    Image2->show();
    SBCloseImage->show();
    GroupBox1->hide();
}

void TForm_ViewEmployee::SBCloseImageClick() {
    Image2->hide();
    SBCloseImage->hide();
    GroupBox1->show();
}
