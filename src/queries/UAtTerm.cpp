/*
 * Shows a dialog with two tab pages, one for birthdays falling due and one for contracts in force
 * within a date span. Both grids share one record list model, and each hides the columns the other
 * page needs. Each date picker sits under a read-only box that shows its date in the current
 * page's format. Only the picker's arrow stays visible, so the calendar can still be opened. The
 * query runs once on the first show, then on 确 定, and on a page switch after that first show.
 * Export takes the grid of the current page.
 */
#include "queries/UAtTerm.h"

#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "output/GridExport.h"
#include "queries/DueLists.h"
#include "store/DbError.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

struct Shown {
    const char* name;
    const char* title;
    int width;
};

// The list's columns: the first six are the birthday page's, the contract page
// shows the first five and the last two.
const Shown kShown[] = {
    {"employee_id", "编号", 80},
    {"employee_name", "姓名", 80},
    {"employee_firstdept", "一级部门", 80},
    {"employee_seconddept", "二级部门", 80},
    {"employee_duty", "职务", 80},
    {"employee_birthday", "生日", 80},
    {"employee_bargainstart", "合同开始日期", 85},
    {"employee_bargainstop", "合同结束日期", 85},
};

// The model's columns follow kShown's order, so a column index here equals its row in kShown. The
// hidden lists and kBirthdayColumn rely on that.
QList<store::Column> atTermColumns() {
    const store::Table& e = store::tables::employee();
    QList<store::Column> columns;
    for (const Shown& s : kShown) {
        store::Column c = e.column(QString::fromLatin1(s.name));
        c.title = QString::fromUtf8(s.title);
        columns << c;
    }
    return columns;
}

windowparts::ColumnWidths atTermWidths() {
    windowparts::ColumnWidths widths;
    for (const Shown& s : kShown)
        widths.set(QString::fromLatin1(s.name), s.width);
    return widths;
}

constexpr int kBirthdayColumn = 5;

QTableView* grid(QWidget* page, const char* name, store::RecordListModel* model,
                 const QList<int>& hidden) {
    auto* g = new QTableView(page);
    g->setObjectName(QString::fromLatin1(name));
    g->setModel(model);
    // Widths are looked up by column name, not by index. A column missing from kShown gets
    // whatever widths.of returns for an unknown name.
    windowparts::readOnlyRowGrid(g);
    const QList<store::Column>& columns = model->shownColumns();
    const windowparts::ColumnWidths widths = atTermWidths();
    for (int c = 0; c < columns.size(); ++c) {
        g->setColumnWidth(c, widths.of(columns[c].name));
        // Both grids read the same model, so each page differs only in which indices it hides.
        g->setColumnHidden(c, hidden.contains(c));
    }
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(g);
    return g;
}

} // namespace

