// Commands that open the other windows. Each runs its checks on the current
// employee first; windows that are not part of the program yet open nothing.
#include "app/Umain.h"
#include "app/UmainShared.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/Prompts.h"
#include "employees/UEmployeeCard.h"
#include "employees/UViewEmployee.h"
#include "employees/Uemployee.h"
#include "history/UAwardAndPenalize.h"
#include "history/UCultivate.h"
#include "history/UFamily.h"
#include "history/ULeave.h"
#include "history/UMoveTo.h"
#include "history/UViewRecord.h"
#include "history/UWorkStoy.h"
#include "importing/UImportEmployees.h"
#include "maintenance/SkinCommands.h"
#include "maintenance/SystemMaintenance.h"
#include "maintenance/UAbout.h"
#include "maintenance/UDataBak.h"
#include "output/GridExport.h"
#include "output/UOutFieldSet.h"
#include "queries/ChartKinds.h"
#include "queries/UAtTerm.h"
#include "queries/UCombinationQuery.h"
#include "queries/UDataRecord.h"
#include "queries/UDbchart.h"
#include "queries/UFindEmployee.h"
#include "queries/UQueryForDate.h"
#include "queries/UWorkAge.h"
#include "settings/UAutoSaveClear.h"
#include "settings/UDeptSet.h"
#include "settings/UPrepSet.h"
#include "settings/Usystemset.h"
#include "store/ChangeWatch.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"
#include "store/Presence.h"
#include "users/UChangeLog.h"
#include "users/UUserSet.h"

#include <QDialog>
#include <QPushButton>

namespace {

// The employee cards of the main list, opened at its current row.
void runEmployeeCard(store::Database& db, const store::EmployeeListModel& list, int currentRow,
                     QWidget* parent) {
    TForm_EmployeeCard card(db, list, currentRow, parent);
    modal::run(card);
}

void runChart(store::Database& db, int kind, QWidget* parent) {
    if (kind < 0)
        return;
    TForm_DBChart chart(db, kind, parent);
    modal::run(chart);
}

} // namespace

void TForm_Main::N4Click() {
    close();
}

void TForm_Main::HelpClick() {
    Prompts::current().message(QStringLiteral("显示帮助"), this);
}

// ---- settings and master data ----

void TForm_Main::N1Click() {
    {
        TForm_Systemset window(*m_db, this);
        modal::run(window);
    }
    // The company name may have changed.
    BuildDeptTree();
}

void TForm_Main::N5Click() {
    {
        TForm_DeptSet window(*m_db, this);
        modal::run(window);
    }
    BuildDeptTree();
}

void TForm_Main::N6Click() {
    TForm_PrepSet window(*m_db, this);
    modal::run(window);
}

void TForm_Main::N9Click() {
    TForm_AutoSave window(*m_db, this);
    modal::run(window);
}

void TForm_Main::N70Click() {
    TForm_UserSet window(*m_db, this);
    window.setOwnCopy(m_presence ? m_presence->id() : 0);
    modal::run(window);
}
void TForm_Main::ChangeLogClick() {
    TForm_ChangeLog window(*m_db, {}, this);
    modal::run(window);
}
void TForm_Main::ChangeRecordClick() {
    if (!hasCurrentEmployee(umain::NoSelectedEmployee))
        return;
    TForm_ChangeLog window(*m_db, currentText(QStringLiteral("employee_id")), this);
    modal::run(window);
}
void TForm_Main::OutFieldSetClick() {
    output::runOutFieldSet(*m_db, CurrentUser, OutFieldList, OutFieldSql, this);
}

// ---- employees ----

void TForm_Main::openEmployeeForm(bool add) {
    {
        TForm_Employee form(*m_db, add ? TForm_Employee::Mode::Add : TForm_Employee::Mode::Edit,
                            CurFirstDept, CurSecondDept,
                            add ? QString() : currentText(QStringLiteral("employee_id")), this);
        modal::run(form);
    }
    // The form may have added or changed anyone: show every employee again, under
    // the count line of the whole list (not the line of the search shown before).
    openList(store::RecordQuery::all());
    setCountLine(umain::WholeListCount.arg(ADOQDBGrid->rowCount()));
}

