/*
 * Helpers that set up Qt widgets and grids. ColumnWidths keys widths by lowercased column name, so
 * lookups ignore letter case.
 */
#include "common/WindowParts.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>

namespace windowparts {

void fillBackground(QWidget* widget, const QColor& colour) {
    // Without autofill, the palette's Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

void readOnlyRowGrid(QTableView* grid) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
}

ColumnWidths::ColumnWidths(std::initializer_list<std::pair<const char*, int>> widths, int otherwise)
    : m_otherwise(otherwise) {
    // A later entry with the same name, in any letter case, replaces an earlier one.
    for (const auto& [column, width] : widths)
        set(QString::fromLatin1(column), width);
}

int selectedRow(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

} // namespace windowparts
