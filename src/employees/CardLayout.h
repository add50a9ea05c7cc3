#pragma once

#include "store/EmployeeStore.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

// The employee card: one A4 portrait page per employee, described once as rows
// of labelled cells and drawn from that description on the screen, on paper and
// in PDF, and written from it as HTML and RTF.
namespace card {

// The card's own coordinates: A4 in tenths of a millimetre.
constexpr int PageWidth = 2100;
constexpr int PageHeight = 2970;
constexpr int Margin = 150;
constexpr int ContentWidth = PageWidth - 2 * Margin;

// The table has six columns: label, value, label, value, label, value.
constexpr int LabelWidth = 250;
constexpr int ValueWidth = 350;
constexpr int ColumnCount = 6;
// Left edge of column c (0 … 6) within the content.
int columnLeft(int column);

struct Cell {
    QString label;
    QString value;
    int valueSpan = 1; // table columns the value covers
};

struct Row {
    enum Kind { Fields, Section };
    Kind kind = Fields;
    QString section; // the heading of a section row
    QList<Cell> cells;
    int height = 90;        // tenths of a millimetre
    bool multiLine = false; // the value starts at the top and wraps (the remark)
};

// The photo stands at the right of the first rows of fields.
constexpr int PhotoColumn = 4;
constexpr int PhotoRows = 5;

struct Content {
    QString title;
    QString company; // "单位：…", empty when the settings hold none
    QString date;    // "制表日期：yyyy-mm-dd"
    QList<Row> rows;
    QImage photo; // null when the employee has none
    QString photoMissingText = QStringLiteral("（无照片）");
};

// The card of one stored employee.
Content content(const store::EmployeeRecord& record, const QImage& photo, const QString& company,
                const QDate& made);

// The photo box in card coordinates.
QRectF photoBox();

// Draws the card into target (device coordinates), scaled to fit and centred.
void paint(QPainter& painter, const QRectF& target, const Content& content);

// The fonts the card is drawn with: Latin and digits from DejaVu Sans, Chinese
// from Noto Sans CJK (whose digits a PDF reader cannot map back to text).
QStringList fontFamilies();

} // namespace card
