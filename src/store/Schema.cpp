#include "store/Schema.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

#include <QSet>

namespace store::schema {

QStringList tableNames() {
    return {"systemSet",         "dept",      "PrepSet", "employee", "Family",   "Leave",
            "AwardAndPenalize",  "Cultivate", "MoveTo",  "WorkStoy", "Abdicate", "TabUser",
            "NewOldSerialNumber"};
}

QStringList createStatements() {
    QStringList statements{
        "CREATE TABLE systemSet (systemname TEXT, CorpName TEXT, Employee_number INTEGER, "
        "EndEmployee_id INTEGER, show_outemployee INTEGER NOT NULL DEFAULT 0, "
        "show_login INTEGER NOT NULL DEFAULT 0, autoset INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE dept (dept_id INTEGER PRIMARY KEY AUTOINCREMENT, dept_name TEXT NOT NULL, "
        "dept_type INTEGER NOT NULL, dept_upid INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE PrepSet (set_id INTEGER NOT NULL, set_name TEXT NOT NULL)",
        tables::employee().createStatement(),
    };
    for (const Table* t : tables::employeeRecordTables())
        statements << t->createStatement();
    statements << "CREATE TABLE TabUser (User_Name TEXT, User_PassWord TEXT, user_leave TEXT, "
                  "User_FieldList TEXT, User_Fieldsql TEXT)"
               << "CREATE TABLE NewOldSerialNumber (NewEmployeeID TEXT, OldEmployeeID TEXT)";
    statements << tables::changeLog().createStatement() << changelog::indexStatements();
    return statements;
}

void ensureIndexes(const Database& db) {
    // The department views, quick filters and sorts of the employee list select
    // and order by these columns; the history lists select by employee number.
    static const char* const employeeIndexes[] = {
        "ix_employee_dept ON employee (employee_firstdept, employee_seconddept, employee_type)",
        "ix_employee_seconddept ON employee (employee_seconddept)",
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
        "ix_employee_birthday_md ON employee (substr(employee_birthday, -5))",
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
    // Earlier names of indexes now covered by the ones below.
    for (const char* old : {"ix_employee_firstdept", "ix_award_emp"})
        db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromLatin1(old));
    for (const char* index : employeeIndexes)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QString::fromLatin1(index));
    for (const Table* t : tables::employeeRecordTables())
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_emp ON %1 (%2)")
                    .arg(t->name.toLower(), t->employeeColumn));
}

QStringList missingTables(const Database& db) {
    QSet<QString> present;
    QSqlQuery q = db.exec("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (nextRow(q))
        present.insert(q.value(0).toString().toLower());
    QStringList missing;
    for (const QString& t : tableNames())
        if (!present.contains(t.toLower()))
            missing << t;
    return missing;
}

} // namespace store::schema