TForm_AtTerm::TForm_AtTerm(store::Database& db, Page page, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_AtTerm"));
    setWindowTitle(QStringLiteral("职工生日、合同到期提醒"));
    resize(700, 440);

    ADOQAtTerm = new store::RecordListModel(db, store::tables::employee(), atTermColumns(), this);
    ADOQAtTerm->setObjectName(QStringLiteral("ADOQAtTerm"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("生日到期职工"));
    PageControl1->addTab(TabSheet2, QStringLiteral("合同到期职工"));
    // The birthday page hides the two contract dates (6, 7), and the contract page hides the
    // birthday (5).
    DBGrid_Birthday = grid(TabSheet1, "DBGrid_Birthday", ADOQAtTerm, {6, 7});
    DBGrid_bargain = grid(TabSheet2, "DBGrid_bargain", ADOQAtTerm, {kBirthdayColumn});

    // Each picker lies under a box that shows its date as text; only the
    // picker's drop-down button stays uncovered.
    const auto picker = [this](const char* name, const char* boxName, const QDate& date) {
        auto* holder = new QWidget(this);
        holder->setFixedSize(170, 28);
        auto* d = new QDateEdit(date, holder);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setGeometry(0, 0, 170, 28);
        // A picker with a drop-down calendar is drawn as a combo box.
        QStyleOptionComboBox option;
        option.initFrom(d);
        option.rect = d->rect();
        option.editable = true;
        option.subControls = QStyle::SC_ComboBoxArrow;
        // The arrow's rect is taken from the same style and size as the picker, so the box can
        // stop exactly where the arrow starts.
        const QRect arrow =
            d->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, d);
        auto* box = new QLineEdit(holder);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setReadOnly(true);
        // If the style gives no arrow rect, a 150-pixel box leaves 20 pixels of the 170-pixel
        // picker uncovered.
        box->setGeometry(0, 0, arrow.isValid() ? arrow.left() : 150, 28);
        return std::make_pair(d, box);
    };
    const QDateTime now = Clock::now();
    // The span opens on the week before today.
    std::tie(StartDateTime, Edit1) = picker("StartDateTime", "Edit1", now.date().addDays(-7));
    std::tie(StopDateTime, Edit2) = picker("StopDateTime", "Edit2", now.date());

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("确 定"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setMinimumHeight(28);
    SBOutputExcel = new QToolButton(this);
    SBOutputExcel->setObjectName(QStringLiteral("SBOutputExcel"));
    SBOutputExcel->setText(QStringLiteral("导出记录"));
    SBOutputExcel->setAutoRaise(true);
    SBOutputExcel->setMinimumHeight(28);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查看"), this));
    // The holder, not the picker, goes into the bar, because the picker and its box are positioned
    // inside it by hand.
    bar->addWidget(StartDateTime->parentWidget());
    bar->addWidget(new QLabel(QStringLiteral("到"), this));
    bar->addWidget(StopDateTime->parentWidget());
    bar->addWidget(SpeedButton1);
    bar->addStretch(1);
    bar->addWidget(SBOutputExcel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl1, 1);
    outer->addLayout(bar);

    // The index is set before currentChanged is connected, so choosing the first page does not
    // start a query. The query waits for showEvent.
    PageControl1->setCurrentIndex(int(page));

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Before the first show m_shown is false, so page switches do nothing until the dialog has
        // been shown once.
        if (m_shown)
            runQuery();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_AtTerm::runQuery);
    connect(SBOutputExcel, &QToolButton::clicked, this, &TForm_AtTerm::SBOutputExcelClick);
    // A date picked rewrites its box only; the list waits for 确 定 or a page switch.
    connect(StartDateTime, &QDateEdit::dateChanged, this,
            [this] { writeDateText(StartDateTime, Edit1); });
    connect(StopDateTime, &QDateEdit::dateChanged, this,
            [this] { writeDateText(StopDateTime, Edit2); });
}

TForm_AtTerm::~TForm_AtTerm() = default;

TForm_AtTerm::Page TForm_AtTerm::page() const {
    // Index 1 is the contract tab and any other index counts as the birthday page.
    return PageControl1->currentIndex() == 1 ? Page::Bargain : Page::Birthday;
}

void TForm_AtTerm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show runs the query. Showing the dialog again keeps the list as it was.
    if (!m_shown) {
        m_shown = true;
        runQuery();
    }
}

void TForm_AtTerm::writeDateText(QDateEdit* picker, QLineEdit* box) {
    // The box format follows the current page, so a page switch leaves the boxes in the old format
    // until runQuery rewrites them.
    box->setText(page() == Page::Birthday ? queries::birthdayDateText(picker->date())
                                          : queries::contractDateText(picker->date()));
}

void TForm_AtTerm::runQuery() {
    // Both boxes are rewritten first, so their format matches the page the query is about to run
    // for.
    writeDateText(StartDateTime, Edit1);
    writeDateText(StopDateTime, Edit2);
    const QDate first = StartDateTime->date();
    const QDate last = StopDateTime->date();
    try {
        ADOQAtTerm->open(page() == Page::Birthday ? queries::birthdayQuery(first, last)
                                                  : queries::contractQuery(first, last));
    } catch (const store::DbError&) {
        // On failure the model is closed, so the grids show no rows instead of a list from another
        // span or page.
        ADOQAtTerm->close();
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开职工表失败，请检查数据库文件是否完整"),
                                   this);
    }
}

void TForm_AtTerm::SBOutputExcelClick() {
    // The grid export tells of an empty list itself (beep, "当前没有任何记录！").
    output::exportGrid(this, page() == Page::Birthday ? DBGrid_Birthday : DBGrid_bargain);
}
