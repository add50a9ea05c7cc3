/*
 * A dialog over a WorkAgeList model that lists every employee's length of service beside the
 * stored fields. The stored fields can be edited in place. Three two-digit boxes give a threshold
 * in years, months and days. 确定 reopens the list on employees who started before the resulting
 * cutoff. The other buttons reopen the full list or export the grid as shown. The full list is
 * opened on the first show only, and an event filter keeps the boxes to digits.
 */
#include "queries/UWorkAge.h"

#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "output/GridExport.h"
#include "queries/Seniority.h"
#include "queries/WorkAgeList.h"
#include "store/DbError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TForm_WorkAge::TForm_WorkAge(store::Database& db, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_WorkAge"));
    setWindowTitle(QStringLiteral("职工工龄统计"));
    resize(640, 480);

    // Parented to the dialog, so the model is deleted with it.
    ADOQWorkAge = new queries::WorkAgeList(db, this);
    ADOQWorkAge->setObjectName(QStringLiteral("ADOQWorkAge"));

    DBGridWorkAge = new QTableView(this);
    DBGridWorkAge->setObjectName(QStringLiteral("DBGridWorkAge"));
    DBGridWorkAge->setModel(ADOQWorkAge);
    // Cells, not rows: the stored columns are edited in place.
    DBGridWorkAge->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridWorkAge->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key starts an edit. The model's flags decide which cells accept it: columns 0 and
    // 1 never do.
    DBGridWorkAge->setEditTriggers(QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    DBGridWorkAge->verticalHeader()->setDefaultSectionSize(20);
    DBGridWorkAge->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridWorkAge->verticalHeader()->hide();
    DBGridWorkAge->horizontalHeader()->setHighlightSections(false);
    DBGridWorkAge->setColumnWidth(0, 130);
    // Column 0 is the computed length of service. Column 5, the start-work date, is wider than the
    // other stored columns.
    for (int c = 1; c < ADOQWorkAge->columnCount(); ++c)
        DBGridWorkAge->setColumnWidth(c, c == 5 ? 100 : 90);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("统计工龄大于"), this));
    const auto box = [this, bar](const char* name, const QString& unit) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // The length limit stops typing beyond two characters, and the validator below also covers
        // pasted text.
        e->setMaxLength(2);
        // Pasted text too: two digits at most.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), e));
        e->setFixedWidth(34);
        e->setAlignment(Qt::AlignRight);
        // The filter is installed on each box. eventFilter recognises the boxes by comparing
        // against Edit1 to Edit3.
        e->installEventFilter(this);
        bar->addWidget(e);
        bar->addWidget(new QLabel(unit, this));
        return e;
    };
    Edit1 = box("Edit1", QStringLiteral("年"));
    Edit2 = box("Edit2", QStringLiteral("月"));
    Edit3 = box("Edit3", QStringLiteral("日"));
    const auto flat = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setMinimumHeight(28);
        return b;
    };
    SpeedButton1 = flat("SpeedButton1", QStringLiteral("确定"));
    SpeedButton3 = flat("SpeedButton3", QStringLiteral("显示全部记录"));
    SpeedButton2 = flat("SpeedButton2", QStringLiteral("导出记录"));
    bar->addWidget(SpeedButton1);
    bar->addStretch(1);
    bar->addWidget(SpeedButton3);
    bar->addWidget(SpeedButton2);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(DBGridWorkAge, 1);
    outer->addLayout(bar);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_WorkAge::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm_WorkAge::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm_WorkAge::SpeedButton3Click);
}

TForm_WorkAge::~TForm_WorkAge() = default;

void TForm_WorkAge::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes FormShow run on the first show only, so hiding and showing the dialog again
    // keeps the current list.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The three boxes take digits only: every other typed character is discarded,
// Backspace included. Keys that type nothing (arrows, Delete, Tab) keep their use.
bool TForm_WorkAge::eventFilter(QObject* watched, QEvent* event) {
    const bool box = watched == Edit1 || watched == Edit2 || watched == Edit3;
    if (box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
        // Backspace is swallowed, as is any printable non-digit. A key with empty text, or whose
        // first character is not printable, passes through to the box.
        if (key->key() == Qt::Key_Backspace || (!text.isEmpty() && text[0].isPrint() && !digit))
            return true;
    } else if (box && event->type() == QEvent::InputMethod) {
        // Text committed by an input method is typed text too.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        // One non-digit anywhere in the committed text discards the whole commit.
        for (QChar c : text)
            if (c < u'0' || c > u'9')
                return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_WorkAge::FormShow() {
    openAll();
}

void TForm_WorkAge::openAll() {
    try {
        ADOQWorkAge->open(queries::WorkAgeList::allEmployees());
    } catch (const store::DbError&) {
        // The list is closed after a failed open before the user is told.
        ADOQWorkAge->close();
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开职工表失败，请检查数据库是否存在"), this);
    }
}

void TForm_WorkAge::SpeedButton1Click() {
    int parts[3];
    QLineEdit* boxes[] = {Edit1, Edit2, Edit3};
    // An empty box is written back as "0", so the box shows the value used. E.g. "5", "", ""
    // become 5 years, 0 months and 0 days.
    for (int i = 0; i < 3; ++i) {
        if (boxes[i]->text().isEmpty())
            boxes[i]->setText(QStringLiteral("0"));
        parts[i] = boxes[i]->text().toInt();
    }
    // The cutoff is computed from today's date and the three parts. startedBefore then keeps only
    // start-work texts strictly less than it.
    const QString cutoff = queries::thresholdCutoff(
        Clock::today(), queries::thresholdDays(parts[0], parts[1], parts[2]));
    try {
        ADOQWorkAge->open(queries::WorkAgeList::startedBefore(cutoff));
    } catch (...) {
        // Unlike openAll, every exception type is caught here and passed to the error report.
        reportCurrentException(this);
    }
}

void TForm_WorkAge::SpeedButton3Click() {
    openAll();
}

void TForm_WorkAge::SpeedButton2Click() {
    // The export works from the grid as shown, so it follows whichever list was opened last.
    output::exportGrid(this, DBGridWorkAge);
}
