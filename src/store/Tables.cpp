/*
 * Describes every table of the database as data: name, row key, employee-number column, prefix,
 * change counter, columns with declarations and titles, and the order lists show them in. Each
 * table is built once, on its accessor's first call, into a function-local static, so the returned
 * reference stays valid for the whole run. Small builders do the repeated work: history() derives
 * the prefixed names of a record table, plain() gives a table the engine's row number as key,
 * text() and declared() make columns. The Table methods look columns up by name and turn the
 * descriptions into SQL.
 */
#include "store/Tables.h"

#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/EmployeeColumns.h"

#include <utility>

namespace store {

// Linear search without regard to letter case; with two names differing only in case the first one
// wins.
int Table::indexOf(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Column& Table::column(const QString& name) const {
    const int i = indexOf(name);
    // The message carries both the table and the column name.
    if (i < 0)
        throw DbError(QStringLiteral("数据表 %1 中没有字段 %2").arg(this->name, name));
    return columns[i];
}

QList<Column> Table::listedColumns() const {
    QList<Column> result;
    // Every listed name must be a column, or column() throws here; the result keeps the listed
    // order.
    for (const QString& name : listed)
        result << column(name);
    return result;
}

QString Table::createStatement(Engine engine) const {
    return dialect::createTable(engine, *this);
}

// For systemSet and an empty where this gives "(SELECT rowid FROM systemSet ORDER BY rowid LIMIT
// 1)"; with "User_Name = ?" on TabUser the WHERE clause goes before the ORDER BY.
QString Table::firstRow(const QString& where) const {
    return QStringLiteral("(SELECT %1 FROM %2%3 ORDER BY %1 LIMIT 1)")
        .arg(key, name, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

namespace {

// The declaration of an auto-numbered key (SQLite's; another engine declares its own).
const QString kAutoKey = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

// The change counter's declaration: an existing file gets the column with 0 in
// every row when it is opened for writing (schema::upgrade).
const QString kVersionDecl = QStringLiteral("INTEGER NOT NULL DEFAULT 0");

// A history table: its key, its employee-number column, then the other columns
// in creation order, each with the title the record viewer gives it (none for
// a column the viewer leaves out); listed is the viewer's column order.
Table history(const QString& name, const QString& prefix, const QString& keySuffix,
              QList<Column> columns, const QStringList& listed) {
    // For Family with prefix "Family_" and suffix "ID": key Family_ID, employee column
    // Family_EmployeeID, columns such as Family_Name, counter Family_Version.
    Table t;
    t.name = name;
    t.prefix = prefix;
    t.key = prefix + keySuffix;
    t.employeeColumn = prefix + QStringLiteral("EmployeeID");
    // Key and employee column always lead, in that order; the key has no title, so no list shows
    // it.
    t.columns << Column{t.key, kAutoKey, {}}
              << Column{t.employeeColumn, QStringLiteral("TEXT"), QStringLiteral("职工编号")};
    // columns is taken by value, so prefixing the names changes only this copy.
    for (Column& c : columns)
        c.name = prefix + c.name;
    t.columns << columns;
    t.version = prefix + QStringLiteral("Version");
    // The counter goes last, after the record's own columns, and has no title.
    t.columns << Column{t.version, kVersionDecl, {}};
    // The employee number always heads the viewer's order; the names in listed are given without
    // the prefix and get it here.
    t.listed << t.employeeColumn;
    for (const QString& l : listed)
        t.listed << prefix + l;
    return t;
}

// An empty title (the default) means no list shows the column.
Column text(const char* name, const char* title = "") {
    return Column{QString::fromLatin1(name), QStringLiteral("TEXT"), QString::fromUtf8(title)};
}

// A table without an auto-numbered column, keyed by the engine's row number.
Table plain(const QString& name, QList<Column> columns) {
    Table t;
    t.name = name;
    // Always "rowid"; dept replaces it because it declares a key column of its own.
    t.key = tables::implicitKey();
    t.columns = std::move(columns);
    return t;
}

Column declared(const char* name, const char* decl) {
    return Column{QString::fromLatin1(name), QString::fromLatin1(decl), {}};
}

} // namespace

namespace tables {

QString implicitKey() {
    return QStringLiteral("rowid");
}

QList<const Table*> all() {
    // Creation order puts systemSet, dept, PrepSet and employee first, then the seven record
    // tables, then TabUser and NewOldSerialNumber; the name index, key gaps, change log and
    // running copies are not among them.
    QList<const Table*> result{&systemSet(), &dept(), &prepSet(), &employee()};
    result << employeeRecordTables();
    result << &tabUser() << &newOldSerialNumber();
    return result;
}

const Table& systemSet() {
    // reminder_days defaults to 7, the same default as SystemSettings::reminderDays.
    static const Table t =
        plain(QStringLiteral("systemSet"),
              {declared("systemname", "TEXT"), declared("CorpName", "TEXT"),
               declared("Employee_number", "INTEGER"), declared("EndEmployee_id", "INTEGER"),
               declared("show_outemployee", "INTEGER NOT NULL DEFAULT 0"),
               declared("show_login", "INTEGER NOT NULL DEFAULT 0"),
               declared("autoset", "INTEGER NOT NULL DEFAULT 0"),
               // Days ahead the reminders after login look; 0 switches them off.
               declared("reminder_days", "INTEGER NOT NULL DEFAULT 7")});
    return t;
}

const Table& dept() {
    static const Table t = [] {
        Table d =
            plain(QStringLiteral("dept"), {Column{QStringLiteral("dept_id"), kAutoKey, {}},
                                           declared("dept_name", "TEXT NOT NULL"),
                                           declared("dept_type", "INTEGER NOT NULL"),
                                           declared("dept_upid", "INTEGER NOT NULL DEFAULT 0")});
        // dept_id is auto-numbered, so it replaces the implicit rowid as the key that orders the
        // rows.
        d.key = QStringLiteral("dept_id");
        return d;
    }();
    return t;
}

const Table& prepSet() {
    static const Table t =
        plain(QStringLiteral("PrepSet"),
              {declared("set_id", "INTEGER NOT NULL"), declared("set_name", "TEXT NOT NULL")});
    return t;
}

const Table& tabUser() {
    static const Table t =
        plain(QStringLiteral("TabUser"),
              {declared("User_Name", "TEXT"), declared("User_PassWord", "TEXT"),
               declared("user_leave", "TEXT"), declared("User_FieldList", "TEXT"),
               declared("User_Fieldsql", "TEXT")});
    return t;
}

const Table& newOldSerialNumber() {
    static const Table t =
        plain(QStringLiteral("NewOldSerialNumber"),
              {declared("NewEmployeeID", "TEXT"), declared("OldEmployeeID", "TEXT")});
    return t;
}

const Table& employee() {
    static const Table t = [] {
        Table e;
        e.name = QStringLiteral("employee");
        e.key = implicitKey();
        e.employeeColumn = QStringLiteral("employee_id");
        // The columns come in the order employeeFields() gives them; a field with a grid title is
        // both titled and listed, one without is stored but shown in no list.
        for (const EmployeeField& f : employeeFields()) {
            const bool listed = f.gridTitle != nullptr;
            e.columns << Column{QString::fromLatin1(f.column), QStringLiteral("TEXT"),
                                listed ? QString::fromUtf8(f.gridTitle) : QString()};
            if (listed)
                e.listed << e.columns.last().name;
        }
        // Whatever column employeeFields() puts first becomes a required, unique text column.
        e.columns[0].decl = QStringLiteral("TEXT NOT NULL UNIQUE");
        // The photo and its type follow the fields, with no title, so no list shows them.
        e.columns << Column{QStringLiteral("employee_photo"), QStringLiteral("BLOB"), {}}
                  << text("employee_phototype");
        e.version = QStringLiteral("employee_version");
        e.columns << Column{e.version, kVersionDecl, {}};
        // The three counted groups: by sex alone; by first department, second department and type
        // together; and by the first character of the name.
        e.countKept = true;
        // The quick filters by sex, the department views of the working employees, the
        // kinds of employee; and the list sorted by name.
        e.countedBy = {{{QStringLiteral("employee_sex")}},
                       {{QStringLiteral("employee_firstdept"),
                         QStringLiteral("employee_seconddept"), QStringLiteral("employee_type")}},
                       {{QStringLiteral("employee_name")}, true}};
        return e;
    }();
    return t;
}

const Table& family() {
    // The viewer's order differs from creation order here: Connection is created second but listed
    // sixth.
    static const Table t =
        history(QStringLiteral("Family"), QStringLiteral("Family_"), QStringLiteral("ID"),
                {text("Name", "成员姓名"), text("Connection", "关系"), text("Birthday", "出生日期"),
                 text("Work", "工作单位"), text("Role", "担任职务"), text("Polity", "政治面貌"),
                 text("Tel", "电话")},
                {"Name", "Birthday", "Work", "Role", "Polity", "Connection", "Tel"});
    return t;
}

const Table& leave() {
    static const Table t =
        history(QStringLiteral("Leave"), QStringLiteral("Leave_"), QStringLiteral("id"),
                {text("Type", "请假类型"), text("StartDate", "开始日期"), text("StartTime"),
                 text("StopDate", "结束日期"), text("StopTime"), text("Explain", "请假原因")},
                {"Type", "Explain", "StartDate", "StopDate"});
    return t;
}

const Table& awardAndPenalize() {
    static const Table t = history(
        QStringLiteral("AwardAndPenalize"), QStringLiteral("AP_"), QStringLiteral("ID"),
        {text("Type", "奖惩类型"), text("FirstDept", "一级部门"), text("SecondDept", "二级部门"),
         text("StartDate", "奖惩日期"), text("StartExplain", "奖惩原因"),
         text("StopDate", "解除日期"), text("StopExplain", "解除原因")},
        {"Type", "FirstDept", "SecondDept", "StartDate", "StartExplain", "StopDate",
         "StopExplain"});
    return t;
}

const Table& cultivate() {
    static const Table t =
        history(QStringLiteral("Cultivate"), QStringLiteral("Cultivate_"), QStringLiteral("ID"),
                {text("Speciality", "培训专业"), text("Mode", "培训方式"),
                 text("StartDate", "开始日期"), text("StopDate", "结束日期"),
                 text("Corp", "培训单位"), text("Outlay", "培训经费"), text("Result", "培训结果")},
                {"Speciality", "Mode", "StartDate", "StopDate", "Corp", "Outlay", "Result"});
    return t;
}

const Table& moveTo() {
    static const Table t =
        history(QStringLiteral("MoveTo"), QStringLiteral("MT_"), QStringLiteral("ID"),
                {text("Date", "调动日期"), text("OldFirstDept", "调动前一级部门"),
                 text("OldSecondDept", "调动前二级部门"), text("NewFirstDept", "调动后一级部门"),
                 text("NewSecondDept", "调动后二级部门"), text("OldPay", "调动前薪资"),
                 text("NewPay", "调动后薪资"), text("Explain", "调动理由")},
                {"OldFirstDept", "OldSecondDept", "NewFirstDept", "NewSecondDept", "Explain",
                 "Date", "OldPay", "NewPay"});
    return t;
}

const Table& workStoy() {
    static const Table t =
        history(QStringLiteral("WorkStoy"), QStringLiteral("WS_"), QStringLiteral("ID"),
                {text("StartDate", "开始日期"), text("StopDate", "结束日期"),
                 text("Corp", "工作单位"), text("Dept", "工作部门"), text("Role", "担任职务")},
                {"StartDate", "StopDate", "Corp", "Dept", "Role"});
    return t;
}

const Table& abdicate() {
    // Nothing is listed besides the employee number, and Date and Explain carry no titles.
    static const Table t = history(QStringLiteral("Abdicate"), QStringLiteral("Abdicate_"),
                                   QStringLiteral("ID"), {text("Date"), text("Explain")}, {});
    return t;
}

const Table& employeeNameGram() {
    static const Table t = [] {
        Table g;
        g.name = QStringLiteral("employee_name_gram");
        // gram: a character of a name and the one after it (store/NameIndex.cpp);
        // emp: the employee's rowid.
        g.columns << Column{QStringLiteral("gram"), QStringLiteral("INTEGER NOT NULL"), {}}
                  << Column{QStringLiteral("emp"), QStringLiteral("INTEGER NOT NULL"), {}};
        // With a two-column primary key the key field stays empty; the header says such a table is
        // stored in key order without rowid.
        g.primaryKey = QStringList{QStringLiteral("gram"), QStringLiteral("emp")};
        return g;
    }();
    return t;
}

const Table& employeeKeyGap() {
    static const Table t = [] {
        Table g;
        g.name = QStringLiteral("employee_key_gap");
        g.key = QStringLiteral("k");
        // Declared INTEGER PRIMARY KEY without AUTOINCREMENT, so in SQLite the column is the rowid
        // itself.
        g.columns << Column{g.key, QStringLiteral("INTEGER PRIMARY KEY"), {}};
        return g;
    }();
    return t;
}

const Table& changeLog() {
    static const Table t = [] {
        Table l;
        l.name = QStringLiteral("ChangeLog");
        l.key = QStringLiteral("log_id");
        l.employeeColumn = QStringLiteral("log_employee");
        const QString textDecl = QStringLiteral("TEXT NOT NULL DEFAULT ''");
        // The key carries a title and is put at the head of listed after the loop.
        l.columns << Column{l.key, QStringLiteral("INTEGER PRIMARY KEY"), QStringLiteral("序号")};
        const std::pair<const char*, const char*> columns[] = {
            {"log_time", "时间"},    {"log_user", "用户"},  {"log_action", "操作"},
            {"log_table", "数据表"}, {"log_key", "记录"},   {"log_employee", "职工编号"},
            {"log_field", "字段"},   {"log_old", "原值"},   {"log_new", "新值"},
            {"log_detail", "说明"},  {"log_hash", nullptr},
        };
        // Every text column is NOT NULL with an empty default; a null title (log_hash) keeps the
        // column out of listed.
        for (const auto& [name, title] : columns) {
            l.columns << Column{QString::fromLatin1(name), textDecl,
                                title ? QString::fromUtf8(title) : QString()};
            if (title)
                l.listed << l.columns.last().name;
        }
        // 1 on the rows appended since the log's filter indexes last took them in,
        // NULL on every other row (store/ChangeLog.cpp); outside the hash.
        l.columns << Column{QStringLiteral("log_pending"), QStringLiteral("INTEGER"), {}};
        // Prepending gives the order log_id, log_time, …, log_detail.
        l.listed.prepend(l.key);
        return l;
    }();
    return t;
}

const Table& runningCopy() {
    static const Table t = [] {
        Table r;
        r.name = QStringLiteral("RunningCopy");
        r.key = QStringLiteral("copy_id");
        r.columns << Column{r.key, kAutoKey, {}} << text("copy_user", "用户")
                  << text("copy_computer", "计算机")
                  << text("copy_since", "连接时间")
                  // The process that holds the entry: the backend on a server, the
                  // program's own process on a file.
                  << declared("copy_process", "INTEGER")
                  // What proves the copy alive: its lock file's name on a file, its
                  // backend's start on a server.
                  << text("copy_token");
        // Only who, where and since when are listed; the process and token are for telling live
        // copies from dead ones.
        r.listed = QStringList{QStringLiteral("copy_user"), QStringLiteral("copy_computer"),
                               QStringLiteral("copy_since")};
        return r;
    }();
    return t;
}

QList<const Table*> historyKinds() {
    // Six kinds; abdicate() is not among them.
    return {&family(), &leave(), &awardAndPenalize(), &cultivate(), &moveTo(), &workStoy()};
}

QList<const Table*> employeeRecordTables() {
    // The seven record tables, in the order all() creates them.
    return {&leave(),    &moveTo(),           &family(),   &workStoy(),
            &abdicate(), &awardAndPenalize(), &cultivate()};
}

} // namespace tables
} // namespace store
