/*
 * Describes the employee card as a fixed table of rows and draws it in card units, tenths of a
 * millimetre on A4. content walks kRows once, turning each entry into one Row filled with the
 * record's column values. paint stacks those rows downward from TableTop after scaling the page
 * into its target. photoBox derives the photo rectangle from the same kRows heights, and paint
 * uses that rectangle both to place the photo and to leave the photo's area free of empty-cell
 * frames. drawFitted shrinks each cell's text until it fits.
 */
#include "employees/CardLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace card {

namespace {

// One field: its shown label, the record column its value comes from, and how many table columns
// the value covers.
struct FieldDef {
    const char* label;
    const char* column;
    int span;
};

// Unused field entries are zero-initialised, so a null label ends the row's list of fields.
struct RowDef {
    const char* section; // a section heading, or nullptr for a row of fields
    FieldDef fields[3];
    int height;
    bool multiLine;
};

// The card's rows, top to bottom. The first five rows of fields leave the two
// right-hand columns to the photo.
const RowDef kRows[] = {
    {"基本情况", {}, 80, false},
    {nullptr, {{"姓名", "employee_name", 1}, {"性别", "employee_sex", 1}}, 90, false},
    {nullptr, {{"职工编号", "employee_id", 1}, {"民族", "employee_folk", 1}}, 90, false},
    {nullptr,
     {{"出生日期", "employee_birthday", 1}, {"婚姻状况", "employee_marriage", 1}},
     90,
     false},
    {nullptr, {{"政治面貌", "employee_polity", 1}, {"教育程度", "employee_educate", 1}}, 90, false},
    {nullptr, {{"身份证号", "employee_idcard", 3}}, 90, false},
    {nullptr, {{"毕业院校", "employee_school", 3}, {"籍贯", "employee_city", 1}}, 90, false},
    {nullptr, {{"现住址", "employee_nowaddress", 5}}, 90, false},
    {"工作情况", {}, 80, false},
    {nullptr,
     {{"一级部门", "employee_firstdept", 1},
      {"二级部门", "employee_seconddept", 1},
      {"职工类型", "employee_type", 1}},
     90,
     false},
    {nullptr,
     {{"职称", "employee_post", 1},
      {"职务", "employee_duty", 1},
      {"工资类型", "employee_paytype", 1}},
     90,
     false},
    {nullptr,
     {{"开始工作日期", "employee_startworkdate", 1},
      {"入本单位日期", "employee_joindate", 1},
      {"基本收入", "employee_number", 1}},
     90,
     false},
    {nullptr,
     {{"合同类型", "employee_bargain", 1},
      {"合同开始日期", "employee_bargainstart", 1},
      {"合同结束日期", "employee_bargainstop", 1}},
     90,
     false},
    {"账户与联系方式", {}, 80, false},
    {nullptr,
     {{"银行类型", "employee_banktype", 1}, {"银行账号", "employee_banknumber", 3}},
     90,
     false},
    {nullptr,
     {{"养老保险账号", "employee_endowment", 1},
      {"医疗保险账号", "employee_medicare", 1},
      {"电话", "employee_tel", 1}},
     90,
     false},
    {nullptr, {{"手机", "employee_moblie", 1}, {"其它电话", "employee_othertel", 3}}, 90, false},
    {nullptr, {{"E-Mail", "employee_email", 5}}, 90, false},
    {nullptr, {{"个人主页", "employee_homepage", 5}}, 90, false},
    {"其他", {}, 80, false},
    {nullptr, {{"本人长项", "employee_text", 5}}, 90, false},
    {nullptr, {{"个人备注", "employee_memo", 5}}, 480, true},
};

constexpr int TitleTop = Margin;
constexpr int TitleHeight = 140;
constexpr int InfoHeight = 70;
// The table starts at 150 + 140 + 70 + 20 = 380.
constexpr int TableTop = TitleTop + TitleHeight + InfoHeight + 20;
constexpr int CellPadding = 18;
constexpr int TextPixels = 34;
// Cell text is tried from 34 down to 20 card units.
constexpr int SmallestTextPixels = 20;

QFont cardFont(int pixels, bool bold = false) {
    QFont f;
    // The families are given in order, so characters missing from the first are taken from the
    // second.
    f.setFamilies(fontFamilies());
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Draws text into rect, shrinking the font until it fits; what still does not
// fit at the smallest size is cut at the end with an ellipsis.
void drawFitted(QPainter& p, const QRectF& rect, const QString& text, int flags,
                bool bold = false) {
    if (text.isEmpty())
        return;
    // Tries 34, 32, … 20 and draws at the first size whose wrapped text fits. The 0.5 allows for
    // rounding in the measured box.
    for (int px = TextPixels; px >= SmallestTextPixels; px -= 2) {
        const QFont f = cardFont(px, bold);
        const QRectF needed = QFontMetricsF(f).boundingRect(rect, flags | Qt::TextWordWrap, text);
        if (needed.width() <= rect.width() + 0.5 && needed.height() <= rect.height() + 0.5) {
            p.setFont(f);
            p.drawText(rect, flags | Qt::TextWordWrap, text);
            return;
        }
    }
    const QFont f = cardFont(SmallestTextPixels, bold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    // Counts the whole lines that fit at the smallest size. A box one line high gets an ellipsis;
    // a taller box gets the text wrapped, with no ellipsis.
    const int lines = qMax(1, int(rect.height() / fm.lineSpacing()));
    if (lines == 1) {
        p.drawText(rect, flags, fm.elidedText(text, Qt::ElideRight, rect.width()));
        return;
    }
    p.drawText(rect, flags | Qt::TextWordWrap, text);
}

} // namespace

// Each label and value pair is 600 wide. Column 3 gives 600 + 250 = 850, and column 6 gives 1800,
// which is ContentWidth.
int columnLeft(int column) {
    return (column / 2) * (LabelWidth + ValueWidth) + (column % 2) * LabelWidth;
}

QStringList fontFamilies() {
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
}

Content content(const store::EmployeeRecord& record, const QImage& photo, const QString& company,
                const QDate& made) {
    Content c;
    c.title = QStringLiteral("职工卡");
    // The company line is set only when the trimmed name is not blank; otherwise it stays empty
    // and draws nothing.
    if (!company.trimmed().isEmpty())
        c.company = QStringLiteral("单位：") + company.trimmed();
    c.date = QStringLiteral("制表日期：") + made.toString(QStringLiteral("yyyy-MM-dd"));
    c.photo = photo;
    // Each kRows entry becomes exactly one Row, so paint and photoBox add up the same heights.
    for (const RowDef& def : kRows) {
        Row row;
        row.height = def.height;
        row.multiLine = def.multiLine;
        if (def.section) {
            row.kind = Row::Section;
            row.section = QString::fromUtf8(def.section);
        } else {
            for (const FieldDef& f : def.fields) {
                // A null label ends the fields, so rows with two fields stop after the second.
                if (!f.label)
                    break;
                row.cells.append({QString::fromUtf8(f.label),
                                  record.value(QString::fromLatin1(f.column)), f.span});
            }
        }
        c.rows.append(row);
    }
    return c;
}

// Computed once. Trace: the section row takes 380 to 460, and the five field rows take 460 to 910.
// The box is therefore x 1350 (150 + columnLeft(4)), width 600, y 460, height 450.
QRectF photoBox() {
    // Beside the first PhotoRows rows of fields.
    static const QRectF box = [] {
        int top = TableTop;
        int fieldRows = 0;
        int photoTop = -1;
        int photoBottom = TableTop;
        for (const RowDef& row : kRows) {
            if (!row.section && fieldRows < PhotoRows) {
                if (photoTop < 0)
                    photoTop = top;
                photoBottom = top + row.height;
                ++fieldRows;
            }
            top += row.height;
        }
        return QRectF(Margin + columnLeft(PhotoColumn), photoTop,
                      ContentWidth - columnLeft(PhotoColumn), photoBottom - photoTop);
    }();
    return box;
}

void paint(QPainter& p, const QRectF& target, const Content& content) {
    p.save();
    // Fit the page into the target, keeping its proportions.
    const double scale = qMin(target.width() / PageWidth, target.height() / PageHeight);
    p.translate(target.x() + (target.width() - PageWidth * scale) / 2,
                target.y() + (target.height() - PageHeight * scale) / 2);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Paints white paper first, so devices that start transparent show a white card.
    p.fillRect(QRectF(0, 0, PageWidth, PageHeight), Qt::white);

    const QColor ink(Qt::black);
    const QColor labelFill(242, 242, 242);
    const QColor sectionFill(220, 230, 242);
    p.setPen(ink);

    // Title, company and date.
    QFont titleFont = cardFont(80, true);
    // Adds 30 card units between the title's characters.
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 30);
    p.setFont(titleFont);
    p.drawText(QRectF(Margin, TitleTop, ContentWidth, TitleHeight), Qt::AlignCenter, content.title);
    p.setFont(cardFont(30));
    const QRectF info(Margin, TitleTop + TitleHeight, ContentWidth, InfoHeight);
    // The company and the date share one band, the company at the left and the date at the right.
    p.drawText(info, Qt::AlignLeft | Qt::AlignVCenter, content.company);
    p.drawText(info, Qt::AlignRight | Qt::AlignVCenter, content.date);

    const QPen thin(ink, 3);
    const QPen thick(ink, 8);
    const QRectF photo = photoBox();
    int top = TableTop;
    for (const Row& row : content.rows) {
        const QRectF line(Margin, top, ContentWidth, row.height);
        if (row.kind == Row::Section) {
            p.fillRect(line, sectionFill);
            p.setPen(thin);
            p.drawRect(line);
            p.setPen(ink);
            drawFitted(p, line.adjusted(CellPadding, 0, -CellPadding, 0), row.section,
                       Qt::AlignLeft | Qt::AlignVCenter, true);
            top += row.height;
            continue;
        }
        int column = 0;
        for (const Cell& cell : row.cells) {
            const double labelLeft = Margin + columnLeft(column);
            const double valueLeft = Margin + columnLeft(column + 1);
            // The value covers valueSpan columns, capped at column 6. Example: 毕业院校 with span 3
            // has its value from 250 to 1200, and 籍贯 then takes 1200 to 1800.
            const double valueRight =
                Margin + columnLeft(qMin(column + 1 + cell.valueSpan, ColumnCount));
            const QRectF labelRect(labelLeft, top, valueLeft - labelLeft, row.height);
            const QRectF valueRect(valueLeft, top, valueRight - valueLeft, row.height);
            p.fillRect(labelRect, labelFill);
            p.setPen(thin);
            p.drawRect(labelRect);
            p.drawRect(valueRect);
            p.setPen(ink);
            drawFitted(p, labelRect.adjusted(CellPadding, 0, -CellPadding, 0), cell.label,
                       Qt::AlignCenter);
            const int flags =
                row.multiLine ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter;
            drawFitted(p,
                       valueRect.adjusted(CellPadding, row.multiLine ? CellPadding : 0,
                                          -CellPadding, row.multiLine ? -CellPadding : 0),
                       cell.value, flags);
            // Moves past the label column and the columns its value spans.
            column += 1 + cell.valueSpan;
        }
        // Cells the row leaves empty (beside the photo they belong to it).
        if (column < ColumnCount && !photo.intersects(line.adjusted(0, 1, 0, -1))) {
            p.setPen(thin);
            p.drawRect(QRectF(Margin + columnLeft(column), top, ContentWidth - columnLeft(column),
                              row.height));
            p.setPen(ink);
        }
        top += row.height;
    }

    // The photo, kept in proportion, inside its box.
    p.setPen(thin);
    p.drawRect(photo);
    // The photo sits 30 units (3 mm) inside its frame, in an area 540 × 390.
    const QRectF inner = photo.adjusted(30, 30, -30, -30);
    if (!content.photo.isNull()) {
        // Example: a 300 × 400 photo scales to 292.5 × 390 and is shifted (540 − 292.5) / 2 =
        // 123.75 to the right.
        QSizeF size = QSizeF(content.photo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF place(inner.x() + (inner.width() - size.width()) / 2,
                           inner.y() + (inner.height() - size.height()) / 2, size.width(),
                           size.height());
        p.drawImage(place, content.photo);
    } else {
        p.setPen(QColor(150, 150, 150));
        p.setFont(cardFont(30));
        p.drawText(inner, Qt::AlignCenter, content.photoMissingText);
    }

    // A heavier frame round the whole table.
    p.setPen(thick);
    p.setBrush(Qt::NoBrush);
    // top now lies at the bottom of the last row, so the frame's height is the sum of all row
    // heights.
    p.drawRect(QRectF(Margin, TableTop, ContentWidth, top - TableTop));
    // Matches the save at the start, handing the caller back its transform, pen and font.
    p.restore();
}

} // namespace card
