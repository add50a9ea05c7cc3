/*
 * Builds export grids over Qt item models. gridFromModel first fetches every row the model loads
 * lazily, then takes the row count, the column titles without sort marks and a field type per
 * column, and installs a readRow closure that reads each cell's display value from the model only
 * when a writer asks for that row. Field types come from a QSqlQueryModel found behind any
 * proxies, and only when its column count matches the model's; otherwise every column is text. A
 * read error met while fetching throws store::DbError.
 */
#include "output/ModelGrid.h"

#include "store/Database.h"

#include <QAbstractProxyModel>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>

namespace output {

namespace {

// Follows sourceModel through any chain of proxies and casts whatever is innermost; the result is
// null when that is not a QSqlQueryModel.
const QSqlQueryModel* queryModelBehind(const QAbstractItemModel& model) {
    const QAbstractItemModel* m = &model;
    while (auto proxy = qobject_cast<const QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    return qobject_cast<const QSqlQueryModel*>(m);
}

// Fetches every row a model fetches lazily. A query model stops fetching at a
// read that failed, as at its last row: that failure is reported, so that a
// damaged file never passes for a shorter list.
void fetchAll(QAbstractItemModel& model) {
    while (model.canFetchMore({}))
        model.fetchMore({});
    if (const QSqlQueryModel* sql = queryModelBehind(model)) {
        // The model's own error is preferred; the query's error is checked only when the model
        // reports none.
        const QSqlError error =
            sql->lastError().isValid() ? sql->lastError() : sql->query().lastError();
        if (error.isValid())
            throw store::DbError(store::Database::errorText(error));
    }
}

// Every integer width listed, signed or unsigned, maps to Integer, and double and float map to
// Float; dates, strings and anything else map to Text.
FieldType typeOf(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    default:
        return FieldType::Text;
    }
}

bool isNullValue(const QVariant& v) {
    // A null QString inside a valid variant is a NULL read from the database.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
}

} // namespace

// Removes the two characters of a trailing " ▲" or " ▼" once, so "Name ▲" becomes "Name"; other
// titles are returned unchanged.
QString plainTitle(const QString& title) {
    if (title.endsWith(QStringLiteral(" ▲")) || title.endsWith(QStringLiteral(" ▼")))
        return title.chopped(2);
    return title;
}

QList<FieldType> fieldTypesOf(const QAbstractItemModel& model) {
    QList<FieldType> types(model.columnCount(), FieldType::Text);
    const QSqlQueryModel* sql = queryModelBehind(model);
    // When proxies add or remove columns, the query's fields no longer line up with the model's
    // columns, so every column stays Text.
    if (!sql || sql->columnCount() != model.columnCount())
        return types;
    const QSqlRecord record = sql->record();
    for (int c = 0; c < record.count() && c < types.size(); ++c)
        types[c] = typeOf(record.field(c).metaType());
    return types;
}

bool modelIsEmpty(QAbstractItemModel& model) {
    // Rows already loaded answer the question without fetching the rest of a long list.
    if (model.rowCount() > 0)
        return false;
    fetchAll(model);
    return model.rowCount() == 0;
}

Grid gridFromModel(QAbstractItemModel& model, const QString& name,
                   const ModelGridOptions& options) {
    fetchAll(model);
    QList<int> columns = options.columns;
    if (columns.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
    // Both supplied and derived types are indexed by model column, not by position in columns.
    const QList<FieldType> types = options.types.isEmpty() ? fieldTypesOf(model) : options.types;

    Grid grid;
    grid.name = name;
    grid.rowCount = model.rowCount();
    for (int c : columns)
        grid.columns.append(
            {plainTitle(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
             c < types.size() ? types[c] : FieldType::Text});

    auto display = options.displayText;
    if (!display)
        display = [](const QVariant& v, int) { return v.toString(); };
    // The model is captured by reference and must outlive the grid; columns and display are
    // copied. cells must already hold one entry per chosen column.
    grid.readRow = [&model, columns, display](qsizetype row, QList<Cell>& cells) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            Cell& cell = cells[i];
            cell.value = model.data(model.index(int(row), columns[i]), Qt::DisplayRole);
            // A null cell gets empty text. A string is used as it is, and any other value goes
            // through display, so with the default a double 3.5 becomes "3.5".
            cell.null = isNullValue(cell.value);
            if (cell.null)
                cell.text.clear();
            else if (cell.value.typeId() == QMetaType::QString)
                cell.text = cell.value.toString();
            else
                cell.text = display(cell.value, columns[i]);
        }
    };
    return grid;
}

} // namespace output