void TForm_Main::AddNewEmployeeClick() {
    openEmployeeForm(true);
}

void TForm_Main::EditEmployeeClick() {
    if (!hasCurrentEmployee(QStringLiteral("当前没有选中记录")))
        return;
    openEmployeeForm(false);
}

void TForm_Main::ViewRecord1Click() {
    if (!hasCurrentEmployee(umain::NoRecords, true))
        return;
    TForm_ViewEmployee view(*m_db, currentText(QStringLiteral("employee_id")), this);
    // "职工卡" there runs the card command on top of the view.
    connect(&view, &TForm_ViewEmployee::employeeCardRequested, this,
            [this, &view] { runEmployeeCard(*m_db, *ADOQDBGrid, currentRow(), &view); });
    modal::run(view);
}

void TForm_Main::EmployeeCardClick() {
    runEmployeeCard(*m_db, *ADOQDBGrid, currentRow(), this);
}

// ---- history ----

void TForm_Main::FamilyClick() {
    if (!hasCurrentEmployee(umain::NoSelectedWorker))
        return;
    TForm_Family window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::LeaveClick() {
    if (!hasCurrentEmployee(umain::NoSelectedEmployee))
        return;
    TForm_Leave window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::AwardClick() {
    if (!hasCurrentEmployee(umain::NoSelectedWorker))
        return;
    TForm_AwardAndPenalize window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::CultivateClick() {
    if (!hasCurrentEmployee(umain::NoSelectedWorker))
        return;
    TForm_Cultivate window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::MoveToDeptClick() {
    if (!hasCurrentEmployee(umain::NoSelectedEmployee))
        return;
    TForm_MoveTo window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::WorkStoyClick() {
    if (!hasCurrentEmployee(umain::NoSelectedWorker))
        return;
    TForm_WorkStoy window(*m_db, currentEmployee(), this);
    modal::run(window);
}

void TForm_Main::ViewRecordClick() {
    // The item's title selects the kind of record the viewer lists.
    static const QHash<QString, QString> titles{
        {QStringLiteral("MainMenu_ViewRecord2"), QStringLiteral("家庭成员")},
        {QStringLiteral("MainMenu_ViewRecord3"), QStringLiteral("请假记录")},
        {QStringLiteral("MainMenu_ViewRecord4"), QStringLiteral("奖惩记录")},
        {QStringLiteral("MainMenu_ViewRecord5"), QStringLiteral("培训记录")},
        {QStringLiteral("MainMenu_ViewRecord6"), QStringLiteral("调动记录")},
        {QStringLiteral("MainMenu_ViewRecord7"), QStringLiteral("工作单位")},
    };
    if (!sender())
        return;
    TForm_ViewRecord viewer(*m_db, titles.value(sender()->objectName()), this);
    modal::run(viewer);
}

// ---- exports ----

void TForm_Main::OutTxtClick() {
    output::exportMainList(this, DBGridEhEmployee, output::Format::Text);
}

void TForm_Main::OutExcelClick() {
    output::exportMainList(this, DBGridEhEmployee, output::Format::Xls);
}

void TForm_Main::OutHtmlClick() {
    output::exportMainList(this, DBGridEhEmployee, output::Format::Html);
}

void TForm_Main::ImportEmployeesClick() {
    TForm_ImportEmployees form(*m_db, this);
    modal::run(form);
    // New employees and perhaps new departments: the tree and the whole list.
    if (form.stored()) {
        BuildDeptTree();
        N21Click();
    }
}

// ---- queries, statistics, charts ----

queries::MainList TForm_Main::mainList() {
    return {ADOQDBGrid, [this](const store::RecordQuery& q) { openList(q); },
            [this](const QString& text) { setCountLine(text); }};
}

void TForm_Main::TBFindClick() {
    TForm_FindEmployee window(mainList(), this);
    modal::run(window);
}

// The two query windows are not modal: each command opens a new one, which
// destroys itself when closed.
void TForm_Main::CombinationQueryClick() {
    (new TForm_CombinationQuery(mainList(), this))->show();
}

void TForm_Main::QueryForDateClick() {
    (new TForm_QueryForDate(mainList(), this))->show();
}

void TForm_Main::WorkAgeClick() {
    TForm_WorkAge window(*m_db, this);
    modal::run(window);
}

void TForm_Main::BirthdayEmployeeClick() {
    TForm_AtTerm window(*m_db, TForm_AtTerm::Page::Birthday, this);
    modal::run(window);
}

void TForm_Main::BargainEmployeeClick() {
    TForm_AtTerm window(*m_db, TForm_AtTerm::Page::Bargain, this);
    modal::run(window);
}

void TForm_Main::ChartClick() {
    if (sender())
        runChart(*m_db, charts::kindOfCommand(sender()->objectName()), this);
}

void TForm_Main::ToolButton20Click() {
    runChart(*m_db, charts::ToolButtonKind, this);
}

void TForm_Main::N67Click() {
    TForm_DataRecord window(*m_db, this);
    modal::run(window);
}

// ---- maintenance ----

void TForm_Main::RepairNumberClick() {
    // Alone on the database until the work is done, or not at all.
    const auto hold = maintenance::holdWholeDatabase(*m_db, m_presence.get(), this);
    if (!hold)
        return;
    if (!Prompts::current().confirm(
            QStringLiteral(" 您确实要如此操作吗？此操作将重新分配所有职工编号"), this))
        return;
    StartClock();
    if (!maintenance::repairNumbers(*m_db, this))
        return;
    // The list shows the new numbers under the filter it had.
    try {
        ADOQDBGrid->reopen();
    } catch (...) {
        reportCurrentException(this);
    }
    Prompts::current().message(QStringLiteral("修复完成，此操作耗时：%1 毫秒！").arg(ElapsedMs()),
                               this);
}

void TForm_Main::InitializeClick() {
    const auto hold = maintenance::holdWholeDatabase(*m_db, m_presence.get(), this);
    if (!hold)
        return;
    if (!Prompts::current().confirm(QStringLiteral("初始化将删除所有职工、部门和历史记录，"
                                                   "只保留用户。确定要继续吗？"),
                                    this))
        return;
    StartClock();
    maintenance::initialise(*m_db, this);
    FormShowRefresh();
}

void TForm_Main::N15Click() {
    TForm_DataBak window(m_db.get(), this);
    window.setConnection(m_connection);
    window.Button1->setText(QStringLiteral("开始备份"));
    window.setWindowTitle(QStringLiteral("备份数据"));
    modal::run(window);
}

void TForm_Main::N16Click() {
    // No other copy may work on the database that is replaced: the hold lasts
    // until this copy works on the restored one.
    const auto hold = maintenance::holdWholeDatabase(*m_db, m_presence.get(), this);
    if (!hold)
        return;
    // The list and the connection are closed while the file is replaced; every
    // window that holds them keeps them through the restore.
    ADOQDBGrid->close();
    m_db->close();
    {
        TForm_DataBak window(nullptr, this);
        window.setConnection(m_connection);
        window.Button1->setText(QStringLiteral("开始还原"));
        window.setWindowTitle(QStringLiteral("还原数据"));
        modal::run(window);
    }
    // Whatever happened in the window, the main window works on the file as it now is.
    // The status line then tells how long that reload took.
    StartClock();
    try {
        m_db->reopen();
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("数据库连接失败，程序即将关闭"), this);
        close();
        return;
    }
    // The restored database holds the entries of its own time, not ours.
    if (m_presence) {
        try {
            m_presence->renew();
        } catch (...) {
            reportCurrentException(this);
        }
    }
    FormShowRefresh();
    if (m_watch)
        m_watch->check();
}

void TForm_Main::SkinClick() {
    const QObject* item = sender();
    maintenance::runSkinItem(*SkinData1, item ? item->objectName() : QString(), AppPath, this);
}

void TForm_Main::AboutClick() {
    TForm_About about(this);
    modal::run(about);
}
