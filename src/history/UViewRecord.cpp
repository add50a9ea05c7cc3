/*
 * Shows every record of one history kind in a grid and lets the user reset column widths, export,
 * delete the current record or empty the whole table. The constructor picks the kind by comparing
 * the window title with kViewed and builds the list model only on a match; otherwise
 * ADOQViewRecord stays null, and each handler checks for that. Each show started by the program
 * reloads the list through FormShow, which also sets the table that emptying uses. Deletes go
 * through HistoryStore, after which the list is read again.
 */
#include "history/UViewRecord.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "history/HistoryGrid.h"
#include "output/GridExport.h"
#include "store/DbError.h"
#include "store/HistoryStore.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One viewable kind: the window title that selects it, the accessor of its table, and the message
// shown when its list fails to open.
struct ViewedKind {
    const char* title;
    const store::Table& (*table)();
    const char* failed;
};

// In the order the load step compares the title with them. The columns and
// their titles are the tables' listed ones.
const ViewedKind kViewed[] = {
    {"家庭成员", &store::tables::family, "打开家庭成员表失败，请检查数据库是否存在"},
    {"培训记录", &store::tables::cultivate, "打开培训记录表失败，请检查数据库是否存在"},
    {"奖惩记录", &store::tables::awardAndPenalize, "打开奖惩记录表失败，请检查数据库是否存在"},
    {"请假记录", &store::tables::leave, "打开请假表失败，请检查数据库是否存在"},
    {"调动记录", &store::tables::moveTo, "打开调动表失败，请检查数据库是否存在"},
    {"工作单位", &store::tables::workStoy, "打开工作单位表失败，请检查数据库是否存在"},
};

// Shown by both the single delete and the delete-all when the list is closed or has no rows.
const QString NoRecords = QStringLiteral("当前没有记录");
const QString DeleteFailed = QStringLiteral("删除失败");

// Beeps first, then shows text as a message over parent.
void beepAndSay(const QString& text, QWidget* parent) {
    Prompts::current().beep();
    Prompts::current().message(text, parent);
}

} // namespace

TForm_ViewRecord::TForm_ViewRecord(store::Database& db, const QString& title, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_ViewRecord"));
    setWindowTitle(title);
    windowparts::fillBackground(this, windowparts::Face);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    DBGridViewRecord = new QTableView(this);
    DBGridViewRecord->setObjectName(QStringLiteral("DBGridViewRecord"));
    // A title that matches no entry leaves ADOQViewRecord, m_kindTable and m_failedMessage unset,
    // so the grid gets no model and the handlers return early or refuse.
    for (const ViewedKind& k : kViewed)
        if (title == QString::fromUtf8(k.title)) {
            m_kindTable = &k.table();
            m_failedMessage = QString::fromUtf8(k.failed);
            ADOQViewRecord = new store::RecordListModel(db, *m_kindTable, {}, this);
            ADOQViewRecord->setObjectName(QStringLiteral("ADOQViewRecord"));
            // Every column at the default width; the list shows the table's own.
            history::setupGrid(DBGridViewRecord, ADOQViewRecord, {});
            break;
        }
    // Ctrl+Delete runs the same delete as the button, but asks the grid's English question and
    // shows no message when there is nothing to delete.
    history::onCtrlDelete(DBGridViewRecord, [this] { deleteSelected(true); });

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so a focused button does not become the dialog's default and take
        // Enter.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", "调整列宽");
    SBOutput = button("SBOutput", "导出数据");
    SBAllDelete = button("SBAllDelete", "全部删除");
    SBDelete = button("SBDelete", "删除");
    SBClose = button("SBClose", "关闭");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SBOutput, SBAllDelete, SBDelete, SBClose})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridViewRecord, 1);
    layout->addLayout(buttons);
    // The width is the sum of the column widths plus 60, clamped to 560..1100. For example,
    // columns totalling 600 give 660. With no model the loop never runs, so 60 clamps to 560.
    int width = 60;
    for (int c = 0; ADOQViewRecord && c < ADOQViewRecord->columnCount(); ++c)
        width += DBGridViewRecord->columnWidth(c);
    resize(qBound(560, width, 1100), 520);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm_ViewRecord::SpeedButton1Click);
    connect(SBOutput, &QPushButton::clicked, this, &TForm_ViewRecord::SBOutputClick);
    connect(SBAllDelete, &QPushButton::clicked, this, &TForm_ViewRecord::SBAllDeleteClick);
    connect(SBDelete, &QPushButton::clicked, this, &TForm_ViewRecord::SBDeleteClick);
    connect(SBClose, &QPushButton::clicked, this, &TForm_ViewRecord::SBCloseClick);
}

