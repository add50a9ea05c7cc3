/*
 * Sets up grids showing record lists and the small input helpers that go with them.
 * RowIndicatorHeader replaces a grid's row numbers with an arrow at the current row; setupGrid
 * installs it, binds the model, sizes the columns and repaints the header whenever the current row
 * moves. currentRow and selectRow read and set that row with clamping, so callers never handle
 * out-of-range rows. KeyFilter turns a lambda into an event filter owned by the watched widget;
 * onCtrlDelete and allowOnly use it to catch keys before the widget sees them.
 */
#include "history/HistoryGrid.h"

#include "store/RecordListModel.h"

#include <QDateEdit>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

namespace history {

namespace {

constexpr int RowHeight = 20;

// The filter's parent is the watched widget, so it is deleted with it. Returning true from the
// lambda swallows the event.
class KeyFilter : public QObject {
public:
    KeyFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(parent), m_filter(std::move(filter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_filter(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_filter;
};

} // namespace

RowIndicatorHeader::RowIndicatorHeader(QTableView* view)
    : QHeaderView(Qt::Vertical, view), m_view(view) {
    // Rows keep a fixed height of 20 that the user cannot resize.
    setSectionResizeMode(QHeaderView::Fixed);
    setDefaultSectionSize(RowHeight);
    setMinimumSectionSize(RowHeight);
}

QSize RowIndicatorHeader::sizeHint() const {
    // Only 14 pixels wide: room for the arrow, not for numbers.
    return QSize(14, RowHeight);
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect,
                                      int logicalIndex) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // The text is cleared so no row number is drawn under the arrow.
    opt.text.clear();
    // The style may leave a clip of its own behind.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    // Every other section gets only the plain header background.
    if (!m_view->currentIndex().isValid() || m_view->currentIndex().row() != logicalIndex)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect).center();
    QPainterPath arrow;
    // A filled triangle 5 pixels wide and 8 high, pointing right and centred in the section.
    arrow.moveTo(c.x() - 2.5, c.y() - 4);
    arrow.lineTo(c.x() + 2.5, c.y());
    arrow.lineTo(c.x() - 2.5, c.y() + 4);
    arrow.closeSubpath();
    painter->fillPath(arrow, palette().windowText());
    painter->restore();
}

void setupGrid(QTableView* grid, store::RecordListModel* model,
               const windowparts::ColumnWidths& widths, bool wholeRows) {
    auto* rows = new RowIndicatorHeader(grid);
    grid->setVerticalHeader(rows);
    grid->setModel(model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectItems);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setHighlightSections(false);
    // The widths are those of the program's small grid font, six pixels to a
    // digit: a wider font widens every column alike, and no column is narrower
    // than its title.
    const double scale =
        qMax(1.0, grid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) / 60.0);
    const QFontMetrics titles = grid->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model->shownColumns().size(); ++c) {
        const store::Column& column = model->shownColumns().at(c);
        // The floor is the title's width plus 16 pixels.
        grid->setColumnWidth(c, qMax(qRound(widths.of(column.name) * scale),
                                     titles.horizontalAdvance(column.title) + 16));
    }
    // The selection model exists only once setModel has run, which is why this comes last. The
    // whole header is repainted so the old arrow is erased and the new one drawn.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, rows,
                     [rows] { rows->viewport()->update(); });
}

int currentRow(const QTableView* grid) {
    const int count = grid->model() ? grid->model()->rowCount() : 0;
    if (count == 0)
        return -1;
    const QModelIndex index = grid->currentIndex();
    // A current index past the end of the list falls back to the first row.
    return index.isValid() && index.row() < count ? index.row() : 0;
}

void selectRow(QTableView* grid, int row) {
    const int count = grid->model() ? grid->model()->rowCount() : 0;
    if (count == 0)
        return;
    const int column = qMax(0, grid->currentIndex().column());
    // The current column is kept, or column 0 when none is current. Example: row 10 in a list of 4
    // rows selects row 3; -2 selects row 0.
    grid->setCurrentIndex(grid->model()->index(qBound(0, row, count - 1), column));
}

void onCtrlDelete(QTableView* grid, std::function<void()> act) {
    grid->installEventFilter(new KeyFilter(grid, [act](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete without Ctrl passes through to the grid.
        if (key->key() != Qt::Key_Delete || !(key->modifiers() & Qt::ControlModifier))
            return false;
        act();
        return true;
    }));
}

void allowOnly(QLineEdit* box, const QString& allowed) {
    auto keep = [allowed](const QString& text) {
        for (QChar c : text)
            if (!allowed.contains(c))
                return false;
        return true;
    };
    box->installEventFilter(new KeyFilter(box, [keep](QObject*, QEvent* event) {
        if (event->type() == QEvent::InputMethod)
            return !keep(static_cast<QInputMethodEvent*>(event)->commitString());
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            // These keys pass even though Tab and Escape carry text.
            return false;
        default:
            break;
        }
        // Keys with no text, such as arrows, pass. A key whose text has any character outside
        // allowed is swallowed.
        return !key->text().isEmpty() && !keep(key->text());
    }));
}

QDateEdit* datePicker(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    // The quoted characters are literal text between the numeric year, month and day.
    d->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    return d;
}

} // namespace history
