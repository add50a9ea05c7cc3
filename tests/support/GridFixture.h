#pragma once

// Grids held in memory for the export writers' tests: a cell of each kind, and a
// grid over rows given in the test.
#include "output/ExportGrid.h"

namespace gridfixture {

inline output::Cell text(const QString& t) {
    return {t, t, false};
}
inline output::Cell number(const QVariant& v) {
    return {v.toString(), v, false};
}
inline output::Cell null() {
    return {QString(), QVariant(), true};
}

inline output::Grid makeGrid(const QList<output::GridColumn>& columns,
                             const QList<QList<output::Cell>>& rows,
                             const QString& name = QStringLiteral("DBGridTest")) {
    output::Grid g;
    g.name = name;
    g.columns = columns;
    g.rowCount = rows.size();
    g.readRow = [rows](qsizetype r, QList<output::Cell>& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            cells[c] = rows[r][c];
    };
    return g;
}

} // namespace gridfixture
