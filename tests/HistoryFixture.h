/*
 * Builds the shared setup for the history-window tests: a fixed clock, two seeded employees, a
 * table of per-kind expectations, and helpers that open a kind's window, fill its boxes and read
 * rows back. A test creates a Fixture, whose constructor fixes the time and inserts Zhang and Li;
 * open() then builds and shows the window for a Kind, fillValid and selectRow drive it, and seed,
 * value, markers, count and lastKey read the table that traits(k) names. A Kind value indexes both
 * KindNames and the traits array, so both must follow the enum's order. The destructor clears the
 * modal hook and the fixed clock.
 */
#pragma once
// Shared by the history tests: two employees, each kind's window opened on one
// of them, a complete record of each kind, and what each kind shows where the
// steps differ.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/Clock.h"
#include "common/CurrentEmployee.h"
#include "common/Modal.h"
#include "history/UAwardAndPenalize.h"
#include "history/UCultivate.h"
#include "history/UFamily.h"
#include "history/ULeave.h"
#include "history/UMoveTo.h"
#include "history/USelectEmployee.h"
#include "history/UWorkStoy.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>

namespace hf {

// The fields are id, name, first and second department, in the order the Fixture constructor
// writes them into the employee columns.
inline const CurrentEmployee Zhang{"000001", "张三", "生产部", "一车间"};
inline const CurrentEmployee Li{"000002", "李四", "销售部", "二科"};
inline const QDate Today(2024, 5, 20);

// Each value is used directly as an index into KindNames and into the array inside traits(), so
// reordering the enum means reordering both.
enum Kind { Family, Leave, Award, Cultivate, MoveTo, WorkStoy };
inline const char* const KindNames[] = {"family",   "leave", "award",
                                        "training", "moves", "employers"};

// Gives a text of a chosen length in characters, e.g. chinese(3) is "部部部", with every character
// outside ASCII.
inline QString chinese(int count) {
    return QString(count, QChar(0x90e8)); // 部
}

// Text of a line edit, drop-down list or memo.
inline QString textOf(QWidget* w) {
    // Widget types are tried in turn; any other widget, and a null pointer, gives an empty string.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return {};
}

// A combo box gets its edit text, so the value need not be one of its items; widgets of any other
// type are left unchanged.
inline void setText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
}

// The box is looked up by object name anywhere under the window; a missing name aborts the whole
// test run through qFatal rather than failing just the current test.
inline void setBox(QWidget& window, const QString& box, const QString& text) {
    QWidget* w = window.findChild<QWidget*>(box);
    if (!w)
        qFatal("no box %s", qPrintable(box));
    setText(w, text);
}

// What differs from kind to kind. Message lists are compared in the form ScriptedPrompts logs
// them, where "<beep>" stands for a beep.
struct Traits {
    const store::Table* table;
    QString markerColumn; // a text column the tests write and find records by
    QString markerBox;
    QMap<QString, QString> record; // the other columns of a complete record
    QMap<QString, QString> inputs; // texts that pass the save checks, marker excluded
    QString editEmpty;
    QStringList deleteEmpty; // as logged, beep included
    bool deleteReloads;
    QStringList inserted; // messages after an insert
    QStringList updated;  // after an update
    QStringList loadFailed;
    QStringList insertFailed;
    QString updateCaption;
    QString pickedSuffix;
};

