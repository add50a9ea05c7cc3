#include "store/Schema.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/KeyGaps.h"
#include "store/NameIndex.h"
#include "store/PlannerStatistics.h"
#include "store/Tables.h"

#include <QHash>
#include <QSet>

namespace store::schema {

QStringList tableNames() {
    QStringList names;
    for (const Table* t : tables::all())
        names << t->name;
    return names;
}

QStringList createStatements(Engine engine) {
    QStringList statements;
    for (const Table* t : tables::all())
        statements << t->createStatement(engine);
    statements << tables::changeLog().createStatement(engine) << changelog::indexStatements();
    return statements;
}

namespace {

// Each index of ensureIndexes(): its name and the statement that creates it.
QList<QPair<QString, QString>> indexStatements(Engine engine) {
    // The department views, quick filters and sorts of the employee list select
    // and order by these columns; the history lists select by employee number.
    static const char* const employeeIndexes[] = {
        "ix_employee_dept ON employee (employee_firstdept, employee_seconddept, employee_type)",
        "ix_employee_seconddept ON employee (employee_seconddept)",
        // A department's men or women (a query on both, often with a part of the
        // name): half the department's entries rather than all of them, each then
        // tested against the name's matches.
        "ix_employee_dept_sex ON employee (employee_firstdept, employee_sex)",
        "ix_employee_name ON employee (employee_name)",
        "ix_employee_sex ON employee (employee_sex)",
        "ix_employee_type ON employee (employee_type)",
        "ix_employee_birthday ON employee (employee_birthday)",
        "ix_employee_joindate ON employee (employee_joindate)",
        "ix_employee_startworkdate ON employee (employee_startworkdate)",
        // The date-range query selects by either contract date, the contract
        // list by both (counted from the index alone); the birthday list by the
        // month and day of the birthday (the expression of
        // Condition::MonthDayBetween in store/RecordQuery.cpp).
        "ix_employee_bargainstart ON employee (employee_bargainstart)",
        "ix_employee_bargain ON employee (employee_bargainstop, employee_bargainstart)",
        // The reminders after login also read every column they show from the
        // month-day index (1,000,000 employees: some 25,000 birthdays in a week,
        // read without touching the table).
        "ix_employee_birthday_due ON employee (%MONTHDAY%, employee_type, "
        "employee_id, employee_name, employee_firstdept, employee_seconddept, employee_birthday)",
        // The distribution charts count employees by each classifying field; an
        // index makes each count a walk over the index alone (100,000
        // employees: 10-15 ms instead of 60-130 ms for a scan of the table).
        "ix_employee_folk ON employee (employee_folk)",
        "ix_employee_polity ON employee (employee_polity)",
        "ix_employee_marriage ON employee (employee_marriage)",
        "ix_employee_educate ON employee (employee_educate)",
        "ix_employee_post ON employee (employee_post)",
        "ix_employee_duty ON employee (employee_duty)",
        "ix_employee_paytype ON employee (employee_paytype)",
        "ix_employee_school ON employee (employee_school)",
    };
    // SQLite's unique index of the employee number holds the row key and so serves
    // the sort by number; the server's holds the number alone.
    static const char* const serverIndexes[] = {
        "ix_employee_id_order ON employee (employee_id)",
    };
    const QString monthDay =
        dialect::lastCharacters(engine, QStringLiteral("employee_birthday"), 5);
    QList<QPair<QString, QString>> result;
    QList<const char*> indexes(std::begin(employeeIndexes), std::end(employeeIndexes));
    if (engine == Engine::PostgreSQL)
        for (const char* index : serverIndexes)
            indexes.append(index);
    for (const char* index : indexes) {
        // "name ON table (columns)": the columns ordered as the lists sort.
        const QString sql = QString::fromLatin1(index);
        const qsizetype open = sql.indexOf(QLatin1Char('('));
        QString columns = sql.mid(open + 1, sql.size() - open - 2);
        columns.replace(QLatin1String("%MONTHDAY%"), monthDay);
        result.append({sql.section(QLatin1Char(' '), 0, 0),
                       QStringLiteral("CREATE INDEX IF NOT EXISTS %1(%2)")
                           .arg(sql.left(open),
                                dialect::indexColumns(engine, columns, tables::employee().key))});
    }
    for (const Table* t : tables::employeeRecordTables()) {
        const QString name = QStringLiteral("ix_%1_emp").arg(t->name.toLower());
        result.append({name, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                 .arg(name, t->name, t->employeeColumn)});
    }
    return result;
}

// The employee indexes an earlier version made without the key after their columns.
QSet<QString> outdatedIndexes(const Database& db) {
    QSet<QString> outdated;
    const QString sql = dialect::outdatedIndexesQuery(db.engine(), tables::employee().key);
    if (sql.isEmpty())
        return outdated;
    QSqlQuery q = db.exec(sql, {tables::employee().name});
    while (nextRow(q))
        outdated.insert(q.value(0).toString().toLower());
    return outdated;
}

// The indexes present as they are made today (an outdated one counts as missing).
QSet<QString> presentIndexes(const Database& db) {
    QSet<QString> present;
    QSqlQuery q = db.exec(dialect::indexNamesQuery(db.engine()));
    while (nextRow(q))
        present.insert(q.value(0).toString().toLower());
    return present - outdatedIndexes(db);
}

// Makes the server keep the row counts of the tables described so, where it does
// not (a database made before, or a table made again by a restore of an earlier
// backup). A database that keeps them is left as it is: two small reads.
void ensureKeptCounts(const Database& db) {
    for (const Table* t : tables::all()) {
        const QString kept = dialect::countKeptQuery(db.engine(), *t);
        if (kept.isEmpty())
            continue;
        if (db.scalar(kept).toBool() &&
            !db.scalar(QStringLiteral("SELECT %1 IS NULL").arg(dialect::keptCount(db.engine(), *t)))
                 .toBool())
            continue;
        for (const QString& sql : dialect::keepCount(db.engine(), *t))
            db.exec(sql);
    }
}

} // namespace

bool indexLeadsWith(const QString& table, const QString& column) {
    const QString start = QStringLiteral(" ON %1 (%2").arg(table, column);
    for (const auto& index : indexStatements(Engine::SQLite)) {
        const qsizetype at = index.second.indexOf(start, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const QChar next = index.second.at(at + start.size());
            if (next == QLatin1Char(',') || next == QLatin1Char(')'))
                return true;
        }
    }
    return false;
}

void ensureIndexes(const Database& db, const StepDone& stepDone) {
    // Earlier names of indexes now covered by the ones below; dropped only when
    // there, so that an opening of a current database changes nothing.
    const QSet<QString> present = presentIndexes(db);
    for (const char* old : {"ix_employee_firstdept", "ix_award_emp", "ix_employee_birthday_md"})
        if (present.contains(QString::fromLatin1(old)))
            db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(old));
    for (const auto& [name, sql] : indexStatements(db.engine())) {
        if (present.contains(name.toLower()))
            continue;
        db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + name); // an outdated one
        db.exec(sql);
        statistics::measureNewIndex(db, name);
        if (stepDone)
            stepDone();
    }
    nameindex::ensure(db, stepDone);
    keygaps::ensure(db);
    ensureKeptCounts(db);
}

