/*
 * Shows the day's due birthdays and contract ends in a two-page window after login. ReminderModel
 * holds one page's reminders as a read-only table, and grid() builds a view on it. showFor reads
 * the reminder days from the settings and skips users already reminded today. It looks up what
 * falls due, shows the window and records it as shown. FirstPaintWatch delays showFor until the
 * main window's first paint has happened, then deletes itself. A double-click on a row opens that
 * employee's details modally through openEmployee.
 */
#include "queries/UReminder.h"

#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/WindowParts.h"
#include "employees/UViewEmployee.h"
#include "store/SystemSettings.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One page's list of reminders.
class ReminderModel : public QAbstractTableModel {
public:
    // The rows are taken by value and moved in, so the model keeps its own list after the caller's
    // copy is gone.
    ReminderModel(QList<queries::Reminder> rows, QObject* parent)
        : QAbstractTableModel(parent), m_rows(std::move(rows)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat table: any valid parent has no children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        // Six columns from kTitles, which is also the range covered by the switch in data().
        return parent.isValid() ? 0 : int(std::size(kTitles));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(kTitles[section]);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const queries::Reminder& r = m_rows[index.row()];
        // Only the days-left column is right-aligned.
        if (role == Qt::TextAlignmentRole && index.column() == 5)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return r.employeeId;
        case 1:
            return r.name;
        case 2:
            return r.department;
        case 3:
            return r.what;
        case 4:
            return r.dateText;
        case 5:
            // A negative count shows blank. 0 shows "今天" and e.g. 3 shows "3 天".
            if (r.daysLeft < 0)
                return QString();
            return r.daysLeft == 0 ? QStringLiteral("今天")
                                   : QStringLiteral("%1 天").arg(r.daysLeft);
        }
        return {};
    }
    // value() yields a default reminder for a row out of range, so the id is empty, which
    // openEmployee ignores.
    QString employeeId(int row) const { return m_rows.value(row).employeeId; }

    static constexpr const char* kTitles[] = {"编号", "姓名", "部门", "事项", "日期", "剩余天数"};

private:
    QList<queries::Reminder> m_rows;
};

QTableView* grid(const char* name, const QList<queries::Reminder>& rows, QWidget* parent) {
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    // The model is parented to the grid, so it is deleted with it.
    g->setModel(new ReminderModel(rows, g));
    windowparts::readOnlyRowGrid(g);
    g->horizontalHeader()->setStretchLastSection(true);
    // The widths follow the kTitles order; the last column also stretches to the grid's edge.
    const int widths[] = {70, 70, 160, 80, 80, 60};
    for (int c = 0; c < int(std::size(widths)); ++c)
        g->setColumnWidth(c, widths[c]);
    return g;
}

// Waits for the first paint of the main window, then lets that paint reach the
// screen before the reminders are looked for.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(store::Database& db, QString user, QWidget* mainWindow)
        : QObject(mainWindow), m_db(db), m_user(std::move(user)), m_main(mainWindow) {
        mainWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // m_fired keeps any paint delivered after this one from scheduling a second showFor.
        if (watched == m_main && event->type() == QEvent::Paint && !m_fired) {
            m_fired = true;
            m_main->removeEventFilter(this);
            // The zero-delay timer lets the current paint finish before the database is read.
            // Because the timer is tied to this object, it is dropped if the watch is deleted
            // first.
            QTimer::singleShot(0, this, [this] {
                TForm_Reminder::showFor(m_db, m_user, m_main);
                deleteLater();
            });
        }
        // Always false, so the main window's paint goes ahead unchanged.
        return false;
    }

private:
    store::Database& m_db;
    QString m_user;
    QWidget* m_main;
    bool m_fired = false;
};

} // namespace

TForm_Reminder::TForm_Reminder(store::Database& db, const queries::Reminders& reminders, int days,
                               QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_Reminder"));
    setWindowTitle(QStringLiteral("到期提醒"));
    resize(600, 360);

    const QDate today = Clock::today();
    // The label shows the days capped at queries::kMaxReminderDays, while showFor passes the
    // settings value uncapped.
    Label1 = new QLabel(QStringLiteral("今天（%1）起 %2 天内生日或合同到期的在职职工：")
                            .arg(today.toString(QStringLiteral("yyyy-MM-dd")))
                            .arg(std::min(days, queries::kMaxReminderDays)),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGrid_Birthday = grid("DBGrid_Birthday", reminders.birthdays, PageControl1);
    DBGrid_Bargain = grid("DBGrid_Bargain", reminders.contracts, PageControl1);
    PageControl1->addTab(DBGrid_Birthday,
                         QStringLiteral("生日（%1）").arg(reminders.birthdays.size()));
    PageControl1->addTab(DBGrid_Bargain,
                         QStringLiteral("合同到期（%1）").arg(reminders.contracts.size()));
    // Open on the page that has something to say.
    PageControl1->setCurrentIndex(reminders.birthdays.isEmpty() ? 1 : 0);

    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::close);

    // Each grid reads the id from its own model, so both pages share one handler.
    for (QTableView* g : {DBGrid_Birthday, DBGrid_Bargain})
        connect(g, &QTableView::doubleClicked, this, [this, g](const QModelIndex& index) {
            openEmployee(static_cast<ReminderModel*>(g->model())->employeeId(index.row()));
        });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnClose);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(Label1);
    outer->addWidget(PageControl1, 1);
    outer->addLayout(buttons);
}

void TForm_Reminder::openEmployee(const QString& employeeId) {
    if (employeeId.isEmpty())
        return;
    try {
        // The details window lives on the stack for the length of the modal run. Failures are
        // reported and the reminder window stays open.
        TForm_ViewEmployee view(m_db, employeeId, this);
        modal::run(view);
    } catch (...) {
        reportCurrentException(this);
    }
}

// Settings come first, then today's log, then the lookup. A reminder setting of 0 or less turns
// the window off before anything else is read.
TForm_Reminder* TForm_Reminder::showFor(store::Database& db, const QString& user, QWidget* parent) {
    try {
        const int days = store::SystemSettings::load(db).reminderDays;
        const QDate today = Clock::today();
        if (days <= 0 || queries::reminderLog::shownOn(db, user, today))
            return nullptr;
        const queries::Reminders reminders = queries::dueReminders(db, today, days);
        if (reminders.isEmpty())
            return nullptr;
        auto* window = new TForm_Reminder(db, reminders, days, parent);
        // Deleted on close, so no caller has to keep or free the returned pointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Over the middle of the main window, also where no window manager places it.
        if (parent)
            window->move(parent->geometry().center() - window->rect().center());
        window->show();
        // Logged only after the window is shown. An exception earlier in this block leaves today
        // unmarked, so the reminders are looked for again on the next call.
        queries::reminderLog::markShown(db, user, today);
        return window;
    } catch (...) {
        reportCurrentException(parent);
        return nullptr;
    }
}

void TForm_Reminder::showAfterFirstPaint(store::Database& db, const QString& user,
                                         QWidget* mainWindow) {
    // Not leaked: the main window owns it as parent, and it deletes itself after firing.
    new FirstPaintWatch(db, user, mainWindow);
}
