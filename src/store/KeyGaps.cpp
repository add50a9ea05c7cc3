/*
 * Keeps, for SQLite files only, a table of the employee keys missing between the lowest and
 * highest key. Triggers on the employee table maintain it, and ensure() rebuilds it when its count
 * disagrees with high - low + 1 - rows. countBetween() gives readers a statement over the table,
 * or an empty string when the table is absent. beforeDeletingAll() and afterDeletingAll() bracket
 * a mass deletion so that the delete trigger does not record every key.
 */
#include "store/KeyGaps.h"

#include "store/Database.h"
#include "store/Tables.h"

namespace store::keygaps {

namespace {

// More missing keys than this (keys given from elsewhere, far apart) are not
// written out one by one: the file is then read without the table.
constexpr qint64 MostMissing = 4'000'000;

const QString kDeleteTrigger = QStringLiteral("employee_key_gap_delete");

// On engines other than SQLite this is false without any query.
bool kept(const Database& db) {
    return db.engine() == Engine::SQLite &&
           db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                    "AND name = ?"),
                     {tables::employeeKeyGap().name})
                   .toInt() > 0;
}

// Kept apart from the other triggers because only this one is dropped by beforeDeletingAll and
// recreated by afterDeletingAll.
QString deleteTrigger() {
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN INSERT OR "
                          "IGNORE INTO %3 (%4) VALUES (old.rowid); END")
        .arg(kDeleteTrigger, tables::employee().name, tables::employeeKeyGap().name,
             tables::employeeKeyGap().key);
}

// The update trigger treats a changed rowid as deleting the old key and taking the new one.
QStringList triggerStatements() {
    const QString e = tables::employee().name;
    const QString g = tables::employeeKeyGap().name;
    const QString k = tables::employeeKeyGap().key;
    return {deleteTrigger(),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS employee_key_gap_insert AFTER INSERT ON "
                           "%1 BEGIN DELETE FROM %2 WHERE %3 = new.rowid; END")
                .arg(e, g, k),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS employee_key_gap_update AFTER UPDATE ON "
                           "%1 WHEN old.rowid <> new.rowid BEGIN INSERT OR IGNORE INTO %2 (%3) "
                           "VALUES (old.rowid); DELETE FROM %2 WHERE %3 = new.rowid; END")
                .arg(e, g, k)};
}

} // namespace

// Each scalar subquery gives NULL on an empty table, which toLongLong reads as 0, so an empty
// table yields 0, 0, 0.
KeyRange employeeKeys(const Database& db) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) "
                                         "FROM %1), (SELECT count(*) FROM %1)")
                              .arg(tables::employee().name));
    KeyRange range;
    if (nextRow(q))
        range = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    return range;
}

void ensure(const Database& db) {
    if (db.engine() != Engine::SQLite)
        return;
    const QString e = tables::employee().name;
    const QString g = tables::employeeKeyGap().name;
    const QString k = tables::employeeKeyGap().key;
    if (!kept(db))
        db.exec(tables::employeeKeyGap().createStatement(db.engine()));
    for (const QString& sql : triggerStatements())
        db.exec(sql);
    const auto [low, high, rows] = employeeKeys(db);
    if (rows == 0) {
        db.exec(QStringLiteral("DELETE FROM ") + g); // the keys start again from 1
        return;
    }
    // For example, keys 3 to 10 with 6 rows give 10 - 3 + 1 - 6 = 2, and the table must then hold
    // exactly 2 keys strictly between 3 and 10, since both ends exist.
    const qint64 missing = high - low + 1 - rows;
    if (db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 > ? AND %2 < ?").arg(g, k),
                  {low, high})
            .toLongLong() == missing)
        return;
    // Emptied before the size check, so a file over the limit keeps an empty table, which does not
    // add up and is read as if absent.
    db.exec(QStringLiteral("DELETE FROM ") + g);
    // The fill pairs each rowid with the next one and expands every gap; for example, rowids 3, 4
    // and 8 give a run from 5 with stop 8, which becomes keys 5, 6 and 7.
    if (missing > MostMissing)
        return;
    // Each run of missing keys from the row before it and the row after it.
    db.exec(QStringLiteral(
                "WITH RECURSIVE runs(k, stop) AS (SELECT rowid + 1, upper_key FROM (SELECT "
                "rowid, lead(rowid) OVER (ORDER BY rowid) AS upper_key FROM %1) WHERE "
                "upper_key > rowid + 1), keys(k, stop) AS (SELECT k, stop FROM runs UNION ALL "
                "SELECT k + 1, stop FROM keys WHERE k + 1 < stop) "
                "INSERT INTO %2 (%3) SELECT k FROM keys")
                .arg(e, g, k));
}

// The range is half-open and includes from, whereas the check in ensure() excludes both ends.
QString countBetween(const Database& db) {
    if (!kept(db))
        return {};
    return QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 < ?")
        .arg(tables::employeeKeyGap().name, tables::employeeKeyGap().key);
}

void beforeDeletingAll(const Database& db) {
    if (kept(db))
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + kDeleteTrigger);
}

// The table is emptied before the delete trigger returns, so no key from the mass deletion is
// recorded.
void afterDeletingAll(const Database& db) {
    if (!kept(db))
        return;
    db.exec(QStringLiteral("DELETE FROM ") + tables::employeeKeyGap().name);
    db.exec(deleteTrigger());
}

} // namespace store::keygaps
