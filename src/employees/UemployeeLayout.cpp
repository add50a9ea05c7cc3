// The controls of the entry form, placed as the form has always looked.
#include "employees/Uemployee.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Edits are 19 pixels high, while combos, date pickers and labels are 21. The wider controls are
// placed one pixel higher (y - 1), so both kinds share a centre line: an edit at y spans y..y+18,
// a combo spans y-1..y+19, and both centre on y+9.5.
constexpr int EditHeight = 19;
constexpr int ComboHeight = 21;

// Every group box spans the same 625 pixels from x 8; only its top and height vary. The three
// groups stack at y 8, 152 and 288.
QGroupBox* group(QWidget* parent, const char* name, int y, int height) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(8, y, 625, height);
    return g;
}

} // namespace

QLabel* TForm_Employee::label(QWidget* group, const QString& text, int controlX, int y) {
    // The room left of the control ends clear of the group's frame, or clear of the
    // control standing to its left in the same row (controls are placed left to
    // right). Labels keep the form's font: the coordinates below leave them room.
    int left = 6;
    // This strip runs from the group's left edge to the control, at the label's height. A control
    // that overlaps it and ends before controlX is the left neighbour the label must not cover.
    const QRect row(0, y, controlX, ComboHeight);
    // Labels are skipped, so earlier captions never push this one. The control being labelled is
    // already a child, but its right edge is not below controlX, so it is ignored. Example for
    // DateTime2 at 240: CEmployee_type ends at 72+72-1 = 143, so left becomes 147.
    for (const QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<const QLabel*>(w) && w->geometry().intersects(row) &&
            w->geometry().right() < controlX)
            left = std::max(left, w->geometry().right() + 4);
    auto* l = new QLabel(text, group);
    const int advance = l->fontMetrics().horizontalAdvance(text);
    // The label ends one pixel left of the control (x + width = controlX - 1). When the text is
    // wider than the room, x stops at left and the width shrinks to controlX - x, cutting the
    // caption's start rather than overlapping the neighbour.
    const int x = std::max(left, controlX - advance - 3);
    l->setGeometry(x, y, std::min(advance + 2, controlX - x), ComboHeight);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void TForm_Employee::showStart(QComboBox* combo) {
    // Only an editable combo has a line edit; for any other combo this does nothing.
    if (QLineEdit* line = combo->lineEdit())
        line->setCursorPosition(0);
}

QLineEdit* TForm_Employee::edit(QWidget* group, const char* name, const QString& caption, int x,
                                int y, int w) {
    auto* e = new QLineEdit(group);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, EditHeight);
    // An empty caption gives the edit no label.
    if (!caption.isEmpty())
        label(group, caption, x, y - 1);
    return e;
}

QComboBox* TForm_Employee::combo(QWidget* group, const char* name, const QString& caption, int x,
                                 int y, int w, const QString& initial) {
    auto* c = new QComboBox(group);
    c->setObjectName(QString::fromLatin1(name));
    // Editable, so a value not in the pick list can still be typed.
    c->setEditable(true);
    // Typed text is a value, not a new entry of the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(x, y - 1, w, ComboHeight);
    // The default initial text is a single space; the education box passes an empty string and the
    // marriage box a preset value.
    c->setEditText(initial);
    // A chosen entry longer than the box shows its beginning, as a set one does.
    connect(c, &QComboBox::textActivated, c, [c] { showStart(c); });
    label(group, caption, x, y - 1);
    return c;
}

QDateEdit* TForm_Employee::datePicker(QWidget* group, const char* name, const QString& caption,
                                      int x, int y, int w) {
    auto* d = new QDateEdit(group);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    // The program's short date form: the long one does not fit the narrow pickers.
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setGeometry(x, y - 1, w, ComboHeight);
    label(group, caption, x, y - 1);
    return d;
}

