// The main window's menu bar, grid context menu, tool bar and its drop-down menus.
#include "app/IconList.h"
#include "app/Umain.h"
#include "common/ErrorReport.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// One row of a static menu table. A null handler still gives a named item, but triggering it runs
// nothing.
struct Item {
    const char* name; // objectName; nullptr for a separator
    const char* caption;
    const char* key;
    void (TForm_Main::*handler)();
};

// Every field is null; fill adds a separator for any entry whose name is null.
constexpr Item Sep{nullptr, nullptr, nullptr, nullptr};

} // namespace

// Finds menu items, sub-menus (through their menu actions) and drop-down items by objectName. An
// unknown name gives nullptr.
QAction* TForm_Main::action(const QString& name) const {
    return m_actions.value(name);
}

// The action is parented to the window, so it lives as long as the window. An empty key sets no
// shortcut. Inserting into m_actions replaces an earlier entry of the same name in the lookup,
// while both actions stay in their menus.
QAction* TForm_Main::makeAction(const QString& name, const QString& caption, const QString& key,
                                void (TForm_Main::*handler)()) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(QKeySequence(key));
    // A command's failure is reported here, in the slot: an exception must not
    // travel on through Qt's own frames, which are built without exceptions and
    // skip their clean-up on the way (the action's guard, for one, would leak).
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] {
            // The catch-all also covers non-DbError exceptions from any handler run through an
            // action.
            try {
                (this->*handler)();
            } catch (...) {
                reportCurrentException(this);
            }
        });
    m_actions.insert(name, a);
    return a;
}

// Adds the items of a table to a menu; make creates the item's action.
template <size_t N, typename Make>
static void fill(QMenu* menu, const Item (&items)[N], Make&& make) {
    // Walks the table in order, so the table's order is the menu's order.
    for (const Item& it : items) {
        if (!it.name) {
            menu->addSeparator();
            continue;
        }
        // Names and keys are converted as Latin-1 and captions as UTF-8, because captions hold
        // Chinese text. A null key becomes an empty string, which makeAction treats as no
        // shortcut.
        menu->addAction(make(QString::fromLatin1(it.name), QString::fromUtf8(it.caption),
                             QString::fromLatin1(it.key ? it.key : ""), it.handler));
    }
}

