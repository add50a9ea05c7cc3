#include "store/NameIndex.h"

#include "store/Database.h"
#include "store/Dialect.h"
#include "store/KeyGaps.h"
#include "store/RecordQuery.h"
#include "store/Tables.h"

#include <QSet>
#include <QStringList>

namespace store::nameindex {

namespace {

// A gram is the code point at a position shifted past 21 bits, plus the next
// code point + 1, or 0 at the end of the name: every code point fits in 21 bits.
constexpr int kShift = 21;
constexpr qint64 kNextMask = (qint64(1) << kShift) - 1;

qint64 gram(char32_t at, char32_t next) {
    return (qint64(at) << kShift) | (qint64(next) + 1);
}

// The same in SQL, for position key + 1 (key from json_each below) of name.
QString gramSql(const QString& name) {
    return QStringLiteral("(unicode(substr(%1, key + 1, 1)) << 21) + "
                          "coalesce(unicode(substr(%1, key + 2, 1)) + 1, 0)")
        .arg(name);
}

// One row per character of name, key 0 to length - 1: json_each over an array of
// that many zeros ("[0,0,0]" for three characters). SQLite allows no WITH in a
// trigger, so the positions cannot come from a recursive query.
QString positionsSql(const QString& name) {
    return QStringLiteral(
               "json_each('[' || substr(replace(hex(zeroblob(length(%1))), '00', ',0'), 2) || ']')")
        .arg(name);
}

QString insertSql(const QString& row) {
    return QStringLiteral("INSERT OR IGNORE INTO %1 (gram, emp) SELECT %2, %3.rowid FROM %4")
        .arg(tables::employeeNameGram().name, gramSql(row + QStringLiteral(".employee_name")), row,
             positionsSql(row + QStringLiteral(".employee_name")));
}

QString deleteSql(const QString& row) {
    return QStringLiteral("DELETE FROM %1 WHERE emp = %2.rowid AND gram IN (SELECT %3 FROM %4)")
        .arg(tables::employeeNameGram().name, row, gramSql(row + QStringLiteral(".employee_name")),
             positionsSql(row + QStringLiteral(".employee_name")));
}

QStringList sqliteTriggerStatements() {
    const QString employee = tables::employee().name;
    const QString g = tables::employeeNameGram().name;
    return {
        QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3; END")
            .arg(g, employee, insertSql(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3; END")
            .arg(g, employee, deleteSql(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 WHEN old.employee_name IS "
                       "NOT new.employee_name OR old.rowid <> new.rowid BEGIN %3; %4; END")
            .arg(g, employee, deleteSql(QStringLiteral("old")), insertSql(QStringLiteral("new"))),
    };
}

// The PostgreSQL form: the same grams, position i (1 to the length) of name, the
// end of the name counting as 0. ascii() gives a character's code point in UTF-8.
QString serverGramSql(const QString& name) {
    return QStringLiteral("(ascii(substr(%1, i, 1))::bigint << 21) + CASE WHEN i < length(%1) "
                          "THEN ascii(substr(%1, i + 1, 1)) + 1 ELSE 0 END")
        .arg(name);
}

QString serverPositions(const QString& name) {
    return QStringLiteral("generate_series(1, length(%1)) AS i").arg(name);
}

QStringList serverTriggerStatements() {
    const QString employee = tables::employee().name;
    const QString g = tables::employeeNameGram().name;
    const QString key = tables::employee().key;
    const QString function =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION %1_sync() RETURNS trigger LANGUAGE plpgsql AS $body$ "
            "BEGIN "
            "IF TG_OP <> 'INSERT' THEN DELETE FROM %1 WHERE emp = OLD.%2 AND gram IN "
            "(SELECT %3 FROM %4); END IF; "
            "IF TG_OP <> 'DELETE' THEN INSERT INTO %1 (gram, emp) SELECT DISTINCT %5, NEW.%2 "
            "FROM %6 ON CONFLICT DO NOTHING; END IF; "
            "RETURN NULL; END $body$")
            .arg(g, key, serverGramSql(QStringLiteral("OLD.employee_name")),
                 serverPositions(QStringLiteral("OLD.employee_name")),
                 serverGramSql(QStringLiteral("NEW.employee_name")),
                 serverPositions(QStringLiteral("NEW.employee_name")));
    return {
        function,
        QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 FOR EACH ROW "
                       "EXECUTE FUNCTION %1_sync()")
            .arg(g, employee),
        QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 FOR EACH ROW "
                       "EXECUTE FUNCTION %1_sync()")
            .arg(g, employee),
        QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE ON %2 FOR EACH ROW WHEN "
                       "(OLD.employee_name IS DISTINCT FROM NEW.employee_name OR OLD.%3 <> NEW.%3) "
                       "EXECUTE FUNCTION %1_sync()")
            .arg(g, employee, key),
    };
}

QStringList triggerStatements(Engine engine) {
    return engine == Engine::PostgreSQL ? serverTriggerStatements() : sqliteTriggerStatements();
}

// Fills the index from the employees, in the index's order.
QString fillSql(Engine engine) {
    const Table& g = tables::employeeNameGram();
    if (engine == Engine::PostgreSQL)
        return QStringLiteral("INSERT INTO %1 (gram, emp) SELECT DISTINCT %2, e.%3 FROM %4 AS e, "
                              "%5 ORDER BY 1, 2")
            .arg(g.name, serverGramSql(QStringLiteral("e.employee_name")), tables::employee().key,
                 tables::employee().name, serverPositions(QStringLiteral("e.employee_name")));
    return QStringLiteral("INSERT INTO %1 (gram, emp) SELECT DISTINCT %2, e.rowid FROM %3 "
                          "AS e, %4 ORDER BY 1, 2")
        .arg(g.name, gramSql(QStringLiteral("e.employee_name")), tables::employee().name,
             positionsSql(QStringLiteral("e.employee_name")));
}

bool isIndexedColumn(const Table& table, const QString& column) {
    const Table& employee = tables::employee();
    return table.name.compare(employee.name, Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("employee_name"), Qt::CaseInsensitive) == 0;
}

// The code points of the searched text, each with the characters that match it
// (both letter cases of an ASCII letter under LIKE); empty when the index cannot
// serve the condition.
QList<QList<char32_t>> searchedCharacters(const Table& table, const Condition& c) {
    if ((c.op != Condition::Contains && c.op != Condition::LikeContains) ||
        !isIndexedColumn(table, c.column))
        return {};
    QList<QList<char32_t>> result;
    for (const char32_t cp : c.value.toString().toUcs4()) {
        // SQLite reads NUL, surrogates and U+FFFE/U+FFFF in stored text as U+FFFD
        // (or stops at NUL): such texts keep the plain test.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp >= 0xFFFD)
            return {};
        QList<char32_t> alternatives{cp};
        if (c.op == Condition::LikeContains) {
            if (cp >= 'a' && cp <= 'z')
                alternatives << cp - 'a' + 'A';
            else if (cp >= 'A' && cp <= 'Z')
                alternatives << cp - 'A' + 'a';
        }
        result << alternatives;
    }
    return result;
}

// The gram test that a name holding the text at a position passes: for one
// character, any gram beginning with it; for a pair, the pair's grams.
QString gramTest(const QList<QList<char32_t>>& chars, qsizetype at, QVariantList& params,
                 bool* single) {
    QStringList parts;
    if (chars.size() == 1) {
        for (char32_t cp : chars[0]) {
            parts << QStringLiteral("gram BETWEEN ? AND ?");
            params << (qint64(cp) << kShift) << ((qint64(cp) << kShift) | kNextMask);
        }
        *single = false;
        return parts.size() == 1
                   ? parts[0]
                   : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    for (char32_t a : chars[at])
        for (char32_t b : chars[at + 1]) {
            parts << QStringLiteral("?");
            params << gram(a, b);
        }
    *single = parts.size() == 1;
    return parts.size() == 1 ? QStringLiteral("gram = ?")
                             : QStringLiteral("gram IN (%1)").arg(parts.join(QStringLiteral(", ")));
}

} // namespace

namespace {

constexpr qint64 BuildPart = 20000; // employees read per step of the build

bool indexPresent(const Database& db) {
    QSqlQuery present = db.exec(dialect::tableNamesQuery(db.engine()));
    while (nextRow(present))
        if (present.value(0).toString().compare(tables::employeeNameGram().name,
                                                Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 buildParts(qint64 employees) {
    return qMax<qint64>(1, (employees + BuildPart - 1) / BuildPart);
}

} // namespace

int pendingSteps(const Database& db) {
    if (indexPresent(db))
        return 0;
    const qint64 employees =
        db.scalar(QStringLiteral("SELECT count(*) FROM ") + tables::employee().name).toLongLong();
    return int(buildParts(employees)) + 1;
}

void ensure(const Database& db, const std::function<void()>& stepDone) {
    const Table& g = tables::employeeNameGram();
    if (indexPresent(db))
        return;
    if (db.engine() == Engine::PostgreSQL) {
        // One statement fills it there, sorted so that the table is written in its
        // own order; a savepoint needs a transaction there, and the statements change
        // nothing the caller holds, so joining or opening one is the same.
        const int steps = pendingSteps(db);
        const_cast<Database&>(db).transaction([&] {
            db.exec(g.createStatement(db.engine()));
            db.exec(fillSql(db.engine()));
            for (const QString& sql : triggerStatements(db.engine()))
                db.exec(sql);
        });
        for (int i = 0; stepDone && i < steps; ++i)
            stepDone();
        return;
    }
    const QString employee = tables::employee().name;
    // The grams are gathered part by part in a scratch table, then written to the
    // index in its own order in one pass (as fast as one statement doing both).
    const QString scratch = QStringLiteral("temp.") + g.name + QStringLiteral("_build");
    db.exec(QStringLiteral("SAVEPOINT name_index"));
    try {
        db.exec(g.createStatement(db.engine()));
        db.exec(QStringLiteral("CREATE TABLE %1 (gram INTEGER, emp INTEGER)").arg(scratch));
        // (the statement is done before the scratch table goes)
        const auto [low, high, rows] = keygaps::employeeKeys(db);
        const qint64 parts = buildParts(rows);
        const qint64 width = (high - low + parts) / parts;
        for (qint64 i = 0; i < parts; ++i) {
            db.exec(QStringLiteral("INSERT INTO %1 (gram, emp) SELECT %2, e.rowid FROM %3 AS e, %4 "
                                   "WHERE e.rowid >= ? AND e.rowid < ?")
                        .arg(scratch, gramSql(QStringLiteral("e.employee_name")), employee,
                             positionsSql(QStringLiteral("e.employee_name"))),
                    {low + i * width, low + (i + 1) * width});
            if (stepDone)
                stepDone();
        }
        db.exec(QStringLiteral("INSERT INTO %1 (gram, emp) SELECT DISTINCT gram, emp FROM %2 "
                               "ORDER BY 1, 2")
                    .arg(g.name, scratch));
        db.exec(QStringLiteral("DROP TABLE ") + scratch);
        for (const QString& sql : triggerStatements(db.engine()))
            db.exec(sql);
        db.exec(QStringLiteral("RELEASE name_index"));
    } catch (...) {
        try {
            db.exec(QStringLiteral("ROLLBACK TO name_index"));
            db.exec(QStringLiteral("RELEASE name_index"));
        } catch (const DbError&) {
        }
        throw;
    }
    if (stepDone)
        stepDone();
}

int deleteAllEmployees(const Database& db) {
    const QString g = tables::employeeNameGram().name;
    const QString dropped = g + QStringLiteral("_delete");
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + dropped +
            (db.engine() == Engine::PostgreSQL ? QStringLiteral(" ON ") + tables::employee().name
                                               : QString()));
    keygaps::beforeDeletingAll(db);
    const int removed =
        db.exec(QStringLiteral("DELETE FROM ") + tables::employee().name).numRowsAffected();
    db.exec(QStringLiteral("DELETE FROM ") + g);
    keygaps::afterDeletingAll(db);
    for (const QString& sql : triggerStatements(db.engine()))
        if (sql.contains(QStringLiteral(" TRIGGER ") + dropped + QLatin1Char(' ')))
            db.exec(sql);
    return removed;
}

Lookup lookup(const Table& table, const Condition& c, QVariantList& params, bool leads) {
    const QList<QList<char32_t>> chars = searchedCharacters(table, c);
    if (chars.isEmpty())
        return {};
    const QString g = tables::employeeNameGram().name;
    // A unary plus keeps the engine from starting at the key: the matches are
    // then gathered once and each row the other conditions select is looked up
    // among them, without reading the employee's row for it.
    const QString key = leads ? table.key : QStringLiteral("+") + table.key;
    bool single = false;
    if (chars.size() <= 2)
        return {QStringLiteral("%3 IN (SELECT emp FROM %1 WHERE %2)")
                    .arg(g, gramTest(chars, 0, params, &single), key),
                true};
    // Every pair must be there; the name itself then says whether they follow
    // one another.
    QStringList selects;
    QSet<QString> seen;
    for (qsizetype i = 0; i + 1 < chars.size(); ++i) {
        QVariantList pairParams;
        const QString test = gramTest(chars, i, pairParams, &single);
        QString key;
        for (const QVariant& v : pairParams)
            key += QString::number(v.toLongLong()) + QLatin1Char(' ');
        if (seen.contains(key))
            continue;
        seen.insert(key);
        selects << QStringLiteral("SELECT emp FROM %1 WHERE %2").arg(g, test);
        params << pairParams;
    }
    return {QStringLiteral("%2 IN (%1)").arg(selects.join(QStringLiteral(" INTERSECT ")), key),
            false};
}

qint64 matchEstimate(const Database& db, const Table& table, const Condition& c, qint64 atMost) {
    const QList<QList<char32_t>> chars = searchedCharacters(table, c);
    if (chars.isEmpty())
        return -1;
    qint64 fewest = -1;
    for (qsizetype i = 0; i == 0 || i + 1 < chars.size(); ++i) {
        QVariantList params;
        bool single = false;
        const QString test = gramTest(chars, i, params, &single);
        const qint64 n =
            db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?)")
                          .arg(tables::employeeNameGram().name, test),
                      params + QVariantList{atMost})
                .toLongLong();
        fewest = fewest < 0 ? n : qMin(fewest, n);
    }
    return fewest;
}

QString keysInTableOrder(const Table& table, const RecordQuery& query, QVariantList& params) {
    if (!query.order.isEmpty() || query.conditions.size() != 1)
        return {};
    const QList<QList<char32_t>> chars = searchedCharacters(table, query.conditions[0]);
    if (chars.isEmpty() || chars.size() > 2)
        return {};
    bool single = false;
    const QString test = gramTest(chars, 0, params, &single);
    return QStringLiteral("SELECT %1emp FROM %2 WHERE %3 ORDER BY emp")
        .arg(single ? QString() : QStringLiteral("DISTINCT "), tables::employeeNameGram().name,
             test);
}

} // namespace store::nameindex
