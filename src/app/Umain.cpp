/*
 * The main window: the constructor builds the widgets and connects their signals, but no database
 * exists until Create() runs. Create() connects (making the program's own database file on a first
 * start), has a first admin password chosen when needed, and repeats the login until it succeeds,
 * is cancelled or the connection changes. Only then are the employee list model and its column
 * widths set up. On the first show, FormShowRefresh loads the department tree and the whole list
 * and fills the status panels. The destructor takes the watchers and the model down before the
 * connection goes.
 */
#include "app/Umain.h"

#include "app/FirstStart.h"
#include "app/IconList.h"
#include "app/StatusLine.h"
#include "app/UmainShared.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "maintenance/ProgramIcon.h"
#include "maintenance/SkinEngine.h"
#include "settings/UConnectionSet.h"
#include "store/ChangeLog.h"
#include "store/ChangeWatch.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/DeptStore.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeListModel.h"
#include "store/Presence.h"
#include "store/SystemSettings.h"
#include "users/UFirstPassword.h"
#include "users/UUserLogin.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the widgets and connects their signals only; the list model and database come later, from
// Create().
TForm_Main::TForm_Main(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TForm_Main"));
    setWindowTitle(QStringLiteral("人事档案管理软件"));
    setWindowIcon(maintenance::programIcon());
    resize(800, 566);
    windowparts::fillBackground(this, Qt::white);
    SkinData1 = new SkinEngine(this);
    SkinData1->setObjectName(QStringLiteral("SkinData1"));
    buildLayout();
    buildMenus();
    buildToolBar();
    connect(dept_Tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { dept_TreeClick(item); });
    connect(DBGridEhEmployee, &QTableView::clicked, this, [this] { DBGridEhEmployeeCellClick(); });
    connect(DBGridEhEmployee, &QTableView::doubleClicked, this,
            [this] { DBGridEhEmployeeDblClick(); });
    connect(BBSeach, &QPushButton::clicked, this, &TForm_Main::BBSeachClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_Main::BBSeachClick);
}

// Order matters: the watch and presence objects, then the view's model, all go while the
// connection still exists.
TForm_Main::~TForm_Main() {
    delete m_watch;
    m_presence.reset();
    // The list reads through the connection: drop it first.
    if (DBGridEhEmployee)
        DBGridEhEmployee->setModel(nullptr);
    // Deleted here rather than left to the parent's child cleanup, which runs only after the
    // window's own members, the connection among them, are destroyed.
    delete ADOQDBGrid;
    ADOQDBGrid = nullptr;
}

// Left column: department tree above the search box, both 217 px wide; right column: the
// stretching grid above the count line; the status line runs across the bottom.
void TForm_Main::buildLayout() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(ToolBar1);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    outer->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    dept_Tree = new QTreeWidget(central);
    dept_Tree->setObjectName(QStringLiteral("dept_Tree"));
    dept_Tree->setFixedWidth(217);
    dept_Tree->setHeaderHidden(true);
    dept_Tree->setIndentation(20);
    dept_Tree->setToolTip(QStringLiteral("公司部门列表"));
    left->addWidget(dept_Tree, 1);

    GroupBox1 = new QGroupBox(central);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedSize(217, 126);
    auto* search = new QVBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("查询方式："), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert: typed text is shown but never added to the list of search modes.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("先选择查询的方式，再输入你要查询的字"));
    BBSeach = new QPushButton(QStringLiteral("查找"), GroupBox1);
    BBSeach->setObjectName(QStringLiteral("BBSeach"));
    search->addWidget(Label1);
    search->addWidget(ComboBox1);
    auto* row = new QHBoxLayout;
    row->addWidget(Edit1, 1);
    row->addWidget(BBSeach);
    search->addLayout(row);
    left->addWidget(GroupBox1);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    // The grid is read-only with single whole-row selection; a right-click emits
    // customContextMenuRequested instead of showing a default menu.
    DBGridEhEmployee = new QTableView(central);
    DBGridEhEmployee->setObjectName(QStringLiteral("DBGridEhEmployee"));
    DBGridEhEmployee->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhEmployee->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEhEmployee->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhEmployee->verticalHeader()->setDefaultSectionSize(18);
    DBGridEhEmployee->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridEhEmployee->verticalHeader()->setMinimumSectionSize(18);
    DBGridEhEmployee->verticalHeader()->hide();
    DBGridEhEmployee->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    DBGridEhEmployee->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGridEhEmployee->horizontalHeader()->setHighlightSections(false);
    DBGridEhEmployee->setAlternatingRowColors(true);
    DBGridEhEmployee->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(DBGridEhEmployee, 1);

    Label2 = new QLabel(central);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFixedWidth(380);
    right->addWidget(Label2);
    body->addLayout(right, 1);

    StatusBar1 = new StatusLine(central);
    outer->addWidget(StatusBar1);
    setCentralWidget(central);
}