// The array is built once, on the first call, and indexed by Kind with no range check, so its six
// entries must stay in enum order, Family first and WorkStoy last.
inline const Traits& traits(Kind k) {
    static const Traits all[] = {
        {&store::tables::family(),
         "Family_Name",
         "Edit2",
         {{"Family_Connection", "父亲"}, {"Family_Birthday", "1950-03-01"}},
         {{"Edit3", "父亲"}},
         "请选择一条记录！",
         {"<beep>", "请选中一条记录"},
         false,
         {},
         {},
         {"无法打开家庭成员表，请检查数据库文件是否存在"},
         {"插入家庭成员表出错"},
         "更新",
         "的家庭成员表"},
        {&store::tables::leave(),
         "Leave_Type",
         "ComboBox1",
         {{"Leave_StartDate", "2024-01-02"},
          {"Leave_StopDate", "2024-01-03"},
          {"Leave_StartTime", "8"},
          {"Leave_StopTime", "18"},
          {"Leave_Explain", "看病"}},
         {{"Memo1", "看病"}},
         "请选中一条记录",
         {"请选择一条记录"},
         false,
         {"添加成功"},
         {"添加成功"},
         {"假期表打开失败，请检查数据库文件是否存在"},
         {"添加失败，请检查数据库文件是否存在"},
         "更新",
         " 的假期表"},
        {&store::tables::awardAndPenalize(),
         "AP_StartExplain",
         "Edit4",
         {{"AP_Type", "奖励"},
          {"AP_FirstDept", "生产部"},
          {"AP_SecondDept", "一车间"},
          {"AP_StartDate", "2024-01-02"},
          {"AP_StopDate", "2024-01-09"},
          {"AP_StopExplain", "期满"}},
         {{"Edit5", "期满"}},
         "请选中一条记录",
         {"请选中一条记录"},
         false,
         {"添加成功"},
         {"添加成功"},
         {"无法打开奖惩表，请检查数据库文件是否存在"},
         {"无法打开奖惩表，请检查数据库文件是否存在"},
         "更 新",
         "的奖惩记录"},
        {&store::tables::cultivate(),
         "Cultivate_Speciality",
         "Edit2",
         {{"Cultivate_Mode", "脱产"},
          {"Cultivate_Corp", "培训中心"},
          {"Cultivate_StartDate", "2024-01-02"},
          {"Cultivate_StopDate", "2024-02-02"},
          {"Cultivate_Outlay", "500"},
          {"Cultivate_Result", "合格"}},
         {{"Edit3", "脱产"}, {"Edit4", "培训中心"}},
         "请选择一条记录",
         {"请选中一条记录"},
         true,
         {},
         {"更新成功"},
         {"打开培训记录表失败，请检查数据库是否存在"},
         {"插入培训记录出错，请检查数据库文件是否存在"},
         "更新",
         "的培训记录"},
        {&store::tables::moveTo(),
         "MT_Explain",
         "Edit4",
         {{"MT_Date", "2024-01-02"},
          {"MT_OldFirstDept", "生产部"},
          {"MT_OldSecondDept", "一车间"},
          {"MT_NewFirstDept", "销售部"},
          {"MT_NewSecondDept", "二科"},
          {"MT_OldPay", "3000"},
          {"MT_NewPay", "3500"}},
         {},
         "请选择一条记录！",
         {"<beep>", "请选中一条记录"},
         true,
         {},
         {},
         {"<beep>", "无法打开调动表"},
         {"<beep>", "打开调动表失败"},
         "更新",
         "的调动表"},
        {&store::tables::workStoy(),
         "WS_Corp",
         "Edit2",
         {{"WS_StartDate", "2000-01-01"},
          {"WS_StopDate", "2005-12-31"},
          {"WS_Dept", "技术部"},
          {"WS_Role", "工程师"}},
         {{"Edit3", "技术部"}},
         "请选择一条记录",
         {"请选中一条记录"},
         true,
         {},
         {},
         {"打开工作单位表失败，请检查数据库是否存在"},
         {"插入工作单位记录出错，请检查数据库文件是否存在"},
         "更新",
         "的工作单位记录"},
    };
    return all[k];
}

// The window of a kind for an employee, shown (so its load step has run).
inline std::unique_ptr<HistoryWindow> open(Kind k, store::Database& db,
                                           const CurrentEmployee& employee) {
    std::unique_ptr<HistoryWindow> w;
    switch (k) {
    case Family:
        w = std::make_unique<TForm_Family>(db, employee);
        break;
    case Leave:
        w = std::make_unique<TForm_Leave>(db, employee);
        break;
    case Award:
        w = std::make_unique<TForm_AwardAndPenalize>(db, employee);
        break;
    case Cultivate:
        w = std::make_unique<TForm_Cultivate>(db, employee);
        break;
    case MoveTo:
        w = std::make_unique<TForm_MoveTo>(db, employee);
        break;
    case WorkStoy:
        w = std::make_unique<TForm_WorkStoy>(db, employee);
        break;
    }
    w->show();
    return w;
}