void TForm_ViewRecord::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show started by the program reloads the list; a spontaneous one sent by the window
    // system, such as a restore, keeps the rows and the current row.
    if (!event->spontaneous())
        FormShow();
}

void TForm_ViewRecord::FormShow() {
    // Null while loading; afterwards it is set to the kind's table whether or not the load
    // succeeded.
    m_deleteTable = nullptr;
    if (!ADOQViewRecord)
        return;
    // Closing before opening makes a second show read the table afresh instead of keeping the
    // earlier rows.
    ADOQViewRecord->close();
    try {
        ADOQViewRecord->open(store::RecordQuery::all());
        history::selectRow(DBGridViewRecord, 0);
    } catch (const store::DbError&) {
        beepAndSay(m_failedMessage, this);
    }
    m_deleteTable = m_kindTable;
}

bool TForm_ViewRecord::hasRows() const {
    return ADOQViewRecord && ADOQViewRecord->isOpen() && ADOQViewRecord->rowCount() > 0;
}

void TForm_ViewRecord::SpeedButton1Click() {
    if (!ADOQViewRecord)
        return;
    // Resets the widths to 65 pixels for the first column and 100 for every other column.
    for (int c = 0; c < ADOQViewRecord->columnCount(); ++c)
        DBGridViewRecord->setColumnWidth(c, c == 0 ? 65 : 100);
}

void TForm_ViewRecord::SBOutputClick() {
    if (!ADOQViewRecord) {
        beepAndSay(QStringLiteral("当前没有任何记录！"), this);
        return;
    }
    output::exportGrid(this, DBGridViewRecord);
}

// askedByGrid separates Ctrl+Delete from the button. It picks the question's wording, suppresses
// the no-records message, and reports a store failure through reportCurrentException instead of
// the short failure message.
void TForm_ViewRecord::deleteSelected(bool askedByGrid) {
    if (!hasRows()) {
        if (!askedByGrid)
            beepAndSay(NoRecords, this);
        return;
    }
    const QString question =
        askedByGrid ? QStringLiteral("Delete record?") : QStringLiteral("您确定要删除此记录吗？");
    if (!Prompts::current().confirm(question, this))
        return;
    // Read after the confirmation. It gives both the key of the record to delete and the row to
    // select after the reread.
    const int row = history::currentRow(DBGridViewRecord);
    try {
        store::HistoryStore(m_db, *m_kindTable).remove(ADOQViewRecord->rowKey(row));
    } catch (const store::DbError&) {
        if (askedByGrid) {
            reportCurrentException(this);
        } else {
            beepAndSay(DeleteFailed, this);
        }
        return;
    }
    // In its own try, so a failure while rereading is reported as such and not taken for a failed
    // delete; by then the record is already gone.
    try {
        ADOQViewRecord->reopen();
        history::selectRow(DBGridViewRecord, row);
    } catch (...) {
        reportCurrentException(this);
    }
}

void TForm_ViewRecord::SBDeleteClick() {
    deleteSelected(false);
}

void TForm_ViewRecord::SBAllDeleteClick() {
    if (!hasRows()) {
        beepAndSay(NoRecords, this);
        return;
    }
    if (!Prompts::current().confirm(QStringLiteral("您确定要删除全部记录吗？"), this))
        return;
    // The list stays closed, and so empty, until the viewer is opened again.
    ADOQViewRecord->close();
    // hasRows passed, so FormShow has opened the list and m_deleteTable holds the kind's table.
    try {
        store::HistoryStore(m_db, *m_deleteTable).removeAll();
    } catch (const store::DbError&) {
        // The list stays closed even on failure, so the grid shows nothing until the next show.
        beepAndSay(DeleteFailed, this);
    }
}

void TForm_ViewRecord::SBCloseClick() {
    close();
}
