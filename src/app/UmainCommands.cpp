// What the main window's commands do: the list, search, filters, sorting, deletion,
// transfer, and the opening of the other windows.
#include "app/StatusLine.h"
#include "app/UTransfer.h"
#include "app/Umain.h"
#include "app/UmainShared.h"
#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"
#include "store/EmployeeRemoval.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Message for a department's list that fails to open, shared by the first-level and second-level
// branches of the tree click.
const QString kEmployeeTableError = QStringLiteral("打开职工表失败，请检查数据库文件是否存在");

} // namespace

// ---- the current employee ----

int TForm_Main::currentRow() const {
    // With no current index in the view, the first row stands in as long as the list holds rows.
    // The result is -1 only for an empty list, so a caller that has checked rowCount always gets a
    // usable row.
    const QModelIndex index = DBGridEhEmployee->currentIndex();
    if (index.isValid())
        return index.row();
    return ADOQDBGrid->rowCount() > 0 ? 0 : -1;
}

// Goes through currentRow, so when nothing is selected it reads the first row's column.
QString TForm_Main::currentText(const QString& column) const {
    return ADOQDBGrid->text(currentRow(), column);
}

// An empty list gives a default-built value. Otherwise the four fields are number, name, first and
// second department, all read from the row's own columns, not from the tree's last choice.
CurrentEmployee TForm_Main::currentEmployee() const {
    const int row = currentRow();
    if (row < 0)
        return {};
    return {ADOQDBGrid->text(row, QStringLiteral("employee_id")),
            ADOQDBGrid->text(row, QStringLiteral("employee_name")),
            ADOQDBGrid->text(row, QStringLiteral("employee_firstdept")),
            ADOQDBGrid->text(row, QStringLiteral("employee_seconddept"))};
}

// Only tests whether the list holds rows, not which row is current. The beep, when asked for,
// comes before the message.
bool TForm_Main::hasCurrentEmployee(const QString& message, bool beep) {
    if (ADOQDBGrid->rowCount() > 0)
        return true;
    if (beep)
        Prompts::current().beep();
    Prompts::current().message(message, this);
    return false;
}

// Errors from open are not caught here; each caller chooses whether to catch DbError. Making the
// first row current keeps the grid's highlight and currentRow on the same row after every reload.
void TForm_Main::openList(const store::RecordQuery& query) {
    ADOQDBGrid->open(query);
    if (ADOQDBGrid->rowCount() > 0)
        DBGridEhEmployee->setCurrentIndex(ADOQDBGrid->index(0, 0));
}

// ---- tree and grid ----

void TForm_Main::dept_TreeClick(QTreeWidgetItem* item) {
    // A click that lands on no item does nothing.
    if (!item)
        return;
    // Started before any loading, so the time written to panel 5 covers the department lookup and
    // the query.
    StartClock();
    // The level is the number of ancestors: a root item is 0, its child 1, and anything deeper
    // counts as a second-level department.
    int level = 0;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    // The department's id was stored on the item under DeptIdRole when the tree was built.
    const int deptId = item->data(0, umain::DeptIdRole).toInt();
    // Reads every department and copies the name whose id matches into target. When no id matches,
    // target keeps its previous value. A DbError is reported, but the click goes on with that old
    // value.
    auto deptName = [&](QString& target) {
        try {
            const auto depts = store::DeptStore(*m_db).all();
            for (const store::Dept& d : depts)
                if (d.id == deptId) {
                    target = d.name;
                    break;
                }
        } catch (const store::DbError&) {
            Prompts::current().beep();
            Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库文件是否存在"),
                                       this);
        }
    };

    // The root lists working employees. CurFirstDept and CurSecondDept stay as they were, so a new
    // employee is still preset to the last department chosen.
    if (level == 0) {
        openList(store::filters::working()); // not caught: the general error report shows it
        setCountLine(QStringLiteral("本单位现总共有 %1 位职工").arg(ADOQDBGrid->rowCount()));
        StatusBar1->setPanelText(5,
                                 QStringLiteral("载入全体在职职工耗时： %1 毫秒").arg(ElapsedMs()));
    } else if (level == 1) {
        // The first-level name comes from the department table by id, not from the item's text.
        // CurSecondDept keeps its previous value.
        deptName(CurFirstDept);
        try {
            openList(store::filters::workingInFirstDept(CurFirstDept));
        } catch (const store::DbError&) {
            Prompts::current().beep();
            Prompts::current().message(kEmployeeTableError, this);
            // Returning here also skips the count line and the command update below, so both keep
            // their earlier state.
            return;
        }
        setCountLine(CurFirstDept +
                     QStringLiteral(" 现总共有 %1 位职工").arg(ADOQDBGrid->rowCount()));
        StatusBar1->setPanelText(5, QStringLiteral("载入") + CurFirstDept +
                                        QStringLiteral("职工耗时： %1 毫秒").arg(ElapsedMs()));
    } else {
        // The second-level name comes from the table by id, while the first-level name is taken
        // from the parent item's text.
        deptName(CurSecondDept);
        CurFirstDept = item->parent()->text(0);
        try {
            // By both names: a namesake under another first-level department is
            // another department.
            openList(store::filters::workingInSecondDept(CurFirstDept, CurSecondDept));
        } catch (const store::DbError&) {
            // No return here: the count line, the time and the command state below are still
            // written from whatever rows the list then holds.
            Prompts::current().beep();
            Prompts::current().message(kEmployeeTableError, this);
        }
        const QString both = CurFirstDept + QStringLiteral("－") + CurSecondDept;
        setCountLine(both + QStringLiteral("　现总共有 %1 位职工").arg(ADOQDBGrid->rowCount()));
        StatusBar1->setPanelText(5, QStringLiteral("载入") + both +
                                        QStringLiteral("职工耗时： %1 毫秒").arg(ElapsedMs()));
    }
    // Brings the enabled state of the record commands in line with the new row count.
    DBGridEhEmployeeCellClick();
}