namespace {

// The main grid's column widths in pixels: 75 but for the longer texts.
const windowparts::ColumnWidths& mainGridWidths() {
    static const windowparts::ColumnWidths widths{
        {"employee_idcard", 130},   {"employee_startworkdate", 85}, {"employee_joindate", 85},
        {"employee_banktype", 120}, {"employee_banknumber", 120},   {"employee_endowment", 120},
        {"employee_medicare", 120}, {"employee_bargainstart", 85},  {"employee_bargainstop", 85},
        {"employee_school", 120},   {"employee_city", 120},         {"employee_nowaddress", 120},
        {"employee_memo", 150}};
    return widths;
}

} // namespace

// Returns false whenever the user gives up (connection, first password or login); main then ends
// the program.
bool TForm_Main::Create() {
    AppPath = ProgramFolder::path() + QLatin1Char('/');
    CurFirstDept.clear();
    CurSecondDept.clear();

    // The login may change the connection settings: then the program connects anew
    // and the login starts over on the other database.
    for (;;) {
        // False means the user declined to fix a failing connection.
        if (!connectDatabase())
            return false;
        // A new database has an admin without a password: have it chosen first.
        if (TForm_FirstPassword::needed(*m_db)) {
            TForm_FirstPassword first(*m_db, this);
            if (modal::run(first) != QDialog::Accepted)
                return false;
        }
        TForm_UserLogin login(*m_db, this, store::describeConnection(m_connection));
        const int result = modal::run(login);
        // A changed connection sends the loop back to connectDatabase, which drops the current
        // connection before making the new one.
        if (result == TForm_UserLogin::ConnectionChanged)
            continue;
        if (result != QDialog::Accepted || !login.LoginOK)
            return false;
        CurrentUser = login.LoginUser;
        // Every change from here on is logged under this name.
        store::changelog::setUser(CurrentUser);
        break;
    }
    joinOthers();

    // Made only after login, so the model always has an open connection.
    ADOQDBGrid = new store::EmployeeListModel(*m_db, this);
    ADOQDBGrid->setObjectName(QStringLiteral("ADOQDBGrid"));
    DBGridEhEmployee->setModel(ADOQDBGrid);
    const auto& columns = ADOQDBGrid->shownColumns();
    // Widths go by column name, so a reordered or shortened column list still gets the right width
    // per column.
    for (int i = 0; i < int(columns.size()); ++i)
        DBGridEhEmployee->setColumnWidth(i, mainGridWidths().of(columns[i].name));

    // A backup or restore killed midway left its half-written file behind.
    if (!m_connection.isServer())
        for (const QString& target : {m_connection.file, ProgramFolder::backupPath()})
            store::removeLeftoverCopies(target);

    // ElapsedMs, shown later in panel 5, counts from here, so time spent in the login dialogs is
    // left out.
    StartClock();
    // Each action in m_recordCommands is paired with a flag; only those flagged stay enabled until
    // a record is chosen.
    DisableRecordCommands();

    // A failure to read the title is reported, but the window still opens with its default title.
    try {
        setWindowTitle(store::SystemSettings::load(*m_db).systemName);
    } catch (...) {
        reportCurrentException(this);
    }

    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("按职工编号 查询"), QStringLiteral("按姓名模糊查询")});
    // The shown text is not one of the two entries; with NoInsert it stays display text only.
    ComboBox1->setEditText(QStringLiteral("按工号查询"));
    return true;
}