// Fills the inputs so that the save's checks pass, with marker in the marker box.
inline void fillValid(Kind k, HistoryWindow& w, const QString& marker) {
    // Because inputs is a QMap, its boxes are filled in key order (Edit3 before Edit4 for
    // Cultivate). The marker is set last. MoveTo has no inputs, so only its marker box is filled.
    const Traits& t = traits(k);
    for (auto it = t.inputs.begin(); it != t.inputs.end(); ++it)
        setBox(w, it.key(), it.value());
    setBox(w, t.markerBox, marker);
}

inline void selectRow(HistoryWindow& w, int row) {
    // Sets the grid's current index to column 1 of the row in the window's list model. No mouse
    // event is sent, so only reactions to the current-index change run.
    w.grid->setCurrentIndex(w.list->index(row, 1));
}

struct Fixture {
    TestDatabase t;
    ScriptedPrompts prompts;

    // The clock is fixed before anything else, so every window the test opens later reads Today at
    // 09:30 as the current time.
    Fixture() {
        Clock::setFixed(QDateTime(Today, QTime(9, 30)));
        for (const CurrentEmployee& e : {Zhang, Li})
            db().exec("INSERT INTO employee (employee_id, employee_name, employee_firstdept, "
                      "employee_seconddept) VALUES (?, ?, ?, ?)",
                      {e.id, e.name, e.firstDept, e.secondDept});
    }
    // Both resets run even when a test installed its own hook or clock, so the next test starts
    // clean.
    ~Fixture() {
        modal::setHook({});
        Clock::setFixed({});
    }
    store::Database& db() { return t.db(); }

    // A complete record of kind k for an employee; returns its key.
    qint64 seed(Kind k, const QString& employeeId, const QString& marker) {
        // Columns and values are built side by side: the employee column, then the marker column,
        // then the record's columns in key order, with one "?" for each. For Family this gives the
        // employee column, Family_Name, Family_Birthday, Family_Connection and four placeholders.
        // insert is given the key column name and returns the new row's key.
        const Traits& tr = traits(k);
        QStringList columns{tr.table->employeeColumn, tr.markerColumn};
        QVariantList values{employeeId, marker};
        QStringList marks{"?", "?"};
        for (auto it = tr.record.begin(); it != tr.record.end(); ++it) {
            columns << it.key();
            values << it.value();
            marks << "?";
        }
        return db().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tr.table->name, columns.join(", "), marks.join(", ")),
                           values, tr.table->key);
    }
    // One column of a record; an invalid QVariant for NULL.
    QVariant value(Kind k, qint64 key, const QString& column) {
        // The record is found by its key; the column and table names are pasted into the SQL text,
        // and only the key is bound.
        const store::Table& t = *traits(k).table;
        return db().scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, t.name, t.key), {key});
    }
    // The markers of every record of a kind, in table order.
    QStringList markers(Kind k) {
        const Traits& tr = traits(k);
        // Ordering by the key gives the records in the order they were inserted.
        QSqlQuery q = db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                    .arg(tr.markerColumn, tr.table->name, tr.table->key));
        QStringList result;
        while (q.next())
            result << q.value(0).toString();
        return result;
    }
    int count(const store::Table& t) {
        // The table name is appended to the SQL text directly.
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + t.name).toInt();
    }
    qint64 lastKey(Kind k) {
        // On an empty table max() yields NULL, and converting that invalid value with toLongLong
        // gives 0.
        return db()
            .scalar(QStringLiteral("SELECT max(%1) FROM %2")
                        .arg(traits(k).table->key, traits(k).table->name))
            .toLongLong();
    }
};

} // namespace hf
