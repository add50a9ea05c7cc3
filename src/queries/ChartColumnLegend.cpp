/*
 * Draws a chart legend of its own in place of the QChart's built-in one, which it hides: a
 * coloured marker and a text per entry, arranged in columns at the right of the plot or below it.
 * Every layout change goes through relayout, run on new entries, a new placement or a change of
 * the chart's geometry; it works out the font, rows, column positions and how many entries are
 * shown, moves the item, and sets the chart's margins so the plot leaves room. paint draws from
 * those results.
 */
#include "queries/ChartColumnLegend.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLegend>
#include <QPainter>
#include <cmath>

namespace {
constexpr qreal TitleSpace = 60; // the chart's title stands above the legend
constexpr qreal Edge = 12;
constexpr qreal Marker = 10;
constexpr qreal MarkerGap = 6;
constexpr qreal ColumnGap = 16;
constexpr int LargestFont = 12;
constexpr int SmallestFont = 9;
constexpr qreal WidestShare = 0.6; // of the chart's width
} // namespace

ChartColumnLegend::ChartColumnLegend(QChart* chart) : QGraphicsObject(chart), m_chart(chart) {
    chart->legend()->hide();
    m_font = chart->legend()->font();
    setObjectName(QStringLiteral("Legend"));
    connect(chart, &QGraphicsWidget::geometryChanged, this, &ChartColumnLegend::relayout);
}

void ChartColumnLegend::setEntries(QList<Entry> entries) {
    m_entries = std::move(entries);
    relayout();
}

QStringList ChartColumnLegend::shownLines() const {
    QStringList lines;
    for (int i = 0; i < m_shown; ++i)
        lines << m_entries[i].text;
    if (m_shown < m_entries.size())
        lines << QStringLiteral("……另有 %1 项").arg(m_entries.size() - m_shown);
    return lines;
}

void ChartColumnLegend::setPlacement(Placement placement) {
    if (m_placement == placement)
        return;
    m_placement = placement;
    relayout();
}

qreal ChartColumnLegend::columnWidth(int from, int to) const {
    const QFontMetricsF fm(m_font);
    qreal text = 0;
    for (int i = from; i < to; ++i)
        text = qMax(text, fm.horizontalAdvance(m_entries[i].text));
    return Marker + MarkerGap + text;
}

namespace {
// Columns of the lines below the plot: as many as the width holds, at least one.
int columnsBelow(qreal width, qreal column) {
    // For example width 400 and column 100: (400 - 24 + 16) / 116 gives 3; the added gap makes up
    // for the last column needing none after it.
    return qMax(1, int((width - 2 * Edge + ColumnGap) / (column + ColumnGap)));
}
} // namespace

// Answers, without changing any layout state, how tall the legend below the plot would be at a
// given chart width, by the same 12-pixel measure layoutBelow uses; it is 0 when there are no
// entries.
qreal ChartColumnLegend::heightBelow(qreal chartWidth) const {
    QFont font = m_font;
    font.setPixelSize(LargestFont);
    const QFontMetricsF fm(font);
    const int count = int(m_entries.size());
    if (count == 0)
        return 0;
    qreal text = 0;
    for (const Entry& e : m_entries)
        text = qMax(text, fm.horizontalAdvance(e.text));
    const int columns = columnsBelow(chartWidth, Marker + MarkerGap + text);
    const int rows = (count + columns - 1) / columns;
    return rows * (qMax(fm.height(), Marker) + 6);
}

void ChartColumnLegend::layoutBelow() {
    // Every line at full size, in columns of equal width from the left, filled
    // top to bottom; the plot above keeps clear of them.
    const QRectF area = m_chart->rect();
    const int count = int(m_entries.size());
    m_font.setPixelSize(LargestFont);
    const QFontMetricsF fm(m_font);
    m_lineHeight = qMax(fm.height(), Marker) + 6;
    const qreal column = columnWidth(0, count);
    const int columns = count == 0 ? 0 : columnsBelow(area.width(), column);
    m_rows = count == 0 ? 1 : (count + columns - 1) / columns;
    m_columnLeft.clear();
    // One left edge per filled column: with 7 entries in 3 columns, rows is 3 and the columns
    // start at entries 0, 3 and 6.
    for (int c = 0; c * m_rows < count; ++c)
        m_columnLeft << c * (column + ColumnGap);
    m_shown = count;
    m_size = QSizeF(m_columnLeft.isEmpty() ? 0 : m_columnLeft.last() + column,
                    qMin(count, m_rows) * m_lineHeight);
    setPos(area.left() + Edge, area.bottom() - Edge - m_size.height());
    m_chart->setMargins(QMargins(10, 10, 10, int(std::ceil(m_size.height())) + 2 * int(Edge)));
}

