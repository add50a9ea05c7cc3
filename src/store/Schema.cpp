#include "store/Schema.h"

#include "store/Database.h"
#include "store/EmployeeColumns.h"

#include <QSet>

namespace store::schema {

QStringList tableNames() {
    return {"systemSet", "dept",     "PrepSet", "employee", "Family",
            "Leave",     "AwardAndPenalize", "Cultivate", "MoveTo",   "WorkStoy",
            "Abdicate",  "TabUser",  "NewOldSerialNumber"};
}

QStringList createStatements() {
    QStringList employeeCols{"employee_id TEXT NOT NULL UNIQUE"};
    for (const QString& c : employeeTextColumns().mid(1))
        employeeCols << c + " TEXT";
    employeeCols << "employee_photo BLOB" << "employee_phototype TEXT";

    return {
        "CREATE TABLE systemSet (systemname TEXT, CorpName TEXT, Employee_number INTEGER, "
        "EndEmployee_id INTEGER, show_outemployee INTEGER NOT NULL DEFAULT 0, "
        "show_login INTEGER NOT NULL DEFAULT 0, autoset INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE dept (dept_id INTEGER PRIMARY KEY AUTOINCREMENT, dept_name TEXT NOT NULL, "
        "dept_type INTEGER NOT NULL, dept_upid INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE PrepSet (set_id INTEGER NOT NULL, set_name TEXT NOT NULL)",
        "CREATE TABLE employee (" + employeeCols.join(", ") + ")",
        "CREATE TABLE Family (Family_ID INTEGER PRIMARY KEY AUTOINCREMENT, Family_EmployeeID TEXT, "
        "Family_Name TEXT, Family_Connection TEXT, Family_Birthday TEXT, Family_Work TEXT, "
        "Family_Role TEXT, Family_Polity TEXT, Family_Tel TEXT)",
        "CREATE TABLE Leave (Leave_id INTEGER PRIMARY KEY AUTOINCREMENT, Leave_EmployeeID TEXT, "
        "Leave_Type TEXT, Leave_StartDate TEXT, Leave_StartTime TEXT, Leave_StopDate TEXT, "
        "Leave_StopTime TEXT, Leave_Explain TEXT)",
        "CREATE TABLE AwardAndPenalize (AP_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "AP_EmployeeID TEXT, AP_Type TEXT, AP_FirstDept TEXT, AP_SecondDept TEXT, "
        "AP_StartDate TEXT, AP_StartExplain TEXT, AP_StopDate TEXT, AP_StopExplain TEXT)",
        "CREATE TABLE Cultivate (Cultivate_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Cultivate_EmployeeID TEXT, Cultivate_Speciality TEXT, Cultivate_Mode TEXT, "
        "Cultivate_StartDate TEXT, Cultivate_StopDate TEXT, Cultivate_Corp TEXT, "
        "Cultivate_Outlay TEXT, Cultivate_Result TEXT)",
        "CREATE TABLE MoveTo (MT_ID INTEGER PRIMARY KEY AUTOINCREMENT, MT_EmployeeID TEXT, "
        "MT_Date TEXT, MT_OldFirstDept TEXT, MT_OldSecondDept TEXT, MT_NewFirstDept TEXT, "
        "MT_NewSecondDept TEXT, MT_OldPay TEXT, MT_NewPay TEXT, MT_Explain TEXT)",
        "CREATE TABLE WorkStoy (WS_ID INTEGER PRIMARY KEY AUTOINCREMENT, WS_EmployeeID TEXT, "
        "WS_StartDate TEXT, WS_StopDate TEXT, WS_Corp TEXT, WS_Dept TEXT, WS_Role TEXT)",
        "CREATE TABLE Abdicate (Abdicate_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
        "Abdicate_EmployeeID TEXT, Abdicate_Date TEXT, Abdicate_Explain TEXT)",
        "CREATE TABLE TabUser (User_Name TEXT, User_PassWord TEXT, user_leave TEXT, "
        "User_FieldList TEXT, User_Fieldsql TEXT)",
        "CREATE TABLE NewOldSerialNumber (NewEmployeeID TEXT, OldEmployeeID TEXT)",
    };
}

void ensureIndexes(const Database& db) {
    // The department views and the history lists select by these columns.
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS ix_employee_firstdept ON employee (employee_firstdept)",
        "CREATE INDEX IF NOT EXISTS ix_employee_seconddept ON employee (employee_seconddept)",
        "CREATE INDEX IF NOT EXISTS ix_employee_name ON employee (employee_name)",
        "CREATE INDEX IF NOT EXISTS ix_family_emp ON Family (Family_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_leave_emp ON Leave (Leave_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_award_emp ON AwardAndPenalize (AP_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_cultivate_emp ON Cultivate (Cultivate_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_moveto_emp ON MoveTo (MT_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_workstoy_emp ON WorkStoy (WS_EmployeeID)",
        "CREATE INDEX IF NOT EXISTS ix_abdicate_emp ON Abdicate (Abdicate_EmployeeID)",
    };
    for (const char* sql : statements)
        db.exec(QString::fromLatin1(sql));
}

QStringList missingTables(const Database& db) {
    QSet<QString> present;
    QSqlQuery q = db.exec("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (q.next())
        present.insert(q.value(0).toString().toLower());
    QStringList missing;
    for (const QString& t : tableNames())
        if (!present.contains(t.toLower()))
            missing << t;
    return missing;
}

} // namespace store::schema