int pendingSteps(const Database& db) {
    const QSet<QString> present = presentIndexes(db);
    int steps = 0;
    for (const auto& index : indexStatements(db.engine()))
        if (!present.contains(index.first.toLower()))
            ++steps;
    return steps + nameindex::pendingSteps(db);
}

namespace {

QSet<QString> presentTables(const Database& db) {
    QSet<QString> present;
    QSqlQuery q = db.exec(dialect::tableNamesQuery(db.engine()));
    while (nextRow(q))
        present.insert(q.value(0).toString().toLower());
    return present;
}

// The columns of every table, by table name, all in lower case.
QHash<QString, QSet<QString>> presentColumns(const Database& db) {
    QHash<QString, QSet<QString>> present;
    QSqlQuery q = db.exec(dialect::allColumnNamesQuery(db.engine()));
    while (nextRow(q))
        present[q.value(0).toString().toLower()].insert(q.value(1).toString().toLower());
    return present;
}

// Creates the tables described as added later that the file lacks.
void addMissingTables(const Database& db) {
    const QSet<QString> present = presentTables(db);
    for (const Table* t : tables::all())
        if (t->addedLater && !present.contains(t->name.toLower()))
            db.exec(t->createStatement(db.engine()));
}

// Adds the described columns that a table of the file lacks, at its end. Such a
// column's declaration must suit ALTER TABLE: no key, a default if NOT NULL.
void addMissingColumns(const Database& db) {
    const QHash<QString, QSet<QString>> columns = presentColumns(db);
    for (const Table* t : tables::all()) {
        const QSet<QString> present = columns.value(t->name.toLower());
        for (const Column& c : t->columns)
            if (!present.contains(c.name.toLower()))
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(t->name, c.name, dialect::columnDeclaration(db.engine(), c.decl)));
    }
}

} // namespace

void upgrade(const Database& db, const StepDone& stepDone) {
    // What a file made by an earlier version of the program lacks, in order. Every
    // step runs at each opening for writing and does nothing on a file that
    // already has what it adds, so a new step is all an upgrade needs.
    addMissingTables(db);
    addMissingColumns(db);
    ensureIndexes(db, stepDone);
}

QStringList missingTables(const Database& db) {
    const QSet<QString> present = presentTables(db);
    QStringList missing;
    for (const Table* t : tables::all())
        if (!t->addedLater && !present.contains(t->name.toLower()))
            missing << t->name;
    return missing;
}

} // namespace store::schema