void ChartColumnLegend::relayout() {
    // A relayout reached while one is running returns at once, so the fields it writes are never
    // rebuilt halfway.
    if (m_inLayout)
        return;
    m_inLayout = true;
    prepareGeometryChange();
    if (m_placement == Placement::Below) {
        layoutBelow();
        update();
        m_inLayout = false;
        return;
    }
    const QRectF area = m_chart->rect();
    const qreal height = qMax<qreal>(20, area.height() - TitleSpace - Edge);
    const qreal widest = area.width() * WidestShare;
    const int count = int(m_entries.size());

    // Tries pixel sizes from 12 down to 9 and keeps the first whose columns fit within 60 percent
    // of the chart width, or 9 when none does.
    for (int px = LargestFont; px >= SmallestFont; --px) {
        m_font.setPixelSize(px);
        const QFontMetricsF fm(m_font);
        m_lineHeight = qMax(fm.height(), Marker) + (px > 10 ? 6 : 3);
        m_rows = qMax(1, int(height / m_lineHeight));
        const int columns = count == 0 ? 0 : (count + m_rows - 1) / m_rows;
        m_columnLeft.clear();
        qreal left = 0;
        for (int c = 0; c < columns; ++c) {
            qreal text = 0;
            for (int i = c * m_rows; i < qMin(count, (c + 1) * m_rows); ++i)
                text = qMax(text, fm.horizontalAdvance(m_entries[i].text));
            const qreal width = Marker + MarkerGap + text;
            if (left + width > widest && px == SmallestFont && c > 0) {
                // Even the smallest font leaves lines out: the last place says so.
                m_shown = c * m_rows - 1;
                break;
            }
            m_columnLeft << left;
            left += width + ColumnGap;
            m_shown = qMin(count, (c + 1) * m_rows);
        }
        if (count == 0)
            m_shown = 0;
        // Each placed column added a trailing gap, taken off again here.
        m_size = QSizeF(qMax<qreal>(0, left - ColumnGap), qMin(count, m_rows) * m_lineHeight);
        if (m_size.width() <= widest || px == SmallestFont)
            break;
    }
    setPos(area.right() - m_size.width() - Edge,
           TitleSpace + qMax<qreal>(0, (height - m_size.height()) / 2));
    // The right margin reserves the legend's width and both edges so the plot does not run under
    // it.
    m_chart->setMargins(QMargins(10, 10, int(std::ceil(m_size.width())) + 2 * int(Edge), 10));
    update();
    m_inLayout = false;
}

QRectF ChartColumnLegend::boundingRect() const {
    return QRectF(QPointF(0, 0), m_size);
}

void ChartColumnLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setFont(m_font);
    const QStringList lines = shownLines();
    for (int i = 0; i < lines.size(); ++i) {
        const int column = i / m_rows;
        if (column >= m_columnLeft.size())
            break;
        const qreal x = m_columnLeft[column];
        const qreal y = (i % m_rows) * m_lineHeight;
        // Only real entries get a marker; the overflow line at index m_shown is drawn as text
        // alone.
        if (i < m_shown) {
            painter->setPen(m_entries[i].colour.darker(130));
            painter->setBrush(m_entries[i].colour);
            painter->drawRect(QRectF(x, y + (m_lineHeight - Marker) / 2, Marker, Marker));
        }
        painter->setPen(Qt::black);
        painter->drawText(QRectF(x + Marker + MarkerGap, y, m_size.width(), m_lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines[i]);
    }
}