// Dereferences DBGridEhEmployee for the context menu, so the grid must exist before this runs. The
// record-command list at the end needs every named item to have been made first.
void TForm_Main::buildMenus() {
    using M = TForm_Main;
    // Adapts makeAction to the call shape fill expects.
    auto make = [this](const QString& name, const QString& caption, const QString& key,
                       void (TForm_Main::*handler)()) {
        return makeAction(name, caption, key, handler);
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // A null parent puts the menu on the menu bar; otherwise it becomes a sub-menu. The menu and
    // its menu action share the name, and the action is registered so action() also finds
    // sub-menus.
    auto addMenu = [&](QMenu* parentMenu, const char* name, const char* caption) {
        QMenu* m = parentMenu ? parentMenu->addMenu(QString::fromUtf8(caption))
                              : bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_actions.insert(QString::fromLatin1(name), m->menuAction());
        return m;
    };

    // 员工列表 and a separator come first, then 系统设置 is added on its own, then the skin sub-menu; the
    // calls' order is the menu's order.
    QMenu* program = addMenu(nullptr, "F1", "&F程序 ");
    static const Item programTop[] = {{"N21", "员工列表", nullptr, &M::N21Click}, Sep};
    fill(program, programTop, make);
    program->addAction(
        makeAction(QStringLiteral("N1"), QStringLiteral("系统设置"), {}, &M::N1Click));
    QMenu* skins = addMenu(program, "N2", "外观选择");
    // All five skin items run the same handler.
    static const Item skinItems[] = {
        {"N45", "传统情调", nullptr, &M::SkinClick},
        {"WinXP1", "WinXP经典", nullptr, &M::SkinClick},
        {"Mac1", "Mac界面", nullptr, &M::SkinClick},
        {"Lunix1", "Lunix经典", nullptr, &M::SkinClick},
        {"N23", "更多..", nullptr, &M::SkinClick},
    };
    fill(skins, skinItems, make);
    static const Item programRest[] = {
        Sep,
        {"RepairNumber", "修复并重新计算编号", nullptr, &M::RepairNumberClick},
        Sep,
        {"N70", "用户管理", nullptr, &M::N70Click},
        {"ChangeLog", "操作日志", nullptr, &M::ChangeLogClick},
        {"Initialize", "初始化系统", nullptr, &M::InitializeClick},
        Sep,
        {"N4", "退出", nullptr, &M::N4Click},
    };
    fill(program, programRest, make);

    QMenu* settings = addMenu(nullptr, "S1", "&S设置 ");
    static const Item settingItems[] = {
        {"N5", "部门设置", nullptr, &M::N5Click},
        {"N6", "输入预设置", nullptr, &M::N6Click},
        {"N9", "自动保存项", nullptr, &M::N9Click},
    };
    fill(settings, settingItems, make);
    // The export field choice and its separator stand in the menu, hidden.
    QAction* separator = settings->addSeparator();
    separator->setObjectName(QStringLiteral("N82"));
    separator->setVisible(false);
    // Registered under OutFieldSet, so action() can find it while it is hidden.
    QAction* outFieldSet = makeAction(QStringLiteral("OutFieldSet"), QStringLiteral("导出字段设置"),
                                      {}, &M::OutFieldSetClick);
    outFieldSet->setVisible(false);
    settings->addAction(outFieldSet);

    QMenu* edit = addMenu(nullptr, "N7", "&E编辑 ");
    // MainMenu_Plant has no handler but is still paired with the grid menu's 培训 in the
    // record-command list, so it is enabled and disabled with the others.
    static const Item editItems[] = {
        {"MainMenu_AddNewEmployee", "加入新员工", "Ctrl+N", &M::AddNewEmployeeClick},
        Sep,
        {"MainMenu_EditEmployee", "&E编辑", "Ctrl+E", &M::EditEmployeeClick},
        {"MainMenu_DeleteEmployee", "&D删除", "Ctrl+D", &M::DeleteEmployeeClick},
        {"MainMenu_MoveOtherDept", "&M转移到其它部门", "Ctrl+M", &M::MoveOtherDeptClick},
        Sep,
        {"MainMenu_Family", "&F家庭", "Ctrl+F", &M::FamilyClick},
        {"MainMenu_Leave", "&L请假", "Ctrl+L", &M::LeaveClick},
        {"MainMenu_Award", "&A奖惩", nullptr, &M::AwardClick},
        {"MainMenu_Plant", "&P培训", nullptr, nullptr}, // runs nothing (the grid menu has 培训)
        {"MainMenu_MoveToDept", "&K调动记录", nullptr, &M::MoveToDeptClick},
        {"MainMenu_WorkStoy", "&W工作单位", nullptr, &M::WorkStoyClick},
        Sep,
        {"MainMenu_AllEmployeeNumber", "&Z当前职工数目", nullptr, &M::AllEmployeeNumberClick},
        {"MainMenu_OutTxt", "&O导出当前内容到文本", nullptr, &M::OutTxtClick},
        Sep,
        {"MainMenu_OutExcel", "&X导出当前内容到EXCEL", nullptr, &M::OutExcelClick},
        {"MainMenu_OutHtml", "&H导出当前内容到HTML网页", "Ctrl+H", &M::OutHtmlClick},
        {"MainMenu_ImportEmployees", "导入职工…", nullptr, &M::ImportEmployeesClick},
    };
    fill(edit, editItems, make);

    QMenu* view = addMenu(nullptr, "V1", "&V查看");
    // The six record items share one handler.
    static const Item viewItems[] = {
        {"MainMenu_ViewRecord1", "&M查看个人资料", nullptr, &M::ViewRecord1Click},
        Sep,
        {"MainMenu_ViewRecord2", "&A所有家庭成员记录", nullptr, &M::ViewRecordClick},
        {"MainMenu_ViewRecord3", "&L所有请假记录", nullptr, &M::ViewRecordClick},
        {"MainMenu_ViewRecord4", "&R所有奖惩记录", nullptr, &M::ViewRecordClick},
        {"MainMenu_ViewRecord5", "&T所有培训记录", nullptr, &M::ViewRecordClick},
        {"MainMenu_ViewRecord6", "&K所有调动记录", nullptr, &M::ViewRecordClick},
        {"MainMenu_ViewRecord7", "&U所有工作单位记录", nullptr, &M::ViewRecordClick},
        Sep,
    };
    fill(view, viewItems, make);
    QMenu* sort = addMenu(view, "N93", "排序");
    // These objectNames must match the keys of CompositorClick's table; any other name sorts
    // nothing.
    static const Item sortItems[] = {
        {"MainMenu_Compositor1", "1-按编号", nullptr, &M::CompositorClick},
        {"MainMenu_Compositor2", "2-按姓名", nullptr, &M::CompositorClick},
        {"MainMenu_Compositor3", "3-按出生日期", nullptr, &M::CompositorClick},
        {"MainMenu_Compositor4", "4-按加入本单位日期", nullptr, &M::CompositorClick},
        {"MainMenu_Compositor5", "5-按开始工作日期", nullptr, &M::CompositorClick},
    };
    fill(sort, sortItems, make);

    QMenu* stat = addMenu(nullptr, "N44", "&T统计 ");
    // Two names are spelled MainMemu_; action() must be given them as spelled here.
    static const Item statItems[] = {
        {"MainMenu_CombinationQuery", "自定义查询", nullptr, &M::CombinationQueryClick},
        {"MainMemu_QueryForDate", "按日期查询", nullptr, &M::QueryForDateClick},
        {"MainMemu_WorkAge", "工龄统计", nullptr, &M::WorkAgeClick},
        Sep,
        {"EmployeeCard", "职工卡", nullptr, &M::EmployeeCardClick},
        Sep,
        {"Allmen", "所有男性职工", nullptr, &M::AllmenClick},
        {"AllWomen", "所有女性职工", nullptr, &M::AllWomenClick},
        {"ALLJoinThisYear", "本年度新增职工", nullptr, &M::ALLJoinThisYearClick},
        {"ALLJoinThisMonth", "本月度新增职工", nullptr, &M::ALLJoinThisMonthClick},
        Sep,
        {"AllOut", "所有离职职工", nullptr, &M::AllOutClick},
        {"AllEmployee", "所有职工", nullptr, &M::AllEmployeeClick},
        Sep,
        {"BirthdayEmployee", "生日到期职工", nullptr, &M::BirthdayEmployeeClick},
        {"BargainEmployee", "合同到期职工", nullptr, &M::BargainEmployeeClick},
    };
    fill(stat, statItems, make);

    QMenu* charts = addMenu(nullptr, "N8", "&P图表 ");
    // Every chart item runs ChartClick.
    static const Item chartItems[] = {
        {"N25", "部门职工人对比图", nullptr, &M::ChartClick},
        Sep,
        {"N26", "性别对比图", nullptr, &M::ChartClick},
        {"N27", "民族对比图", nullptr, &M::ChartClick},
        {"N33", "政治面貌对比图", nullptr, &M::ChartClick},
        {"N34", "婚姻状况对比图", nullptr, &M::ChartClick},
        {"N35", "教育程序对比图", nullptr, &M::ChartClick},
        Sep,
        {"N36", "职工类型对比图", nullptr, &M::ChartClick},
        {"N37", "职称对比图", nullptr, &M::ChartClick},
        {"N38", "职务对比图", nullptr, &M::ChartClick},
        {"N39", "工资类型图", nullptr, &M::ChartClick},
        {"N40", "毕业院校图", nullptr, &M::ChartClick},
        Sep,
        {"N41", "年度新增职工", nullptr, &M::ChartClick},
        {"N42", "月度新增职工", nullptr, &M::ChartClick},
        {"N43", "职工年龄统计", nullptr, &M::ChartClick},
    };
    fill(charts, chartItems, make);

    QMenu* database = addMenu(nullptr, "N10", "&D数据库");
    static const Item dbItems[] = {
        {"N15", "备份数据", nullptr, &M::N15Click},
        {"N16", "还原数据", nullptr, &M::N16Click},
        Sep,
        {"N67", "数据库记录统计", nullptr, &M::N67Click},
    };
    fill(database, dbItems, make);

    QMenu* help = addMenu(nullptr, "N69", "&H帮助");
    static const Item helpItems[] = {
        {"aboutmenu", "关于", nullptr, &M::AboutClick},
        {"OpenHelpChm", "使用帮助", "F1", &M::HelpClick},
    };
    fill(help, helpItems, make);

    // The grid's context menu. Its items are not added to the window, so their
    // keys act only while the menu is open; the main menu's keys do the same.
    PMEmployeeTab = new QMenu(this);
    PMEmployeeTab->setObjectName(QStringLiteral("PMEmployeeTab"));
    static const Item popupItems[] = {
        {"AddNewEmployee", "&N新增员工", "Ctrl+N", &M::AddNewEmployeeClick},
        Sep,
        {"EditEmployee", "&E编辑", "Ctrl+E", &M::EditEmployeeClick},
        {"DeleteEmployee", "&D删除", "Ctrl+D", &M::DeleteEmployeeClick},
        {"MoveOtherDept", "&M转移到其它部门", "Ctrl+M", &M::MoveOtherDeptClick},
        Sep,
        {"Family", "&F家庭成员", "Ctrl+F", &M::FamilyClick},
        {"Leave", "&L请假", nullptr, &M::LeaveClick},
        {"Cultivate", "&P培训", nullptr, &M::CultivateClick},
        {"Award", "&A奖惩", nullptr, &M::AwardClick},
        {"MoveToDept", "&K调动记录", nullptr, &M::MoveToDeptClick},
        {"WorkStoy", "&W工作单位记录", nullptr, &M::WorkStoyClick},
        {"ChangeRecord", "&R修改记录", nullptr, &M::ChangeRecordClick},
        Sep,
        {"AllEmployeeNumber", "&I当前员工数目", nullptr, &M::AllEmployeeNumberClick},
        {"OutTxt", "&O导出选中记录为文本文件", nullptr, &M::OutTxtClick},
        Sep,
        {"OutEXCEL", "&X输出当前内容到EXCEL", nullptr, &M::OutExcelClick},
        {"OutHTML", "&H导出当前内容为HTML网页", "Ctrl+H", &M::OutHtmlClick},
    };
    fill(PMEmployeeTab, popupItems, make);
    // Runs after fill, so every action in the menu, separators included, gets the widget context.
    for (QAction* a : PMEmployeeTab->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    // Qt sends this signal only when the grid's context menu policy is Qt::CustomContextMenu.
    connect(DBGridEhEmployee, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                // For a scroll area the position arrives in viewport coordinates, so it is mapped
                // through the viewport, not the grid itself.
                PMEmployeeTab->popup(DBGridEhEmployee->viewport()->mapToGlobal(pos));
            });

    // The 28 record commands: the two "add" items stay enabled when disabled.
    static const char* const pairs[][2] = {
        {"AddNewEmployee", "MainMenu_AddNewEmployee"},
        {"EditEmployee", "MainMenu_EditEmployee"},
        {"DeleteEmployee", "MainMenu_DeleteEmployee"},
        {"MoveOtherDept", "MainMenu_MoveOtherDept"},
        {"Family", "MainMenu_Family"},
        {"Leave", "MainMenu_Leave"},
        {"Award", "MainMenu_Award"},
        {"Cultivate", "MainMenu_Plant"},
        {"MoveToDept", "MainMenu_MoveToDept"},
        {"WorkStoy", "MainMenu_WorkStoy"},
        {"AllEmployeeNumber", "MainMenu_AllEmployeeNumber"},
        {"OutTxt", "MainMenu_OutTxt"},
        {"OutEXCEL", "MainMenu_OutExcel"},
        {"OutHTML", "MainMenu_OutHtml"},
    };
    for (const auto& pair : pairs) {
        // Only the AddNewEmployee pair is marked, so both add items, in the grid menu and in the
        // main menu, stay enabled.
        const bool alwaysOn = qstrcmp(pair[0], "AddNewEmployee") == 0;
        for (const char* name : pair)
            m_recordCommands.append({action(QString::fromLatin1(name)), alwaysOn});
    }
}

// Dereferences ToolBar1, so the tool bar must exist before this runs.
void TForm_Main::buildToolBar() {
    using M = TForm_Main;
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setStyleSheet(QStringLiteral("QToolButton { min-width: 33px; padding: 1px 2px; }"));

    // Every drop-down item goes through makeAction, so it gets the exception wrapper and a place
    // in the lookup. Keys are not passed, so these items have no shortcuts. The loop adds no
    // separators: a Sep entry would become an empty, nameless item.
    auto dropDown = [&](const char* name, std::initializer_list<Item> items) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const Item& it : items)
            menu->addAction(makeAction(QString::fromLatin1(it.name), QString::fromUtf8(it.caption),
                                       {}, it.handler));
        return menu;
    };
    PopupMenu_OutPut = dropDown("PopupMenu_OutPut",
                                {
                                    {"N19", "输出当前内容为文本", nullptr, &M::OutTxtClick},
                                    {"EXECL1", "输出当前内容为EXECL", nullptr, &M::OutExcelClick},
                                    {"HTML1", "输出当前内容到网页HTML", nullptr, &M::OutHtmlClick},
                                });
    PopupMenu_Stat = dropDown("PopupMenu_Stat",
                              {
                                  {"N89", "自定义查询", nullptr, &M::CombinationQueryClick},
                                  {"N88", "按日期查询", nullptr, &M::QueryForDateClick},
                                  {"N87", "工龄统计", nullptr, &M::WorkAgeClick},
                                  {"N85", "职工卡", nullptr, &M::EmployeeCardClick},
                                  {"N78", "所有男性职工", nullptr, &M::AllmenClick},
                                  {"N80", "所有女性职工", nullptr, &M::AllWomenClick},
                                  {"N81", "本年度新增职工", nullptr, &M::ALLJoinThisYearClick},
                                  {"N83", "本月度新增职工", nullptr, &M::ALLJoinThisMonthClick},
                                  {"N74", "所有离职职工", nullptr, &M::AllOutClick},
                                  {"N75", "所有职工", nullptr, &M::AllEmployeeClick},
                                  {"N18", "生日到期职工", nullptr, &M::BirthdayEmployeeClick},
                                  {"N17", "合同到期职工", nullptr, &M::BargainEmployeeClick},
                              });
    PopupMenu2 = dropDown("PopupMenu2", {
                                            {"N49", "部门职工人数对比图", nullptr, &M::ChartClick},
                                            {"N51", "性别对比图", nullptr, &M::ChartClick},
                                            {"N52", "民族对比图", nullptr, &M::ChartClick},
                                            {"N53", "政治面貌对比图", nullptr, &M::ChartClick},
                                            {"N54", "婚姻对比图", nullptr, &M::ChartClick},
                                            {"N55", "教育程序对比图", nullptr, &M::ChartClick},
                                            {"N56", "职工类型对比图", nullptr, &M::ChartClick},
                                            {"N57", "职称对比图", nullptr, &M::ChartClick},
                                            {"N58", "职务对比图", nullptr, &M::ChartClick},
                                            {"N59", "工资类别图", nullptr, &M::ChartClick},
                                            {"N60", "毕业院校图", nullptr, &M::ChartClick},
                                            {"N61", "年度新增员工", nullptr, &M::ChartClick},
                                            {"N62", "月度新增员工", nullptr, &M::ChartClick},
                                            {"N65", "职工年龄统计", nullptr, &M::ChartClick},
                                        });

    // One tool button. icon indexes IconList; menu, when set, is attached as a drop-down;
    // separatorAfter adds a separator after the button.
    struct Button {
        const char* name;
        int icon;
        const char* caption;
        void (TForm_Main::*handler)();
        QMenu* menu;
        bool separatorAfter;
    };
    // The table's order is the buttons' order from left to right.
    const Button buttons[] = {
        {"TBsystemset", 41, "系统", &M::N1Click, nullptr, false},
        {"TBEmployeeList", 6, "列表", &M::N21Click, nullptr, false},
        {"TBPrepSet", 56, "设置", &M::N6Click, nullptr, true},
        {"TBNewEmployee", 2, "新增", &M::AddNewEmployeeClick, nullptr, false},
        {"ToolButton6", 0, "查看", nullptr, nullptr, false}, // shown, runs nothing
        {"ToolButton7", 8, "编辑", &M::EditEmployeeClick, nullptr, false},
        {"ToolButton16", 42, "删除", &M::DeleteEmployeeClick, nullptr, false},
        {"ToolButton8", 29, "转移", &M::MoveToDeptClick, nullptr, true},
        {"TBFamily", 31, "家庭", &M::FamilyClick, nullptr, false},
        {"TBAward", 26, "奖惩", &M::AwardClick, nullptr, false},
        {"TBCultivate", 44, "培训", &M::CultivateClick, nullptr, false},
        {"TBMoveto", 40, "调动", &M::MoveToDeptClick, nullptr, false},
        {"TBWorkstoy", 28, "工作", &M::WorkStoyClick, nullptr, true},
        {"TBFind", 35, "查找", &M::TBFindClick, nullptr, false},
        {"ToolButton17", 17, "输出", nullptr, PopupMenu_OutPut, false},
        {"ToolButton19", 3, "统计", &M::CombinationQueryClick, PopupMenu_Stat, false},
        {"ToolButton20", 4, "图表", &M::ToolButton20Click, PopupMenu2, true},
        {"ToolButton23", 43, "备份", &M::N15Click, nullptr, false},
        {"ToolButton24", 22, "还原", &M::N16Click, nullptr, false},
        {"ToolButton22", 50, "帮助", &M::HelpClick, nullptr, true},
        {"ToolButton26", 37, "退出", &M::N4Click, nullptr, false},
    };
    for (const Button& b : buttons) {
        // The buttons are widgets, not actions in m_actions, so action() cannot find them.
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setIcon(IconList::icon(b.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        // The click goes straight to the member function; no makeAction wrapper sits between the
        // button and the handler.
        if (b.handler)
            connect(button, &QToolButton::clicked, this, b.handler);
        // With both a handler and a menu, MenuButtonPopup runs the handler on the face and opens
        // the menu from the arrow. For example, 统计 runs CombinationQueryClick, and its arrow shows
        // PopupMenu_Stat. With a menu only, InstantPopup opens it on any press, as for 输出.
        if (b.menu) {
            button->setMenu(b.menu);
            button->setPopupMode(b.handler ? QToolButton::MenuButtonPopup
                                           : QToolButton::InstantPopup);
        }
        // Added in table order; a separator follows when separatorAfter is set, for example after
        // 设置 and after 转移.
        ToolBar1->addWidget(button);
        if (b.separatorAfter)
            ToolBar1->addSeparator();
    }
}
