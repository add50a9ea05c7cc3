#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace store {

class Database;

// What the distribution charts count employees by: the values of one column,
// or the year or the month of a stored yyyy-mm-dd date.
enum class ChartGrouping { Value, Year, Month };

struct ChartGroup {
    // The column's text, or the year (month 1 to 12) as an int; null for the
    // employees whose column holds no value (or, for years and months, no date).
    QVariant value;
    qint64 count = 0;
};

// Counts every employee into one group per value of column (a column of table
// employee; an unknown name throws DbError). An empty text is a group of its
// own; missing values form one group too, counted like any other. Groups come
// in ascending order of their value, the missing values first. Throws DbError
// when the query fails.
QList<ChartGroup> countEmployees(const Database& db, const QString& column, ChartGrouping grouping);

} // namespace store
