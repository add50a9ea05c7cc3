/*
 * Implements the main-window fixture and the grid and tree helpers that drive the window. start()
 * creates TForm_Main, installs logInAsAdmin as the modal hook so the login raised during creation
 * is answered without a modal loop, and then shows the window. The destructor destroys the window
 * before removing the hook. addEmployee and addDept write rows straight into the test database,
 * while mainList, currentRow, clickNode and clickRow find the window's parts by object name and
 * send real mouse clicks.
 */
#include "MainWindowFixture.h"

#include "common/Modal.h"
#include "users/UUserLogin.h"

#include "store/EmployeeListModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

void MainWindowFixture::addEmployee(const QString& id, const QString& name, const QString& sex,
                                    const QString& first, const QString& second,
                                    const QString& type, const QString& joinDate,
                                    const QString& birthday) {
    // joinDate fills both employee_joindate and employee_startworkdate.
    t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                "employee_firstdept, employee_seconddept, employee_type, employee_joindate, "
                "employee_birthday, employee_startworkdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, name, sex, first, second, type, joinDate, birthday, joinDate});
}

int MainWindowFixture::addDept(const QString& name, bool firstLevel, int upId) {
    // firstLevel is stored in dept_type as 1 or 0; the new dept_id is narrowed to int.
    return int(t.db().insert("INSERT INTO dept (dept_name, dept_type, dept_upid) VALUES (?, ?, ?)",
                             {name, int(firstLevel), upId}, "dept_id"));
}

MainWindowFixture::~MainWindowFixture() {
    // The window goes first, while the hook is still installed, so a dialog raised as the window
    // is destroyed is still answered rather than run as a modal loop.
    w.reset();
    modal::setHook({});
}

int MainWindowFixture::logInAsAdmin(QDialog& d) {
    // Any dialog that is not the login is answered with Rejected.
    auto* login = qobject_cast<TForm_UserLogin*>(&d);
    if (!login)
        return int(QDialog::Rejected);
    login->show();
    login->ComboBox1->setEditText("admin");
    login->Edit1->setText(TestDatabase::adminPassword());
    login->btOK->click();
    // The dialog's result after the OK click, so a wrong password shows up as whatever result the
    // login leaves in that case.
    return login->result();
}

bool MainWindowFixture::start() {
    w = std::make_unique<TForm_Main>();
    // The hook must be in place before Create, because the login is raised during creation.
    modal::setHook(logInAsAdmin);
    if (!w->Create())
        return false;
    w->show();
    return true;
}

store::EmployeeListModel* mainList(const TForm_Main& w) {
    return qobject_cast<store::EmployeeListModel*>(
        part<QTableView>(w, "DBGridEhEmployee")->model());
}

int currentRow(const TForm_Main& w) {
    const QModelIndex index = part<QTableView>(w, "DBGridEhEmployee")->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void clickNode(TForm_Main& w, QTreeWidgetItem* item) {
    QTreeWidget* tree = part<QTreeWidget>(w, "dept_Tree");
    QVERIFY(item);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void clickRow(TForm_Main& w, int row) {
    QTableView* grid = part<QTableView>(w, "DBGridEhEmployee");
    // With row -1, the current row is used, or row 0 when currentRow reports -1.
    if (row < 0)
        row = qMax(0, currentRow(w));
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    // An empty list still takes the click, on its empty area.
    const QPoint at = index.isValid() ? grid->visualRect(index).center() : QPoint(5, 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}
