/*
 * Shows read-only statistics of the database: the counts of first- and second-level departments
 * and of employees in three labels, and a table of head counts per first-level department. The
 * constructor fills the table and the first show fills the labels, both through
 * store::RecordStatistics on the shared database. Failures are reported without closing the
 * window.
 */
#include "queries/UDataRecord.h"

#include "common/ErrorReport.h"
#include "common/ProgramFolder.h"
#include "common/Prompts.h"
#include "queries/ConditionLines.h"
#include "store/DbError.h"
#include "store/RecordStatistics.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each caption is the label's first text and then the prefix of its filled-in text.
const QString kFirstDeptText = QStringLiteral("一级部门：");
const QString kSecondDeptText = QStringLiteral("二级部门：");
const QString kEmployeesText = QStringLiteral("职工总人数：");

// A sunken panel label used as a read-only status field.
QLabel* staticText(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumHeight(26);
    l->setIndent(6);
    return l;
}

} // namespace

TForm_DataRecord::TForm_DataRecord(store::Database& db, QWidget* parent)
    : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_DataRecord"));
    setWindowTitle(QStringLiteral("数据库记录统计"));
    resize(560, 460);

    FirstDeptNumber = staticText(this, "FirstDeptNumber", kFirstDeptText);
    SecondDeptNumber = staticText(this, "SecondDeptNumber", kSecondDeptText);
    AllRecord = staticText(this, "AllRecord", kEmployeesText);

    // Three columns: department, head count and file path; loadHeadCounts appends the rows.
    HeadCounts = new QStandardItemModel(0, 3, this);
    HeadCounts->setHorizontalHeaderLabels(
        {QStringLiteral("部门"), QStringLiteral("部门人数"), QStringLiteral("数据库文件路径")});
    HeadCounts->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    HeadCounts->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    HeadCounts->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(HeadCounts);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only; SelectRows with SingleSelection highlights one whole row at a time.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setShowGrid(false);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->verticalHeader()->setDefaultSectionSize(22);
    DBGridEh1->horizontalHeader()->setHighlightSections(false);
    DBGridEh1->setColumnWidth(0, 130);
    DBGridEh1->setColumnWidth(1, 80);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FirstDeptNumber);
    layout->addWidget(SecondDeptNumber);
    layout->addWidget(AllRecord);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("数据库"), this));
    layout->addWidget(DBGridEh1, 1);

    // The head-count table is read when the window is made.
    try {
        // A failure is reported and the window is still built.
        loadHeadCounts();
    } catch (...) {
        reportCurrentException(this);
    }
}

void TForm_DataRecord::loadHeadCounts() {
    // The path column: the database file's path, cut after 50 bytes.
    const QString path =
        queries::cutToBytes(QDir::toNativeSeparators(ProgramFolder::databasePath()), 50);
    for (const store::HeadCount& h : store::RecordStatistics(m_db).headCounts()) {
        // Right-aligned so the digits line up.
        auto* count = new QStandardItem(QString::number(h.employees));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        HeadCounts->appendRow({new QStandardItem(h.firstDept), count, new QStandardItem(path)});
    }
}

void TForm_DataRecord::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The counts are read only on the first show.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_DataRecord::FormShow() {
    const store::RecordStatistics stats(m_db);
    // Each department count runs in its own try, so a DbError on the first still lets the second
    // run, and a failed label keeps its bare caption. For example, 5 departments gives "一级部门： 5",
    // with a space that the employees label does not add.
    const auto deptCount = [this](QLabel* label, const QString& text, auto count) {
        try {
            label->setText(text + QLatin1Char(' ') + QString::number(count()));
        } catch (const store::DbError&) {
            Prompts::current().beep();
            Prompts::current().message(QStringLiteral("打开部门表失败"), this);
        }
    };
    deptCount(FirstDeptNumber, kFirstDeptText, [&] { return stats.firstLevelDepts(); });
    deptCount(SecondDeptNumber, kSecondDeptText, [&] { return stats.secondLevelDepts(); });
    try {
        // Any exception here goes to reportCurrentException, while the department counts catch
        // only DbError.
        AllRecord->setText(kEmployeesText + QString::number(stats.employees()));
    } catch (...) {
        reportCurrentException(this);
    }
}