// Loops until a connection opens or the user gives up; each failure offers the connection settings
// dialog, and after it is accepted the settings are loaded again.
bool TForm_Main::connectDatabase() {
    // The connection of an earlier round goes first: never two at once, never an old
    // one left behind when the new one fails.
    delete m_watch;
    m_watch = nullptr;
    m_presence.reset();
    m_db.reset();
    for (;;) {
        try {
            // Reset first, so that a throwing load leaves default settings rather than those of an
            // earlier round.
            m_connection = store::ConnectionSettings{};
            m_connection = store::loadConnectionSettings();
            // QFileInfo equality lets two differently written paths to the program's own file
            // match, so the first-start file is made only there.
            if (!m_connection.isServer() &&
                QFileInfo(m_connection.file) == QFileInfo(ProgramFolder::databasePath()))
                createDatabaseOnFirstStart();
            m_db = store::Database::open(m_connection);
            return true;
        } catch (const store::DbError& e) {
            Prompts::current().beep();
            // The program's own file, as ever: nothing to choose.
            if (!QFileInfo::exists(store::connectionFilePath())) {
                Prompts::current().message(QStringLiteral("数据库连接失败，程序即将关闭"));
                return false;
            }
            // One message, with the database's own explanation (the server's host and
            // port); nothing is half open meanwhile.
            if (!Prompts::current().confirm(
                    QStringLiteral("%1\n\n要修改连接设置吗？（选“否”程序将关闭）").arg(e.text())))
                return false;
            TForm_ConnectionSet window(nullptr, this);
            if (modal::run(window) != QDialog::Accepted)
                return false;
        }
    }
}

// Refreshes once, on the first show after a connection exists; a show while m_db is empty does
// nothing.
void TForm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown && m_db) {
        m_shown = true;
        FormShowRefresh();
    }
}

// Each load is caught on its own, so a broken department table still lets the employee list load,
// and the reverse.
void TForm_Main::FormShowRefresh() {
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        BuildDeptTree();
    } catch (...) {
        reportCurrentException(this);
    }
    try {
        ADOQDBGrid->open(store::RecordQuery::all());
    } catch (...) {
        reportCurrentException(this);
    }
    // Runs even if opening the list failed, showing whatever row count the model then has.
    setCountLine(umain::WholeListCount.arg(ADOQDBGrid->rowCount()));
    StatusBar1->setPanelText(0, QStringLiteral("青禾人事档案管理"));
    StatusBar1->setPanelText(2, QStringLiteral("当前用户：") + CurrentUser);
    StatusBar1->setPanelText(4, QStringLiteral("当前公司： ") + CompanyName);
    StatusBar1->setPanelText(5, QStringLiteral("载入程序耗时： %1 毫秒").arg(ElapsedMs()));
}

// Records the row count the text was written for, or -1 while no model exists.
void TForm_Main::setCountLine(const QString& text) {
    Label2->setText(text);
    m_countShown = ADOQDBGrid ? ADOQDBGrid->rowCount() : -1;
}

// The clock is started only once; later calls just move the start mark.
void TForm_Main::StartClock() {
    if (!m_clock.isValid())
        m_clock.start();
    m_clockStart = m_clock.elapsed();
}

// Time since the last StartClock: a mark at 1200 ms and a call at 1950 ms give 750.
qint64 TForm_Main::ElapsedMs() {
    if (!m_clock.isValid())
        m_clock.start();
    return m_clock.elapsed() - m_clockStart;
}

// Rebuilds the tree from scratch: a company root, each first-level department below it, and each
// second-level one below its parent. It also sets CompanyName, which panel 4 shows, so it must run
// before that text is written.
void TForm_Main::BuildDeptTree() {
    dept_Tree->clear();
    CompanyName = store::SystemSettings::load(*m_db).corpName;
    auto* root = new QTreeWidgetItem(dept_Tree, {CompanyName});
    root->setIcon(0, IconList::icon(59));

    const QVector<store::Dept> depts = store::DeptStore(*m_db).all();
    for (const store::Dept& first : depts) {
        // A second-level row whose upId matches no first-level id is never shown.
        if (!first.firstLevel)
            continue;
        auto* node = new QTreeWidgetItem(root, {first.name});
        // The id and level stored in item roles are what a click on the node reads back.
        node->setData(0, umain::DeptIdRole, first.id);
        node->setData(0, umain::DeptLevelRole, 0);
        node->setIcon(0, IconList::icon(48));
        for (const store::Dept& second : depts) {
            // A second-level row hangs below its first-level parent only.
            if (second.firstLevel || second.upId != first.id)
                continue;
            auto* child = new QTreeWidgetItem(node, {second.name});
            child->setData(0, umain::DeptIdRole, second.id);
            child->setData(0, umain::DeptLevelRole, 1);
            child->setIcon(0, IconList::icon(51));
        }
    }
    root->setExpanded(true);
}

// Actions flagged always-enabled stay on; every other record command is switched off.
void TForm_Main::DisableRecordCommands() {
    for (const auto& [action, alwaysEnabled] : m_recordCommands)
        action->setEnabled(alwaysEnabled);
}

// Switches every record command on, whatever its flag.
void TForm_Main::EnableRecordCommands() {
    for (const auto& [action, alwaysEnabled] : m_recordCommands)
        action->setEnabled(true);
}
