/*
 * Builds the change-log window and runs its four actions against the database. The filter widgets
 * are read only when a query runs: BtnQueryClick turns them into a changelog::Filter and reopens
 * ADOQLog, the read-only model behind DBGridLog, through store::changelog::query. That happens
 * once on first show and again after each purge. Verification hands store::changelog::verify a
 * progress callback, purge confirms and then removes rows before DateFrom's date, and export
 * passes the grid to the shared exporter. Each database call catches DbError and shows its text,
 * and the window stays open.
 */
#include "users/UChangeLog.h"

#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "output/GridExport.h"
#include "store/ChangeLog.h"
#include "store/DbError.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"
#include "store/UserStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace {

// First entry of the user and action lists, and the mark for no filter. The query compares the
// user box's text with it, since that box is editable, but reads the action box by index.
const QString kAll = QStringLiteral("（全部）");

} // namespace

TForm_ChangeLog::TForm_ChangeLog(store::Database& db, const QString& employee, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_ChangeLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    windowparts::fillBackground(this, windowparts::Face);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    // The date range applies only while this box is checked. Its pickers start disabled and cover
    // one month before today to today.
    CBDate = new QCheckBox(QStringLiteral("日期从"), this);
    named(CBDate, "CBDate");
    const QDate today = Clock::today();
    auto datePicker = [&](const char* name, const QDate& date) {
        auto* d = new QDateEdit(date, this);
        named(d, name);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setEnabled(false);
        return d;
    };
    DateFrom = datePicker("DateFrom", today.addMonths(-1));
    DateTo = datePicker("DateTo", today);
    CBUser = new QComboBox(this);
    named(CBUser, "CBUser");
    // Editable so that a name missing from the list can still be typed as a filter.
    CBUser->setEditable(true);
    CBUser->addItem(kAll);
    try {
        CBUser->addItems(store::UserStore(db).names());
    } catch (const store::DbError&) {
        // The list is a convenience: any name can be typed.
    }
    CBUser->setMinimumWidth(100);
    // Prefilled from the constructor argument, so the first query, run on first show, is already
    // limited to that employee number.
    EditEmployee = new QLineEdit(employee, this);
    named(EditEmployee, "EditEmployee");
    EditEmployee->setMaximumWidth(110);
    CBAction = new QComboBox(this);
    named(CBAction, "CBAction");
    CBAction->addItem(kAll);
    // Actions follow the all-entry, so index 0 means no action filter.
    CBAction->addItems(store::changelog::actions());

    auto button = [this, &named](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        named(b, name);
        // No button becomes the default, so Enter in the employee box only runs the query through
        // returnPressed.
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
        return b;
    };
    BtnQuery = button("BtnQuery", "查询");
    BtnVerify = button("BtnVerify", "校验日志");
    BtnPurge = button("BtnPurge", "清除起始日期以前的日志");
    BtnExport = button("BtnExport", "导出记录");
    BtnClose = button("BtnClose", "关闭");
    // Only the administrator may remove rows (the store refuses anyone else too).
    BtnPurge->setEnabled(store::UserStore::isAdministrator(store::changelog::user()));

    DBGridLog = new QTableView(this);
    named(DBGridLog, "DBGridLog");
    ADOQLog = new store::RecordListModel(db, store::tables::changeLog(), {}, this);
    ADOQLog->setObjectName(QStringLiteral("ADOQLog"));
    DBGridLog->setModel(ADOQLog);
    DBGridLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridLog->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridLog->verticalHeader()->setDefaultSectionSize(22);
    DBGridLog->verticalHeader()->hide();
    // The number narrow, the time, the field and the two values with room.
    const windowparts::ColumnWidths widths{
        {{"log_id", 60}, {"log_time", 150}, {"log_field", 150}, {"log_old", 160}, {"log_new", 160}},
        90};
    // Widths are looked up by column name, not position, so the model's column order does not
    // matter. A shown column missing from the list gets 90.
    const auto& columns = ADOQLog->shownColumns();
    for (int i = 0; i < int(columns.size()); ++i)
        DBGridLog->setColumnWidth(i, widths.of(columns[i].name));
    LabelCount = new QLabel(this);
    named(LabelCount, "LabelCount");

    auto* filters = new QHBoxLayout;
    filters->addWidget(CBDate);
    filters->addWidget(DateFrom);
    filters->addWidget(new QLabel(QStringLiteral("到"), this));
    filters->addWidget(DateTo);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("用户"), this));
    filters->addWidget(CBUser);
    filters->addWidget(new QLabel(QStringLiteral("职工编号"), this));
    filters->addWidget(EditEmployee);
    filters->addWidget(new QLabel(QStringLiteral("操作"), this));
    filters->addWidget(CBAction);
    filters->addWidget(BtnQuery);
    filters->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelCount);
    buttons->addStretch();
    for (QPushButton* b : {BtnVerify, BtnPurge, BtnExport, BtnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(DBGridLog, 1);
    layout->addLayout(buttons);
    resize(1180, 620);

    // Only the enabled state follows the box. The query checks CBDate itself, so dates left in
    // disabled pickers never filter.
    connect(CBDate, &QCheckBox::toggled, this, [this](bool on) {
        DateFrom->setEnabled(on);
        DateTo->setEnabled(on);
    });
    connect(BtnQuery, &QPushButton::clicked, this, &TForm_ChangeLog::BtnQueryClick);
    connect(EditEmployee, &QLineEdit::returnPressed, this, &TForm_ChangeLog::BtnQueryClick);
    connect(BtnVerify, &QPushButton::clicked, this, &TForm_ChangeLog::BtnVerifyClick);
    connect(BtnPurge, &QPushButton::clicked, this, &TForm_ChangeLog::BtnPurgeClick);
    connect(BtnExport, &QPushButton::clicked, this, &TForm_ChangeLog::BtnExportClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// m_shown makes the first query run once per dialog, so showing the dialog again does not reread
// the log.
void TForm_ChangeLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        BtnQueryClick();
    }
}

// Unset parts of the filter restrict nothing: dates count only when CBDate is checked, the user
// unless the text is the all-entry, and the action unless index 0 is chosen. The employee text is
// passed even when it is blank.
void TForm_ChangeLog::BtnQueryClick() {
    store::changelog::Filter filter;
    if (CBDate->isChecked()) {
        filter.from = DateFrom->date();
        filter.to = DateTo->date();
    }
    const QString user = CBUser->currentText().trimmed();
    // The text is trimmed before the comparison, so typing the all-entry's text by hand also lifts
    // the user filter.
    if (user != kAll)
        filter.user = user;
    filter.employee = EditEmployee->text().trimmed();
    if (CBAction->currentIndex() > 0)
        filter.action = CBAction->currentText();
    try {
        ADOQLog->open(store::changelog::query(m_db, filter));
    } catch (const store::DbError& e) {
        Prompts::current().message(QStringLiteral("打开操作日志失败：") + e.text(), this);
        // On failure the count label and the current row keep their previous state.
        return;
    }
    LabelCount->setText(QStringLiteral("共 %1 条").arg(ADOQLog->rowCount()));
    // The first row is selected only when there is one, since index(0, 0) of an empty model is
    // invalid.
    if (ADOQLog->rowCount() > 0)
        DBGridLog->setCurrentIndex(ADOQLog->index(0, 0));
}

void TForm_ChangeLog::BtnVerifyClick() {
    store::changelog::Verification v;
    try {
        // Begun at the walk's first report, which brings the row count along (counting
        // a million rows twice would cost a noticeable moment).
        std::optional<ProgressRun> run;
        // The callback returns whatever advance returns, and that is what verify gets back on each
        // report.
        v = store::changelog::verify(m_db, [&](qint64 done, qint64 total) {
            // The progress window is created on the first report, with that report's total. If
            // verify never reports, no window appears; run ends with the try block.
            if (!run)
                run.emplace(QStringLiteral("正在校验日志"), QStringLiteral("条"), total, this);
            return run->advance(done);
        });
    } catch (const store::DbError& e) {
        Prompts::current().message(QStringLiteral("校验日志失败：") + e.text(), this);
        return;
    }
    // Stopped in the progress dialog: nothing more is said.
    if (v.outcome != store::changelog::Verification::Outcome::Stopped)
        Prompts::current().message(store::changelog::verificationText(v), this);
}

// The cut-off is DateFrom's date even while CBDate is unchecked and the pickers are disabled. The
// same day string appears in the confirmation and in the nothing-removed message.
void TForm_ChangeLog::BtnPurgeClick() {
    const QDate date = DateFrom->date();
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (!Prompts::current().confirm(
            QStringLiteral("确定要清除 %1 以前的日志吗？清除的日志不能恢复。").arg(day), this))
        return;
    qint64 removed = 0;
    try {
        removed = store::changelog::purgeBefore(m_db, date);
    } catch (const store::DbError& e) {
        Prompts::current().message(QStringLiteral("清除日志失败：") + e.text(), this);
        return;
    }
    if (removed == 0)
        Prompts::current().message(QStringLiteral("没有 %1 以前的日志").arg(day), this);
    else
        Prompts::current().message(QStringLiteral("已清除 %1 条日志").arg(removed), this);
    // The list is requeried only after a successful purge, so the grid and count drop the removed
    // rows.
    BtnQueryClick();
}

void TForm_ChangeLog::BtnExportClick() {
    // The grid view itself is passed, not the filter or the model.
    output::exportGrid(this, DBGridLog);
}
