#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// One column of a table: its name as the program spells it, its SQL declaration,
// and, for a column that lists show, its title and width in pixels.
struct Column {
    QString name;
    QString decl = QStringLiteral("TEXT");
    QString title; // empty: no list shows it
    int width = 75;
};

// A table as the whole program sees it. The schema creates it from this, the
// lists, viewer, exports, delete cascade, renumbering and initialisation read
// its names from here, so a column is named in one place only.
struct Table {
    QString name;
    QString key;            // the auto-numbered key; "rowid" for a table without one
    QString employeeColumn; // the employee number a row belongs to; empty for none
    QList<Column> columns;  // every column, in creation order
    QStringList listed;     // the columns a list of the whole table shows, in order

    // Position in columns of a column (any letter case), or -1.
    int indexOf(const QString& column) const;
    bool has(const QString& column) const { return indexOf(column) >= 0; }
    // The column by name (any letter case); throws DbError for an unknown name.
    const Column& column(const QString& name) const;
    // The listed columns with their titles and widths.
    QList<Column> listedColumns() const;
    QString createStatement() const;
};

namespace tables {

const Table& employee();
const Table& family();
const Table& leave();
const Table& awardAndPenalize();
const Table& cultivate();
const Table& moveTo();
const Table& workStoy();
const Table& abdicate();
// The change log: one row per logged change, chained by hash (store/ChangeLog.h).
const Table& changeLog();

// The six kinds of history record, in menu order (family, leave, awards and
// penalties, training, moves, previous employers).
QList<const Table*> historyKinds();
// Every table whose rows belong to an employee by number, the employee table
// excluded: the six kinds and the resignation records.
QList<const Table*> employeeRecordTables();

} // namespace tables
} // namespace store
