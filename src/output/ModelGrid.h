#pragma once

#include "output/ExportGrid.h"

#include <functional>

class QAbstractItemModel;

namespace output {

// How a grid built from an item model reads it. Empty members take defaults.
struct ModelGridOptions {
    // Model columns to write, in on-screen order; empty: every column in model order.
    QList<int> columns;
    // Field type per model column; empty: taken from the query behind the model
    // (a QSqlQueryModel, directly or behind proxies), text otherwise.
    QList<FieldType> types;
    // The text shown for a value that is not a string (a view formats numbers
    // and dates by its locale); default QVariant::toString().
    std::function<QString(const QVariant& value, int column)> displayText;
};

// A grid over a model's rows. Rows a model fetches lazily are all fetched first,
// so the count covers the whole list. The model must outlive the grid.
Grid gridFromModel(QAbstractItemModel& model, const QString& name,
                   const ModelGridOptions& options = {});

// True when a model holds no row, also after fetching what it fetches lazily.
bool modelIsEmpty(QAbstractItemModel& model);

// Field types of a model's columns, as gridFromModel takes them by default.
QList<FieldType> fieldTypesOf(const QAbstractItemModel& model);

// A column title without the sort mark a list may show after it.
QString plainTitle(const QString& title);

} // namespace output
