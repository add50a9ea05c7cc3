/*
 * Picks one of five employee date fields and a date range, then opens the main list on rows within
 * that range. The radio buttons sit in a QButtonGroup whose ids 0 to 4 index dateFields(). The
 * caption list and the field list must therefore stay in the same order. On confirm, the chosen
 * field is bounded by the start date from below and by the stop date from above, both included.
 * The count is prompted, and the window minimizes instead of closing.
 */
#include "queries/UQueryForDate.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/TextRules.h"
#include "common/WindowParts.h"
#include "store/RecordListModel.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Both pickers start on this date until the user changes them.
const QDate kInitialDate(2005, 4, 16);

} // namespace

// checkedId() indexes this list directly, so its order must match the captions built in the
// constructor.
QStringList TForm_QueryForDate::dateFields() {
    return {QStringLiteral("Employee_Birthday"), QStringLiteral("Employee_StartWorkDate"),
            QStringLiteral("Employee_JoinDate"), QStringLiteral("Employee_BargainStart"),
            QStringLiteral("Employee_Bargainstop")};
}

TForm_QueryForDate::TForm_QueryForDate(queries::MainList mainList, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_main(std::move(mainList)) {
    setObjectName(QStringLiteral("TForm_QueryForDate"));
    setWindowTitle(QStringLiteral("按日期查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    windowparts::fillBackground(this, Qt::white);
    setFixedSize(470, 180);

    RadioGroup1 = new QGroupBox(QStringLiteral("请选择一个项目查询"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(10, 8, 450, 84);
    m_kinds = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("出生日期"), QStringLiteral("参加工作日期"),
                               QStringLiteral("进入本单位日期"), QStringLiteral("合同开始日期"),
                               QStringLiteral("合同结束日期")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], RadioGroup1);
        // Three buttons to a row: e.g. i = 4 lands in column 1 and row 1, at x = 12 + 146 = 158
        // and y = 24 + 28 = 52.
        b->setGeometry(12 + (i % 3) * 146, 24 + (i / 3) * 28, 140, 24);
        // The id is the index into dateFields(). With no button checked, checkedId() gives -1.
        m_kinds->addButton(b, i);
    }

    const auto picker = [this](const char* name, int x) {
        auto* d = new QDateEdit(kInitialDate, this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        d->setGeometry(x, 104, 150, 28);
        return d;
    };
    StartDateQuery = picker("StartDateQuery", 10);
    (new QLabel(QStringLiteral("至"), this))->setGeometry(168, 104, 20, 28);
    StopDateQuery = picker("StopDateQuery", 190);
    (new QLabel(QStringLiteral("之间"), this))->setGeometry(348, 104, 40, 28);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("确　定"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(360, 142, 100, 30);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_QueryForDate::SpeedButton1Click);
}

int TForm_QueryForDate::itemIndex() const {
    return m_kinds->checkedId();
}

void TForm_QueryForDate::setItemIndex(int index) {
    // An id with no button, such as -1 or 5, finds nullptr and changes nothing, so it never
    // unchecks the current choice.
    if (QAbstractButton* b = m_kinds->button(index))
        b->setChecked(true);
}

void TForm_QueryForDate::SpeedButton1Click() {
    const int kind = itemIndex();
    // -1 means no date kind has been chosen yet.
    if (kind < 0) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("请选中您要查询的日期种类"), this);
        return;
    }
    // The bounds are used as entered. A start date later than the stop date leaves both conditions
    // unsatisfiable, so the list opens empty.
    const QString field = dateFields().at(kind);
    // yyyy-mm-dd texts, so that comparing the stored texts follows the calendar.
    const store::RecordQuery query = store::RecordQuery()
                                         .where(field, store::Condition::GreaterOrEqual,
                                                TextRules::dateText(StartDateQuery->date()))
                                         .where(field, store::Condition::LessOrEqual,
                                                TextRules::dateText(StopDateQuery->date()));
    // On failure the report is shown and the method returns before the count prompt, leaving the
    // window open and not minimized.
    try {
        m_main.open(query);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    Prompts::current().message(
        QStringLiteral("当前查到有 %1  条符合条件记录").arg(m_main.list->rowCount()), this);
    // Minimized rather than closed, so it can be restored to query another range.
    showMinimized();
}
