#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class StatusLine;

namespace store {
class Database;
class EmployeeListModel;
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

    void StartClock();
    qint64 ElapsedMs();

    void BuildDeptTree();
    void DisableRecordCommands();
    void EnableRecordCommands();

    // Values other windows read.
    QString AppPath;
    QString CurrentUser;
    QString CompanyName;
    QString CurFirstDept;
    QString CurSecondDept;
    QString OutFieldList;
    QString OutFieldSql;

    // The main employee list; the grid shows its rows.
    store::EmployeeListModel* ADOQDBGrid = nullptr;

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void setCountLine(const QString& text);

    // The 28 items that act on the current employee: pairs of (item, stays enabled).
    QList<QPair<QAction*, bool>> m_recordCommands;

    std::unique_ptr<store::Database> m_db;
    QElapsedTimer m_clock;
    qint64 m_clockStart = 0;
    bool m_shown = false;
};
