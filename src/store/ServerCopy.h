#pragma once

#include "store/Connection.h"

#include <QList>
#include <QString>
#include <utility>

namespace store {

class Database;

// Where a command-line argument says the database is: a file path, or a server
// as libpq words, "host=… port=… dbname=… user=…" (service=… and passfile=…
// too). An argument holding "=" is a server.
ConnectionSettings connectionFromArgument(const QString& argument);

// The rows of each table a copy wrote, in table order.
using CopiedRows = QList<std::pair<QString, qint64>>;

// Copies every table of an SQLite database (source) into the empty server database
// that where names, in one transaction: the schema, the rows with their keys (table
// order stays), the indexes and the name index, then every table's row count is
// compared with the source's. Reports its progress (rows) through the installed
// Progress. Throws DbError when the server database is not empty, a row cannot be
// written or a count differs; false when progress asked to stop. Either way the
// server database is left as it was.
bool copyToServer(const Database& source, const ConnectionSettings& where,
                  CopiedRows* copied = nullptr);

// The way back: copies every table of the server database source into a new
// SQLite file at path, in one transaction, from one snapshot of the server: the
// rows with their keys (table order stays), the indexes and the name index, then
// every table's row count is compared with the server's. The file is built under a
// temporary name beside path and renamed into place when it is whole; reports its
// progress (rows) through the installed Progress. Throws DbError when path exists,
// a row cannot be written or a count differs; false when progress asked to stop.
// Either way no file is left at path.
bool copyToFile(const Database& source, const QString& path, CopiedRows* copied = nullptr);

} // namespace store
