#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <initializer_list>
#include <utility>

class QListWidget;
class QTableView;
class QWidget;

// Small pieces the windows share.
namespace windowparts {

// The grey face of the program's dialogs.
inline const QColor Face{238, 237, 234};

// Paints the widget's background in colour.
void fillBackground(QWidget* widget, const QColor& colour);

// A list grid that is only read: whole rows selected one at a time, rows 20 px
// high without row headers, no editing.
void readOnlyRowGrid(QTableView* grid);

// The widths in pixels a window gives the columns of a grid, by column name (any
// letter case); a column it does not name gets the default. The store describes
// the columns; how wide they are on screen is each window's own.
class ColumnWidths {
public:
    ColumnWidths(std::initializer_list<std::pair<const char*, int>> widths = {},
                 int otherwise = 75);
    int of(const QString& column) const { return m_widths.value(column.toLower(), m_otherwise); }
    void set(const QString& column, int width) { m_widths.insert(column.toLower(), width); }

private:
    QHash<QString, int> m_widths;
    int m_otherwise;
};

// Row of the selected entry of a list, or -1 when none is selected.
int selectedRow(const QListWidget* list);

} // namespace windowparts
