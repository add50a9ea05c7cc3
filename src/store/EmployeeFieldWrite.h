#pragma once

#include <QString>

namespace store {

class Database;

// Writes one text column of the employee row with this row key (a list's row key).
// The column is checked against the table's description; the employee number
// is refused, since the history records refer to it. Throws DbError.
void writeEmployeeField(Database& db, qint64 rowKey, const QString& column, const QString& value);

} // namespace store