// Enables the record commands when the list holds any row and disables them otherwise. It runs
// after every tree click, not only on grid clicks.
void TForm_Main::DBGridEhEmployeeCellClick() {
    if (ADOQDBGrid->rowCount() > 0)
        EnableRecordCommands();
    else
        DisableRecordCommands();
}

void TForm_Main::DBGridEhEmployeeDblClick() {
    ViewRecord1Click();
}

// Loads filters::all, not the working-only filter the root tree item uses, and writes no count
// line.
void TForm_Main::N21Click() {
    try {
        openList(store::filters::all());
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("查看列表失败！请检查数据库是否存在"), this);
        return;
    }
    StatusBar1->setPanelText(5, QStringLiteral("载入全体在职职工耗时： %1 毫秒").arg(ElapsedMs()));
}

// ---- search, filters, sorting ----

void TForm_Main::BBSeachClick() {
    // Blank or space-only input is refused before any query runs.
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        Prompts::current().message(QStringLiteral("请输入内容后再进行查询"), this);
        return;
    }
    // The mode is chosen by the combo box's text. Either of the two number texts searches by
    // number; the name text searches by a name containing the input; any other text only asks the
    // operator to choose a mode.
    const QString mode = ComboBox1->currentText();
    const bool byNumber =
        mode == QStringLiteral("按工号查询") || mode == QStringLiteral("按职工编号 查询");
    if (!byNumber && mode != QStringLiteral("按姓名模糊查询")) {
        Prompts::current().message(QStringLiteral("请选择查询方式"), this);
        return;
    }
    try {
        openList(byNumber ? store::filters::byNumber(text)
                          : store::filters::byNameContaining(text));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("职工表打开失败，请检查数据库文件是否存在"),
                                   this);
        return;
    }
    // The count line is written even for no match, and the not-found message follows it.
    const int n = ADOQDBGrid->rowCount();
    setCountLine(QStringLiteral("共有 %1 位符合查询条件的职工").arg(n));
    if (n == 0)
        Prompts::current().message(
            (byNumber ? QStringLiteral("没找到职工编号为：") : QStringLiteral("没找到姓名包含：")) +
                text + QStringLiteral(" 的职工"),
            this);
}

// catchFailure decides where a DbError goes. When true, it is reported here and the count line
// keeps its old text. When false, it propagates to the caller; from a menu item, makeAction's slot
// wrapper reports it.
void TForm_Main::quickFilter(const store::RecordQuery& query, const QString& countFormat,
                             bool catchFailure) {
    if (catchFailure) {
        try {
            openList(query);
        } catch (const store::DbError&) {
            Prompts::current().message(QStringLiteral("打开职工表失败"), this);
            return;
        }
    } else {
        openList(query);
    }
    // countFormat holds one %1, which receives the number of rows loaded.
    setCountLine(countFormat.arg(ADOQDBGrid->rowCount()));
}

void TForm_Main::AllmenClick() {
    quickFilter(store::filters::bySex(QStringLiteral("男")),
                QStringLiteral("本单位共有 %1 位男职工"), true);
}

void TForm_Main::AllWomenClick() {
    quickFilter(store::filters::bySex(QStringLiteral("女")),
                QStringLiteral("本单位共有 %1 位女职工"), true);
}

