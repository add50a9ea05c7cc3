#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QList>
#include <QStringList>

class QChart;

// The legend beside a chart, one line per slice or bar in as many columns as
// the chart's height needs, the font made smaller when they would not fit.
// Qt's own legend has a single column and leaves out the lines that do not
// fit, and folds the blanks inside a line into one.
class ChartColumnLegend : public QGraphicsObject {
    Q_OBJECT
public:
    struct Entry {
        QColor colour;
        QString text;
    };

    // Becomes part of chart, at its right, and hides the chart's own legend.
    explicit ChartColumnLegend(QChart* chart);

    void setEntries(QList<Entry> entries);

    // At the right, the lines fill the chart's height and the font shrinks to fit;
    // below the plot, they run in columns across the chart's width at full size and
    // the chart is made tall enough for them (heightBelow).
    enum class Placement { Right, Below };
    void setPlacement(Placement placement);
    Placement placement() const { return m_placement; }
    // The height the lines take below the plot of a chart this wide.
    qreal heightBelow(qreal chartWidth) const;
    // The lines the legend shows, in order; when even the smallest font leaves
    // some out, the last line says how many.
    QStringList shownLines() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

private:
    void relayout();
    void layoutBelow();
    // Width of a column holding lines from .. to (excluded) in the current font.
    qreal columnWidth(int from, int to) const;

    QChart* m_chart;
    QList<Entry> m_entries;
    QFont m_font;
    int m_rows = 1;
    int m_shown = 0; // entries drawn; one line fewer when a note follows
    qreal m_lineHeight = 0;
    QList<qreal> m_columnLeft;
    QSizeF m_size;
    bool m_inLayout = false;
    Placement m_placement = Placement::Right;
};
