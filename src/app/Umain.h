#pragma once

#include "common/CurrentEmployee.h"
#include "store/Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class SkinEngine;
class StatusLine;

namespace queries {
struct MainList;
}
namespace store {
class ChangeWatch;
class Database;
class EmployeeListModel;
struct RecordQuery;
namespace presence {
class Registration;
}
} // namespace store

// The main window: owns the one database connection for the whole run, the
// department tree, the employee grid and every command.
class TForm_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm_Main(QWidget* parent = nullptr);
    ~TForm_Main() override;

    // Creation: connects to the database and runs the login. False when the
    // program must end (no database, login failed or cancelled).
    bool Create();
    // Showing: maximises, builds the tree, lists every employee, writes the
    // count and status lines. Run again to refresh the whole window.
    void FormShowRefresh();

    store::Database& db() const { return *m_db; }
    // Where the database is, as the connection file named it at the start.
    const store::ConnectionSettings& connectionSettings() const { return m_connection; }

    // The current row of the main list with the departments last chosen in the
    // tree (id and name empty when the list holds no row).
    CurrentEmployee currentEmployee() const;
    // The departments last chosen in the tree (a new employee is preset to them).
    DeptPair chosenDepts() const { return {CurFirstDept, CurSecondDept}; }
    QString currentUser() const { return CurrentUser; }
    // This copy's entry among the running copies (none when it could not register).
    store::presence::Registration* registration() const { return m_presence.get(); }

    // Every menu item and drop-down item by its name.
    QAction* action(const QString& name) const;
    // The skin engine of every window (off until the program switches it on).
    SkinEngine* skinEngine() const { return SkinData1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the database the connection file names. When that fails the operator is
    // told once and may correct the settings and try again; false: the program ends.
    bool connectDatabase();
    void StartClock();
    qint64 ElapsedMs();

    void BuildDeptTree();
    void DisableRecordCommands();
    void EnableRecordCommands();

    QAction* makeAction(const QString& name, const QString& caption, const QString& key,
                        void (TForm_Main::*handler)());

    // Command handlers, named after the items that run them.
    void N21Click();          // full reload of the list
    void N1Click();           // system settings
    void SkinClick();         // the skin items
    void RepairNumberClick(); // renumbering
    void N70Click();          // user management
    void ChangeLogClick();    // 操作日志
    void ChangeRecordClick(); // 修改记录: the log of the current employee
    void InitializeClick();   // initialisation
    void N4Click();           // exit
    void N5Click();           // department settings
    void N6Click();           // input presets
    void N9Click();           // auto-saved entries
    void OutFieldSetClick();  // export field choice
    void AddNewEmployeeClick();
    void EditEmployeeClick();
    void DeleteEmployeeClick();
    void MoveOtherDeptClick(); // transfer
    void FamilyClick();
    void LeaveClick();
    void AwardClick();
    void CultivateClick();
    void MoveToDeptClick();
    void WorkStoyClick();
    void AllEmployeeNumberClick();
    void OutTxtClick();
    void OutExcelClick();
    void OutHtmlClick();
    void ImportEmployeesClick(); // employees from a spreadsheet file
    void ViewRecord1Click();     // employee detail view
    void ViewRecordClick();      // history record viewer, by item
    void CompositorClick();      // sort, by item
    void CombinationQueryClick();
    void QueryForDateClick();
    void WorkAgeClick();
    void EmployeeCardClick();
    void AllmenClick();
    void AllWomenClick();
    void ALLJoinThisYearClick();
    void ALLJoinThisMonthClick();
    void AllOutClick();
    void AllEmployeeClick();
    void BirthdayEmployeeClick();
    void BargainEmployeeClick();
    void ChartClick(); // charts, by item
    void N15Click();   // backup
    void N16Click();   // restore
    void N67Click();   // database record statistics
    void AboutClick();
    void HelpClick();
    void TBFindClick();
    void ToolButton20Click(); // charts with political status preselected
    void dept_TreeClick(QTreeWidgetItem* item);
    void DBGridEhEmployeeCellClick();
    void DBGridEhEmployeeDblClick();
    void BBSeachClick();

    // Sorts by one of the grid's columns, ascending first, then reversing.
    void sortByColumn(const QString& column);

    // Registers this copy among the running ones and watches for the others' changes.
    void joinOthers();
    // Another copy changed the database: the list reads its rows again under its
    // filter and order, keeping the current row; the count line follows.
    void refreshChanged();
    // The database file was replaced under the program: say so, once.
    void fileReplaced();

    void buildLayout();
    void buildMenus();
    void buildToolBar();
    // True when the list holds a row; otherwise shows message (after a beep if asked).
    bool hasCurrentEmployee(const QString& message, bool beep = false);
    int currentRow() const;
    void openEmployeeForm(bool add);
    QString currentText(const QString& column) const;
    // Loads a query into the list; the count line is written by the caller.
    void openList(const store::RecordQuery& query);
    void quickFilter(const store::RecordQuery& query, const QString& countFormat,
                     bool catchFailure);
    void setCountLine(const QString& text);
    // The list and count line as the query windows use them.
    queries::MainList mainList();

    // Values the windows opened from here are given.
    QString AppPath;
    QString CurrentUser;
    QString CompanyName;
    QString CurFirstDept;
    QString CurSecondDept;
    QString OutFieldList;
    QString OutFieldSql;

    // The main employee list; the grid shows its rows.
    store::EmployeeListModel* ADOQDBGrid = nullptr;

    QMenu* PMEmployeeTab = nullptr;
    QMenu* PopupMenu_OutPut = nullptr;
    QMenu* PopupMenu_Stat = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTreeWidget* dept_Tree = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BBSeach = nullptr;
    QTableView* DBGridEhEmployee = nullptr;
    QLabel* Label2 = nullptr;
    StatusLine* StatusBar1 = nullptr;
    // Paints every window with the current skin; off until switched on.
    SkinEngine* SkinData1 = nullptr;

    // The 28 items that act on the current employee: pairs of (item, stays enabled).
    QList<QPair<QAction*, bool>> m_recordCommands;
    QHash<QString, QAction*> m_actions;
    QHash<int, int> m_sortMarks; // column -> 1 ascending, -1 descending

    store::ConnectionSettings m_connection;
    std::unique_ptr<store::Database> m_db;
    // After m_db: goes before the connection it writes through.
    std::unique_ptr<store::presence::Registration> m_presence;
    store::ChangeWatch* m_watch = nullptr;
    QElapsedTimer m_clock;
    qint64 m_clockStart = 0;
    bool m_shown = false;
    int m_countShown = -1; // the number the count line shows, when it is the list's
};
