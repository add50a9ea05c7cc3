/*
 * Wraps whole-database store operations for the main window. Each one runs under a busy cursor,
 * and the store's exceptions are turned into beeps and messages. holdWholeDatabase returns the
 * hold, or null after a failure message. repairNumbers drives the renumbering with a progress
 * dialog created at its first callback. It maps a RenumberError to one or two messages, chosen by
 * the step and table where the renumbering failed. initialise reports success or failure with a
 * message.
 */
#include "maintenance/SystemMaintenance.h"

#include "common/Progress.h"
#include "common/Prompts.h"
#include "store/Initialisation.h"
#include "store/Presence.h"
#include "store/Renumbering.h"
#include "store/Tables.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace maintenance {

namespace {

// The closing line shown after most of the step-specific messages, and shown alone when no table
// matches.
const QString kRepairFailed = QStringLiteral("修复职工编号失败");

// The hourglass while work runs that takes the input away for a while.
struct BusyCursor {
    // Override cursors stack. The destructor pops exactly the one pushed here, also when an
    // exception leaves the scope.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// What the operator is told when a renumbering fails, by where it failed.
QStringList failureMessages(const store::RenumberError& e) {
    using store::RenumberStep;
    switch (e.step()) {
    case RenumberStep::Settings:
        return {QStringLiteral("打开系统设置表失败，请检查数据库是否存在"), kRepairFailed};
    case RenumberStep::Map:
        return {QStringLiteral("打开新旧职工编号表失败，修复失败")};
    case RenumberStep::Employees:
        return {QStringLiteral("打开职工表失败，请检查数据库是否存在"), kRepairFailed};
    case RenumberStep::Counter:
        return {QStringLiteral("打开系统表失败"), kRepairFailed};
    case RenumberStep::Records:
        // Failures while renumbering records are told apart by table name below.
        break;
    }
    namespace t = store::tables;
    const QList<QPair<const store::Table*, const char*>> byTable = {
        {&t::family(), "修复家庭成员表失败"},       {&t::cultivate(), "修复培训表失败"},
        {&t::awardAndPenalize(), "修复奖惩表失败"}, {&t::leave(), "修复请假表失败"},
        {&t::moveTo(), "修复调动表失败"},           {&t::workStoy(), "修复工作单位表失败"},
        {&t::abdicate(), "修复离职表失败"},
    };
    // A failure on the leave table gives "修复请假表失败" followed by kRepairFailed. A records failure on
    // a table not listed gives kRepairFailed alone.
    for (const auto& [table, message] : byTable)
        if (table->name == e.table())
            return {QString::fromUtf8(message), kRepairFailed};
    return {kRepairFailed};
}

} // namespace

std::unique_ptr<store::presence::WholeHold>
holdWholeDatabase(store::Database& db, const store::presence::Registration* own, QWidget* window) {
    try {
        const BusyCursor busy;
        // busy is destroyed before the catch block runs, so the message box appears with the
        // normal pointer.
        return std::make_unique<store::presence::WholeHold>(db, own);
    } catch (const store::DbError& e) {
        Prompts::current().beep();
        Prompts::current().message(e.text(), window);
    }
    return nullptr;
}

bool repairNumbers(store::Database& db, QWidget* window) {
    Prompts& prompts = Prompts::current();
    store::RenumberResult result;
    try {
        const BusyCursor busy;
        // Each step is one statement over a whole table; the progress dialog counts
        // them, keeps the windows painted and offers to stop (which undoes it all).
        std::optional<ProgressRun> run;
        // The dialog is made only at the first callback, when total is known. advance's answer is
        // returned to the renumbering, which is how stopping in the dialog reaches it.
        result = store::renumberEmployees(db, [&](int done, int total) {
            if (!run)
                run.emplace(QStringLiteral("正在重新计算编号"), QStringLiteral("步"), total,
                            window);
            return run->advance(done);
        });
    } catch (const store::RenumberError& e) {
        prompts.beep();
        for (const QString& message : failureMessages(e))
            prompts.message(message, window);
        return false;
    }
    // Stopped in the dialog: no message, since the operator chose to stop.
    if (result.outcome == store::RenumberResult::Outcome::Stopped)
        return false;
    if (result.outcome == store::RenumberResult::Outcome::WidthTooSmall) {
        prompts.beep();
        prompts.message(QStringLiteral("传入的参数有误，不能生成新编号"), window);
        return false;
    }
    return true;
}

void initialise(store::Database& db, QWidget* window) {
    Prompts& prompts = Prompts::current();
    try {
        const BusyCursor busy;
        // Only DbError is caught. The success message is shown after the cursor has been restored.
        store::initialiseDatabase(db);
    } catch (const store::DbError&) {
        prompts.beep();
        prompts.message(QStringLiteral("初始化失败！"), window);
        return;
    }
    prompts.message(QStringLiteral("初始化成功！"), window);
}

} // namespace maintenance
