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
// column = ? on a row of table, tested on SQLite through index, an index of that
// column alone, by the value and the row's key, so that the row is not read (the
// server gets the plain test: its planner chooses by its own statistics).
QString equalThroughIndex(Engine engine, const QString& table, const QString& key,
                          const QString& index, const QString& column);

// --- writing --------------------------------------------------------------------
// What follows an INSERT so that it returns the new row's key (PostgreSQL has no
// last insert id for tables without OIDs); empty for SQLite.
QString returningKey(Engine engine, const QString& key);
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

// --- connections ------------------------------------------------------------------
// Statements run on every new connection, read-only ones too. SQLite keeps up to
// 64 MiB of the file's pages in its own cache (its default, 2 MiB, holds less than
// the index entries of one department at a million employees, so every search
// read them again from the system); the server keeps its pages itself.
QStringList connectionSettings(Engine engine);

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

// --- counts kept by the server ----------------------------------------------------
// The statements that make a server keep the counts of a table described with
// countKept and countedBy (store/Tables.h): its number of rows and its rows by value,
// in a table of counts whose rows add up to them; statement triggers on insert and
// delete that count the statement's transition table, a trigger of each updated row
// whose counted values change, all writing to a table of the session's that a
// deferred trigger sums into the counts when the transaction commits; a trigger on
// truncate that sets the counts to 0; and the counts set from the rows now. Run in
// one transaction: creating the triggers makes every other write to the table wait
// until it ends, so the counts set stay exact. Objects of an earlier form of the
// count are dropped. Empty for SQLite, and for a table not so described.
QStringList keepCount(Engine engine, const Table& table);
// A statement with one row: true when the server has the table of counts and the
// table's triggers, made for what the description counts now (keepCount() made
// them). Empty where keepCount() is.
QString countKeptQuery(Engine engine, const Table& table);
// A subquery giving the table's kept count, the calling transaction's own changes
// included; NULL when none belongs to the table as it is now (a restore of a backup
// made before the counts makes the table again without them). Needs the table of
// counts. Empty where keepCount() is.
QString keptCount(Engine engine, const Table& table);
// A subquery giving the number of rows where `where` holds, a condition (as
// buildQuery() makes it) on no columns but those of table.countedBy[by], from the
// kept counts of the values it holds for, the calling transaction's changes
// included; NULL when none belongs to the table. Empty where keepCount() is, and for
// a count by first character.
QString keptCountWhere(Engine engine, const Table& table, int by, const QString& where);
// A statement listing the first characters of the column of table.countedBy[by] (a
// count by first character) that rows hold, NULL and the empty text among them, with
// their number of rows, in the order of the list sorted by that column; no row where
// no kept count belongs to the table. Empty where keepCount() is, and for other counts.
QString firstCharactersQuery(Engine engine, const Table& table, int by);

} // namespace dialect
} // namespace store
