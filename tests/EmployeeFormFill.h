// Filling the employee entry form in tests, and reading what a save left behind.
#pragma once

#include "employees/Uemployee.h"
#include "store/Database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using Mode = TForm_Employee::Mode;

// Departments: 生产部 with 一车间 and 二车间, 销售部 with none.
inline void addDepts(store::Database& db) {
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('生产部', 1, 0)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('一车间', 0, 1)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('销售部', 1, 0)");
    db.exec("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES ('二车间', 0, 1)");
}

// Every box that a save checks, filled so that all checks pass.
inline void fillValid(TForm_Employee& f) {
    f.Edit2->setText("张三");
    f.CEmployee_FirstDept->setEditText("生产部");
    f.Edit3->setText("110101198003090012");
    f.CEmployee_educate->setEditText("本科");
    f.CEmployee_polity->setEditText("党员");
    f.CEmployee_banktype->setEditText("无");
    f.CEmployee_bargain->setEditText("长期");
    f.CEmployee_type->setEditText("正式工");
    f.CEmployee_duty->setEditText("无");
    f.CEmployee_post->setEditText("无");
    for (QLineEdit* e : {f.Edit4, f.Edit5, f.Edit6, f.Edit7, f.Edit8, f.Edit14})
        e->setText("0");
    f.Edit13->setText("北京市");
}

inline void setBoxText(TForm_Employee& f, const QString& box, const QString& text) {
    QWidget* w = f.findChild<QWidget*>(box);
    QVERIFY2(w, qPrintable(box));
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
}

inline bool hasFocus(TForm_Employee& f, const QString& box) {
    QWidget* expected = f.findChild<QWidget*>(box);
    QWidget* focus = f.focusWidget();
    return focus && (focus == expected || expected->isAncestorOf(focus));
}

inline int employeeCount(store::Database& db) {
    return db.scalar("SELECT COUNT(*) FROM employee").toInt();
}

inline qint64 lastNumber(store::Database& db) {
    return db.scalar("SELECT EndEmployee_id FROM systemSet").toLongLong();
}

inline void setNumbering(store::Database& db, int width, qint64 last) {
    db.exec("UPDATE systemSet SET Employee_number = ?, EndEmployee_id = ?", {width, last});
}

inline const QString Added = QStringLiteral("添加成功！");
