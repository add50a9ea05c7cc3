/*
 * Builds the combination-query window, which collects conditions on employee fields and then runs
 * them against the main list. Three lists stay matched by row: m_conditions holds each entry, the
 * visible ShowListBox its display line and the hidden SQLListBox its clause, so adding and
 * deleting touch all three at the same index. On first show, ComboBox1 gets the field captions and
 * the hidden FieldListBox the field names, in parallel; picking a caption copies its name into
 * hidden edit2, which the next added condition uses. Confirming opens a store::RecordQuery built
 * from every entry and minimises the window instead of closing it.
 */
#include "queries/UCombinationQuery.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "store/RecordListModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QToolButton>

namespace {

// The main grid's first 33 columns offer their fields.
constexpr int kFieldCount = 33;

// Flat, bold, dark-red button; the caller sets its geometry.
QToolButton* boldButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("color: #800000;"));
    return b;
}

// Places a label 24 pixels high at the given spot; callers keep the returned pointer only where
// the label is needed later, as with Label2.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 24);
    return l;
}

} // namespace

// Stays on top with minimise and close buttons; WA_DeleteOnClose frees the object when it closes,
// so no pointer to it may be used after that.
TForm_CombinationQuery::TForm_CombinationQuery(queries::MainList mainList, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_main(std::move(mainList)) {
    setObjectName(QStringLiteral("TForm_CombinationQuery"));
    setWindowTitle(QStringLiteral("组合查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(560, 340);

    GroupBox1 = new QGroupBox(QStringLiteral("条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 6, 544, 284);

    // One display line per condition; row i here matches row i of SQLListBox and of m_conditions.
    ShowListBox = new QListWidget(GroupBox1);
    ShowListBox->setObjectName(QStringLiteral("ShowListBox"));
    ShowListBox->setGeometry(10, 24, 524, 160);
    // Lines are padded by GBK bytes: a face where a Chinese character is as wide
    // as two letters keeps the columns straight.
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    ShowListBox->setFont(mono);

    label(GroupBox1, QStringLiteral("选中列表内事件，点击"), 10, 190, 150);
    SpeedButton1 = boldButton(GroupBox1, "SpeedButton1", QStringLiteral("删除"));
    SpeedButton1->setGeometry(160, 190, 50, 24);
    Label2 = label(GroupBox1, QStringLiteral("选中项目双击可以编辑"), 330, 190, 200);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    label(GroupBox1, QStringLiteral("增加"), 10, 236, 34);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // NoInsert means typed text is never added as a new item, so the items stay aligned with
    // FieldListBox.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setGeometry(44, 234, 140, 28);
    // Editable as well: a typed word other than the two offered is turned away by operatorOf in
    // SpeedButton3Click.
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setGeometry(192, 234, 80, 28);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(280, 234, 190, 28);
    SpeedButton3 = boldButton(GroupBox1, "SpeedButton3", QStringLiteral("增加"));
    SpeedButton3->setGeometry(478, 234, 56, 28);

    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("确定"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setGeometry(452, 300, 100, 30);

    SQLListBox = new QListWidget(this);
    SQLListBox->setObjectName(QStringLiteral("SQLListBox"));
    FieldListBox = new QListWidget(this);
    FieldListBox->setObjectName(QStringLiteral("FieldListBox"));
    edit2 = new QLineEdit(this);
    edit2->setObjectName(QStringLiteral("edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // These four carry state between handlers and are never shown.
    for (QWidget* hidden : {static_cast<QWidget*>(SQLListBox), static_cast<QWidget*>(FieldListBox),
                            static_cast<QWidget*>(edit2), static_cast<QWidget*>(Edit3)})
        hidden->hide();

    // A caption typed into the box does not change the field, Enter included.
    ComboBox1->lineEdit()->installEventFilter(this);
    // Only a pick from the list (activated) changes the field name in edit2; typing does not.
    connect(ComboBox1, &QComboBox::activated, this, &TForm_CombinationQuery::ComboBox1Select);
    connect(ShowListBox, &QListWidget::currentRowChanged, this,
            &TForm_CombinationQuery::ShowListBoxClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm_CombinationQuery::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm_CombinationQuery::SpeedButton3Click);
    // Enter in the value box adds the condition, just as the 增加 button does.
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm_CombinationQuery::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm_CombinationQuery::SpeedButton2Click);
}

bool TForm_CombinationQuery::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows Return/Enter, so the editable combo cannot act on a typed caption;
    // every other key and every other object goes to the default handling.
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_CombinationQuery::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring the minimised window shows it again; the lists fill once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_CombinationQuery::FormShow() {
    ComboBox2->clear();
    ComboBox2->addItems({QStringLiteral("等于"), QStringLiteral("包含")});
    ComboBox2->setEditText(QStringLiteral("等于"));
    ComboBox1->clear();
    FieldListBox->clear();
    // Captions and names are appended together, so index i of ComboBox1 matches row i of
    // FieldListBox; at most 33 fields, fewer when the list shows fewer columns.
    const QList<store::Column>& columns = m_main.list->shownColumns();
    for (int i = 0; i < columns.size() && i < kFieldCount; ++i) {
        ComboBox1->addItem(columns[i].title);
        FieldListBox->addItem(columns[i].name);
    }
    // With no item selected, the default field stays until the user picks one; trimmed() in
    // SpeedButton3Click drops edit2's trailing space, giving "Employee_id".
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QStringLiteral("职工编号"));
    edit2->setText(QStringLiteral("Employee_id "));
}

void TForm_CombinationQuery::ComboBox1Select(int index) {
    // The bounds check skips an index with no matching name, such as -1.
    if (index >= 0 && index < FieldListBox->count())
        edit2->setText(FieldListBox->item(index)->text());
}

void TForm_CombinationQuery::ShowListBoxClick() {
    // Keeps the hidden clause list on the same row; a current row of -1 carries over as well.
    const int row = ShowListBox->currentRow();
    SQLListBox->setCurrentRow(row);
}

void TForm_CombinationQuery::SpeedButton3Click() {
    const QString value = Edit1->text();
    // The value is checked first: on refusal there is a beep and a message, focus returns to the
    // value box, and nothing is added.
    if (!queries::acceptableValue(value)) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("您输入的条件不正确，请重新输入"), this);
        Edit1->setFocus();
        return;
    }
    const QString word = ComboBox2->currentText();
    const auto op = queries::operatorOf(word);
    // An operator word that operatorOf does not know adds nothing and shows no message.
    if (!op)
        return;
    const queries::ConditionEntry entry{ComboBox1->currentText(), edit2->text().trimmed(), word,
                                        *op, value};
    // Appended to all three lists so their rows stay matched.
    m_conditions.append(entry);
    ShowListBox->addItem(entry.line());
    SQLListBox->addItem(entry.clause());
}

void TForm_CombinationQuery::SpeedButton1Click() {
    // A negative row means nothing is selected.
    const int row = windowparts::selectedRow(ShowListBox);
    if (row < 0) {
        Prompts::current().message(QStringLiteral("当前没有选中记录"), this);
        return;
    }
    // takeItem only detaches the item, so it is deleted here; the same row goes from all three
    // lists.
    delete ShowListBox->takeItem(row);
    delete SQLListBox->takeItem(row);
    m_conditions.removeAt(row);
    // As after any deletion, nothing stays chosen.
    ShowListBox->setCurrentRow(-1);
    ShowListBox->clearSelection();
}

void TForm_CombinationQuery::SpeedButton2Click() {
    if (m_conditions.isEmpty()) {
        Prompts::current().message(QStringLiteral("未添加条件"), this);
        return;
    }
    // Clauses and conditions come from the same entries, in list order.
    QStringList clauses;
    store::RecordQuery query;
    for (const queries::ConditionEntry& c : m_conditions) {
        clauses << c.clause();
        query.conditions << c.condition();
    }
    // Edit3 holds the WHERE text built from the clauses; the query itself runs from the
    // conditions.
    Edit3->setText(queries::whereText(clauses));
    try {
        // If opening fails, the error is reported and the window stays open with its conditions.
        m_main.open(query);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // Minimised rather than closed, so the conditions stay for another run; because of the
    // showEvent guard, restoring the window does not refill the lists.
    showMinimized();
    // The count is read after the open: 42 rows gives "共有 42 位符合查询条件的职工".
    m_main.setCountLine(
        QStringLiteral("共有 %1 位符合查询条件的职工").arg(m_main.list->rowCount()));
}
