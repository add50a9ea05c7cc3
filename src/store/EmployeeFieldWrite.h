#pragma once

#include <QString>

namespace store {

class Database;

// Writes one text column of the employee row with this row key (a list's row key).
// The column is checked against the table's description; the employee number
// is refused, since the history records refer to it. Given the change counter the
// row was read with (RecordListModel::rowVersion), stores only when the row still
// carries it: otherwise RecordConflict and nothing is stored. Throws DbError.
void writeEmployeeField(Database& db, qint64 rowKey, const QString& column, const QString& value,
                        qint64 readVersion = -1);

} // namespace store