void TForm_Main::ALLJoinThisYearClick() {
    // Only today's date is passed; the filter takes the year, or below the month, from it.
    quickFilter(store::filters::joinedInYear(Clock::today()),
                QStringLiteral("本年度新增 %1 位职工"), true);
}

void TForm_Main::ALLJoinThisMonthClick() {
    quickFilter(store::filters::joinedInMonth(Clock::today()),
                QStringLiteral("本月度新增 %1 位职工"), true);
}

void TForm_Main::AllOutClick() {
    quickFilter(store::filters::departed(), QStringLiteral("共有 %1 位离职职工"), false);
}

void TForm_Main::AllEmployeeClick() {
    quickFilter(store::filters::all(), QStringLiteral("本单位共有 %1 位职工"), false);
}

// Maps the item that sent the signal, by objectName, to the column it sorts. Called with no
// sender, for example directly, it does nothing.
void TForm_Main::CompositorClick() {
    static const QHash<QString, QString> columns{
        {QStringLiteral("MainMenu_Compositor1"), QStringLiteral("employee_id")},
        {QStringLiteral("MainMenu_Compositor2"), QStringLiteral("employee_name")},
        {QStringLiteral("MainMenu_Compositor3"), QStringLiteral("employee_birthday")},
        {QStringLiteral("MainMenu_Compositor4"), QStringLiteral("employee_joindate")},
        {QStringLiteral("MainMenu_Compositor5"), QStringLiteral("employee_startworkdate")},
    };
    if (sender())
        sortByColumn(columns.value(sender()->objectName()));
}

// Example on one column: first run, mark 0, sorts ascending and stores 1; second run, mark 1,
// reverses and stores -1; third run sorts ascending again. The key's flag is the negation of
// ascending. Only this one column is sorted, whatever other marks are stored.
void TForm_Main::sortByColumn(const QString& column) {
    const int index = ADOQDBGrid->columnIndex(column);
    if (index < 0)
        return;
    // Each column keeps its own mark: none or up sorts ascending, down reverses.
    const int mark = m_sortMarks.value(index, 0);
    const bool ascending = mark <= 0;
    try {
        ADOQDBGrid->sort({store::SortKey{column, !ascending}});
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("排序不成功"), this);
        return;
    }
    // The mark is stored only after the sort succeeds, so a failed sort repeats the same direction
    // next time.
    m_sortMarks[index] = ascending ? 1 : -1;
    // The whole map is passed, so marks of columns sorted earlier stay shown beside the new one.
    ADOQDBGrid->setSortMarks(m_sortMarks);
}

// ---- records ----

void TForm_Main::AllEmployeeNumberClick() {
    // Counts the rows the list holds under its current filter, not the whole table.
    Prompts::current().message(QStringLiteral("当前共有职工%1 人").arg(ADOQDBGrid->rowCount()),
                               this);
}

void TForm_Main::DeleteEmployeeClick() {
    if (!hasCurrentEmployee(umain::NoSelectedEmployee))
        return;
    // The row is read once and used for the name in the prompt, the number deleted and the
    // position restored afterwards.
    const int row = currentRow();
    if (!Prompts::current().confirm(
            QStringLiteral("删除职工：") + ADOQDBGrid->text(row, QStringLiteral("employee_name")) +
                QStringLiteral(" 将会删除其关联的一些数据，您确实要如此操作吗？"),
            this))
        return;
    // Read before the deletion, because the reload below drops this row.
    const QString number = ADOQDBGrid->text(row, QStringLiteral("employee_id"));
    try {
        store::deleteEmployeeWithRecords(*m_db, number);
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("删除资料失败"), this);
        return;
    }
    // The row disappears from the list; the list keeps its filter and order.
    ADOQDBGrid->reopen();
    // Keeps the cursor near the deleted row. Deleting index 4 of 5 rows leaves 4, and min(4, 3)
    // selects the new last row; deleting index 1 leaves index 1 on the employee who followed.
    if (ADOQDBGrid->rowCount() > 0)
        DBGridEhEmployee->setCurrentIndex(
            ADOQDBGrid->index(qMin(row, ADOQDBGrid->rowCount() - 1), 0));
}

void TForm_Main::MoveOtherDeptClick() {
    if (!hasCurrentEmployee(umain::NoSelectedEmployee))
        return;
    {
        // The dialog sits in its own scope so it is destroyed before the list reloads. The reload
        // runs whether or not a transfer was made, since run's result is not used.
        TForm_Transfer dialog(*m_db, currentEmployee(), this);
        modal::run(dialog);
    }
    ADOQDBGrid->reopen();
}
