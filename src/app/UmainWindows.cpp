// Commands that open the other windows. Each runs its checks on the current
// employee first; windows that are not part of the program yet open nothing.
#include "app/Umain.h"
#include "common/Prompts.h"
#include "store/EmployeeListModel.h"

#include <QDialog>

namespace {
const QString kNoSelectedEmployee = QStringLiteral("当前没有选中的员工记录！");
const QString kNoSelectedWorker = QStringLiteral("当前没有选中职工");
const QString kNoRecords = QStringLiteral("当前没有记录");
} // namespace

int TForm_Main::runModal(QDialog& dialog) {
    if (modalHook)
        return modalHook(dialog);
    return dialog.exec();
}

void TForm_Main::N4Click() {
    close();
}

void TForm_Main::HelpClick() {
    Prompts::current().message(QStringLiteral("显示帮助"), this);
}

// ---- settings and master data ----

void TForm_Main::N1Click() {}
void TForm_Main::N5Click() {}
void TForm_Main::N6Click() {}
void TForm_Main::N9Click() {}
void TForm_Main::N70Click() {}
void TForm_Main::OutFieldSetClick() {}

// ---- employees ----

void TForm_Main::AddNewEmployeeClick() {}

void TForm_Main::EditEmployeeClick() {
    if (!hasCurrentEmployee(QStringLiteral("当前没有选中记录")))
        return;
}

void TForm_Main::ViewRecord1Click() {
    if (!hasCurrentEmployee(kNoRecords, true))
        return;
}

void TForm_Main::EmployeeCardClick() {}

// ---- history ----

void TForm_Main::FamilyClick() {
    if (!hasCurrentEmployee(kNoSelectedWorker))
        return;
}

void TForm_Main::LeaveClick() {
    if (!hasCurrentEmployee(kNoSelectedEmployee))
        return;
}

void TForm_Main::AwardClick() {
    if (!hasCurrentEmployee(kNoSelectedWorker))
        return;
}

void TForm_Main::CultivateClick() {
    if (!hasCurrentEmployee(kNoSelectedWorker))
        return;
}

void TForm_Main::MoveToDeptClick() {
    if (!hasCurrentEmployee(kNoSelectedEmployee))
        return;
}

void TForm_Main::WorkStoyClick() {
    if (!hasCurrentEmployee(kNoSelectedWorker))
        return;
}

void TForm_Main::ViewRecordClick() {}

// ---- exports ----

void TForm_Main::OutTxtClick() {}
void TForm_Main::OutExcelClick() {}
void TForm_Main::OutHtmlClick() {}

// ---- queries, statistics, charts ----

void TForm_Main::TBFindClick() {}
void TForm_Main::CombinationQueryClick() {}
void TForm_Main::QueryForDateClick() {}
void TForm_Main::WorkAgeClick() {}
void TForm_Main::BirthdayEmployeeClick() {}
void TForm_Main::BargainEmployeeClick() {}
void TForm_Main::ChartClick() {}
void TForm_Main::ToolButton20Click() {}
void TForm_Main::N67Click() {}

// ---- maintenance ----

void TForm_Main::RepairNumberClick() {}
void TForm_Main::InitializeClick() {}
void TForm_Main::N15Click() {}
void TForm_Main::N16Click() {}
void TForm_Main::SkinClick() {}
void TForm_Main::AboutClick() {}
