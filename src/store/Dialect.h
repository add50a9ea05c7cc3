#pragma once

#include "store/Connection.h"

#include <QString>
#include <QStringList>

namespace store {

struct Table;

// Everything the two engines spell differently, in one place. Every statement of
// the store is written once; where SQLite and PostgreSQL differ, it takes the
// piece from here. The results are the same on both: text compares and sorts by
// its bytes (code points), a text search finds the same rows, dates are the same
// ten-character texts.
namespace dialect {

// --- conditions ---------------------------------------------------------------
// column holds the bound text ("?") anywhere, taken literally.
QString containsTest(Engine engine, const QString& column);
// column matches the bound LIKE pattern ("?", escaped with backslash), ASCII
// letters in either case, any other character as it is (SQLite's LIKE).
QString likeTest(Engine engine, const QString& column);
// column differs from the bound value, a NULL column differing from any text.
QString differsTest(Engine engine, const QString& column);
// The last n characters of a text (the month and day of a yyyy-mm-dd date).
QString lastCharacters(Engine engine, const QString& column, int n);
// An ORDER BY term: NULL before every value ascending, after them descending, as
// in SQLite (PostgreSQL's default is the other way round).
QString orderTerm(Engine engine, const QString& column, bool descending);
// The columns of an index "(a, b)" ordered as orderTerm() orders, so the index
// serves those sorts. On PostgreSQL the table's key follows them, as it follows
// the columns of every SQLite index: a list ordered by a column and then by key
// (or selected by a column, in key order) reads its keys from the index alone.
QString indexColumns(Engine engine, const QString& columns, const QString& key);
// A statement listing the indexes of the table named by the bound value whose
// columns lack the key that indexColumns() appends (made by an earlier version),
// or an empty text when the engine has none.
QString outdatedIndexesQuery(Engine engine, const QString& key);
// A condition no row meets.
QString noRow(Engine engine);

// --- writing --------------------------------------------------------------------
// What follows an INSERT so that it returns the new row's key (PostgreSQL has no
// last insert id for tables without OIDs); empty for SQLite.
QString returningKey(Engine engine, const QString& key);
// "INSERT OR IGNORE INTO" / "INSERT INTO" (PostgreSQL then needs ignoreConflicts()).
QString insertOrIgnore(Engine engine);
QString ignoreConflicts(Engine engine);
// A temporary table's qualified name.
QString temporaryTable(Engine engine, const QString& name);
// expression as a text of digits padded with zeros to the bound width ("?").
QString zeroPadded(Engine engine, const QString& expression);
// The character with code 1, which no entered text holds.
QString controlCharacterOne(Engine engine);

// --- several writers at once ------------------------------------------------------
// A statement that makes the writes of other transactions to table wait until this
// transaction ends (readers go on), for a check-then-insert that must see what the
// others committed; empty for SQLite, where a write transaction holds the whole
// file from its start (Database::transaction).
QString lockForWrites(Engine engine, const QString& table);
// What follows a SELECT of a row the transaction will change, so that another
// transaction changing it waits until this one ends; empty for SQLite.
QString forUpdate(Engine engine);

// --- schema ---------------------------------------------------------------------
// The CREATE TABLE statement of a described table. On PostgreSQL a table keyed by
// the row number gets an explicit key column of that name, auto-numbered, and text
// columns compare in byte order (COLLATE "C") whatever the database's locale.
QString createTable(Engine engine, const Table& table);
// The declaration a column gets on the engine (the descriptions use SQLite's).
QString columnDeclaration(Engine engine, const QString& decl);
// A statement listing the names of the program's tables (one column).
QString tableNamesQuery(Engine engine);
// A statement listing the names of the indexes (one column).
QString indexNamesQuery(Engine engine);
// A statement listing the column names of the table named by the bound value.
QString columnNamesQuery(Engine engine);
// Every table's columns in one statement: rows of (table name, column name), the
// table names in lower case on the server. One round trip instead of one a table.
QString allColumnNamesQuery(Engine engine);

} // namespace dialect
} // namespace store
