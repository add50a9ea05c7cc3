#pragma once

#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "Widgets.h"
#include "app/Umain.h"

#include <QString>
#include <memory>

class QDialog;

// A fresh database with a few departments and employees, the scripted prompts,
// and a main window started on it (logged in as admin).
struct MainWindowFixture {
    TestDatabase t;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Main> w;

    // Takes back any dialog hook a test installed.
    ~MainWindowFixture();

    // Adds an employee row with the columns the lists select by.
    void addEmployee(const QString& id, const QString& name, const QString& sex,
                     const QString& first, const QString& second, const QString& type = "正式工",
                     const QString& joinDate = "2010-05-01",
                     const QString& birthday = "1980-01-01");
    // Adds a department; returns its dept_id.
    int addDept(const QString& name, bool firstLevel, int upId = 0);

    // A modal hook's answer to the login: admin with the fixture's password. Any
    // other dialog is rejected.
    static int logInAsAdmin(QDialog& d);

    // Starts the main window: creation with the login answered, then showing.
    // False when creation ended the program.
    bool start();
};

namespace store {
class EmployeeListModel;
}
class QTreeWidgetItem;

// The main window's employee list (the model its grid shows).
store::EmployeeListModel* mainList(const TForm_Main& w);
// The grid's current row, or -1.
int currentRow(const TForm_Main& w);
// Clicks a node of the department tree with the mouse.
void clickNode(TForm_Main& w, QTreeWidgetItem* item);
// Clicks a row of the employee grid with the mouse (row -1: the current row, or
// the first when none is current).
void clickRow(TForm_Main& w, int row = -1);
