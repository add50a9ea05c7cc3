/*
 * A dialog for choosing which export fields are ticked, and runOutFieldSet, which shows it modally
 * and passes a saved choice back to the caller. Two lists have one row per exportFields() entry in
 * the same order: the visible one shows captions and the hidden one names. Each tick change in the
 * visible list is copied to the same row of the hidden one, and saving reads only the hidden list.
 * On show, ticks are loaded from the flags text. Saving turns the ticks into flags and field
 * texts, stores them for the user and closes the dialog.
 */
#include "output/UOutFieldSet.h"

#include "common/Modal.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "output/FieldChoice.h"
#include "store/DbError.h"
#include "store/UserStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Captions of ticked fields are drawn green, the others red.
class TickColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Both colours are set so a selected row keeps its green or red caption.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QColor colour = ticked ? QColor(0, 128, 0) : QColor(255, 0, 0);
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour);
    }
};

// Rows follow exportFields() order, so row k means the same field in both lists; every row starts
// unticked.
QListWidget* checkList(QWidget* parent, const QString& name, bool captions) {
    auto list = new QListWidget(parent);
    list->setObjectName(name);
    for (const auto& f : output::exportFields()) {
        auto item = new QListWidgetItem(
            captions ? QString::fromUtf8(f.caption) : QString::fromLatin1(f.name), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QPushButton* flatButton(QWidget* parent, const QString& name, const QString& text) {
    auto button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TForm_OutFieldSet::TForm_OutFieldSet(store::Database& db, const QString& userName,
                                     const output::FieldChoiceTexts& shown, QWidget* parent)
    : QDialog(parent), m_db(db), m_userName(userName), m_shown(shown) {
    setObjectName(QStringLiteral("TForm_OutFieldSet"));
    setWindowTitle(QStringLiteral("导出字段设置"));
    windowparts::fillBackground(this, Qt::white);

    Label1 = new QLabel(QStringLiteral("请在你要导出的字段着打勾"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FieldNameList = checkList(this, QStringLiteral("FieldNameList"), true);
    FieldNameList->setItemDelegate(new TickColourDelegate(FieldNameList));
    FieldList = checkList(this, QStringLiteral("FieldList"), false);
    // The hidden list is never shown but is kept in step with the visible one, since saving reads
    // from it.
    FieldList->hide();
    AllYes = flatButton(this, QStringLiteral("AllYes"), QStringLiteral("全选"));
    AllYes->setToolTip(QStringLiteral("全选"));
    AllNo = flatButton(this, QStringLiteral("AllNo"), QStringLiteral("全不选"));
    SelectOk = flatButton(this, QStringLiteral("SelectOk"), QStringLiteral("保存设置"));

    auto buttons = new QHBoxLayout;
    buttons->addWidget(AllYes);
    buttons->addWidget(AllNo);
    buttons->addStretch();
    buttons->addWidget(SelectOk);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(FieldNameList, 1);
    layout->addLayout(buttons);
    resize(300, 520);

    // itemChanged also fires when FormShow or setAll set states; the handler then copies a state
    // that is already the same.
    connect(FieldNameList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { FieldNameListClickCheck(FieldNameList->row(item)); });
    connect(AllYes, &QPushButton::clicked, this, &TForm_OutFieldSet::AllYesClick);
    connect(AllNo, &QPushButton::clicked, this, &TForm_OutFieldSet::AllNoClick);
    connect(SelectOk, &QPushButton::clicked, this, &TForm_OutFieldSet::SelectOkClick);
}

void TForm_OutFieldSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events from the window system, such as restoring a minimised dialog, do not reload, so
    // ticks changed since opening are kept.
    if (!event->spontaneous())
        FormShow();
}

void TForm_OutFieldSet::FormShow() {
    // With no stored flags every field stays unticked.
    if (m_shown.flags.isEmpty())
        return;
    const QList<bool> ticks = output::ticksFromFlags(m_shown.flags);
    for (int k = 0; k < output::ExportFieldCount; ++k) {
        const Qt::CheckState state = ticks[k] ? Qt::Checked : Qt::Unchecked;
        FieldNameList->item(k)->setCheckState(state);
        FieldList->item(k)->setCheckState(state);
    }
}

void TForm_OutFieldSet::FieldNameListClickCheck(int index) {
    // row() gives -1 for an item that is not in the list; nothing is copied then.
    if (index < 0 || index >= FieldList->count())
        return;
    FieldList->item(index)->setCheckState(FieldNameList->item(index)->checkState());
    // Repaints at once so the delegate redraws the caption in its new colour.
    FieldNameList->viewport()->update();
}

void TForm_OutFieldSet::setAll(bool ticked) {
    const Qt::CheckState state = ticked ? Qt::Checked : Qt::Unchecked;
    // Both lists are set directly; the echo through itemChanged writes the same state again.
    for (int k = 0; k < FieldNameList->count(); ++k) {
        FieldNameList->item(k)->setCheckState(state);
        FieldList->item(k)->setCheckState(state);
    }
}

void TForm_OutFieldSet::AllYesClick() {
    setAll(true);
}

void TForm_OutFieldSet::AllNoClick() {
    setAll(false);
}

void TForm_OutFieldSet::SelectOkClick() {
    // Ticks are read from the hidden list, which mirrors every change made in the visible one.
    QList<bool> ticks;
    for (int k = 0; k < FieldList->count(); ++k)
        ticks << (FieldList->item(k)->checkState() == Qt::Checked);
    const output::FieldChoiceTexts texts = output::textsFromTicks(ticks);
    // The choice is kept before the database write, so the caller receives it even when the user
    // row is gone or the write throws.
    m_saved = texts;
    try {
        store::UserStore users(m_db);
        // A user row that is gone gets nothing written and no message.
        if (users.names().contains(m_userName)) {
            users.setFieldChoice(m_userName, {texts.flags, texts.fields});
            Prompts::current().message(QStringLiteral("设置成功"), this);
        }
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("无法打开用户表"), this);
    }
    // The dialog closes after saving whether or not the database write succeeded.
    accept();
}

namespace output {

// The caller's strings change only when the dialog saved a choice whose flags differ from
// outFieldList. Closing without saving, or saving the same flags, leaves both strings as they
// were, including outFieldSql.
void runOutFieldSet(store::Database& db, const QString& currentUser, QString& outFieldList,
                    QString& outFieldSql, QWidget* parent) {
    TForm_OutFieldSet form(db, currentUser, {outFieldList, outFieldSql}, parent);
    modal::run(form);
    const std::optional<FieldChoiceTexts>& saved = form.savedChoice();
    if (saved && saved->flags != outFieldList) {
        outFieldList = saved->flags;
        outFieldSql = saved->fields;
    }
}

} // namespace output