void TForm_Employee::buildGroup1() {
    GroupBox1 = group(this, "GroupBox1", 8, 137);
    QGroupBox* g = GroupBox1;
    Edit1 = edit(g, "Edit1", QStringLiteral("编号："), 48, 12, 113);
    // The number cannot be typed here; the edit mode load disables the box again too.
    Edit1->setEnabled(false);
    Edit2 = edit(g, "Edit2", QStringLiteral("姓名："), 224, 12, 97);
    Csex = combo(g, "Csex", QStringLiteral("性别："), 360, 12, 81);
    CEmployee_FirstDept = combo(g, "CEmployee_FirstDept", QStringLiteral("部门："), 48, 44, 113);
    CEmployee_SecondDept =
        combo(g, "CEmployee_SecondDept", QStringLiteral("二级部门："), 224, 44, 97);
    CEmployee_folk = combo(g, "CEmployee_folk", QStringLiteral("民族："), 368, 44, 73);
    DateTime1 = datePicker(g, "DateTime1", QStringLiteral("出生日期："), 72, 76, 89);
    Edit3 = edit(g, "Edit3", QStringLiteral("身份证号："), 224, 76, 217);
    CEmployee_polity = combo(g, "CEmployee_polity", QStringLiteral("政治面貌："), 72, 110, 89);
    CEmployee_marriage = combo(g, "CEmployee_marriage", QStringLiteral("婚姻："), 208, 110, 89,
                               QStringLiteral("已婚"));
    CEmployee_educate =
        combo(g, "CEmployee_educate", QStringLiteral("教育程序："), 368, 110, 73, QString());

    Panel1 = new QFrame(g);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(458, 16, 89, 113);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: rgb(247, 247, 247); }"));
    auto* caption = new QLabel(QStringLiteral("点击载入相片"), Panel1);
    caption->setGeometry(0, 0, 89, 113);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: blue;"));
    // Image1 is created after the caption label, so it is stacked above it. A label paints no
    // background of its own, so with no picture set the caption shows through.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Image1 is inset one pixel inside the 89×113 panel so the raised frame stays visible.
    Image1->setGeometry(1, 1, 87, 111);
    // Any photo is stretched to 87×111, whatever its own proportions.
    Image1->setScaledContents(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setCursor(Qt::PointingHandCursor);

    Button3 = new QPushButton(QStringLiteral("载入相片"), g);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(548, 80, 75, 25);
    Button4 = new QPushButton(QStringLiteral("清除相片"), g);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(548, 104, 75, 25);

    // Holds the photo type; never shown.
    Edit15 = new QLineEdit(QStringLiteral("Edit15"), g);
    Edit15->setObjectName(QStringLiteral("Edit15"));
    Edit15->hide();
}

void TForm_Employee::buildGroup2() {
    GroupBox2 = group(this, "GroupBox2", 152, 129);
    QGroupBox* g = GroupBox2;
    CEmployee_type = combo(g, "CEmployee_type", QStringLiteral("职工类型："), 72, 14, 72);
    CEmployee_post = combo(g, "CEmployee_post", QStringLiteral("职称："), 48, 38, 97);
    CEmployee_payType = combo(g, "CEmployee_payType", QStringLiteral("工资类型："), 72, 65, 73);
    CEmployee_bargain = combo(g, "CEmployee_bargain", QStringLiteral("合同类型："), 72, 95, 73);
    DateTime2 = datePicker(g, "DateTime2", QStringLiteral("参加工作日期："), 240, 14, 121);
    DateTime3 = datePicker(g, "DateTime3", QStringLiteral("入本单位日期："), 480, 14, 113);
    CEmployee_duty = combo(g, "CEmployee_duty", QStringLiteral("职务："), 184, 38, 73);
    CEmployee_banktype = combo(g, "CEmployee_banktype", QStringLiteral("银行类型："), 320, 38, 97);
    // Room for a bank card number of 19 digits.
    Edit4 = edit(g, "Edit4", QStringLiteral("银行账号："), 480, 38, 137);
    Edit5 = edit(g, "Edit5", QStringLiteral("养老保险账号："), 256, 65, 129);
    Edit6 = edit(g, "Edit6", QStringLiteral("医疗保险账号："), 488, 65, 129);
    DateTime4 = datePicker(g, "DateTime4", QStringLiteral("合同开始日期："), 256, 95, 129);
    DateTime5 = datePicker(g, "DateTime5", QStringLiteral("合同结束日期："), 488, 95, 129);
}

void TForm_Employee::buildGroup3() {
    GroupBox3 = group(this, "GroupBox3", 288, 137);
    QGroupBox* g = GroupBox3;
    Edit7 = edit(g, "Edit7", QStringLiteral("电话："), 48, 8, 145);
    Edit8 = edit(g, "Edit8", QStringLiteral("其它电话："), 72, 34, 121);
    Edit9 = edit(g, "Edit9", QStringLiteral("Email："), 56, 60, 137);
    CEmployee_city = combo(g, "CEmployee_city", QStringLiteral("籍贯："), 48, 86, 145);
    Edit10 = edit(g, "Edit10", QStringLiteral("自定义文本项："), 96, 110, 97);
    Edit14 = edit(g, "Edit14", QStringLiteral("手机："), 240, 8, 161);
    CEmployee_school = combo(g, "CEmployee_school", QStringLiteral("毕业院校："), 264, 34, 137);
    Edit12 = edit(g, "Edit12", QStringLiteral("个人主页："), 264, 60, 137);
    Edit13 = edit(g, "Edit13", QStringLiteral("现住址："), 248, 84, 153);
    Edit11 = edit(g, "Edit11", QStringLiteral("自定义数值项："), 288, 110, 113);
    Memo1 = new QPlainTextEdit(g);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(408, 32, 209, 97);
    // The caption sits in the row above the memo, which starts at y 32, ending at x 447. Edit14
    // ends at 240+161-1 = 400, so the label may start at 404.
    label(g, QStringLiteral("备注："), 408 + 40, 8);
}
