/*
 * A dialog whose whole behaviour comes from a history::Kind. The constructor builds the panel
 * holding the employee number and select button, the grid over a RecordListModel, and every
 * button, named and captioned from the kind; a kind's window then adds inputs with addRow and the
 * input makers, lists them with setFields, and closes the panel with finishPanel. FormShow is the
 * load step; it runs on the first show and again after a pick, and after a save, a reset or a
 * delete where the kind asks for it. Edit copies a record into the inputs and keeps its key and
 * version, and Save checks, then inserts or updates against that version and reloads. A
 * ChangeWatch reopens the list when the database changes.
 */
#include "history/HistoryWindow.h"

#include "common/Clock.h"
#include "common/ErrorReport.h"
#include "common/Modal.h"
#include "common/Prompts.h"
#include "common/TextRules.h"
#include "common/WindowParts.h"
#include "history/HistoryGrid.h"
#include "history/USelectEmployee.h"
#include "output/GridExport.h"
#include "store/ChangeWatch.h"
#include "store/DbError.h"
#include "store/RecordConflict.h"
#include "store/RecordListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Titles are TitleStart, then a name, then the kind's suffix.
const QString TitleStart = QStringLiteral("编辑职工：");
// The add-mode caption for every kind once setUpdateMode has run.
const QString AddCaption = QStringLiteral("确定");
const QString RecordGone = QStringLiteral("此记录已被删除，无法更新");

QPushButton* button(QWidget* parent, const history::Kind::Control& control) {
    auto* b = new QPushButton(control.caption, parent);
    b->setObjectName(control.name);
    // Enter in an input must not press a button: only the inputs that save on
    // Enter do so.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// A recordList passed in is used instead of a new model, and either way it is reparented to the
// dialog, which then owns it.
HistoryWindow::HistoryWindow(store::Database& db, const history::Kind& kind,
                             const CurrentEmployee& employee, QWidget* parent,
                             store::RecordListModel* recordList)
    : QDialog(parent), m_db(db), m_kind(kind) {
    setWindowTitle(TitleStart + employee.name + kind.titleSuffix);
    windowparts::fillBackground(this, windowparts::Face);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedWidth(300);
    auto* panel = new QVBoxLayout(GroupBox1);
    m_rows = new QGridLayout;
    m_rows->setHorizontalSpacing(4);
    m_rows->setVerticalSpacing(8);
    m_rows->setColumnStretch(1, 1);
    panel->addLayout(m_rows);

    Edit1 = new QLineEdit(employee.id, GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEnabled(false);
    QFont bold = Edit1->font();
    bold.setBold(true);
    Edit1->setFont(bold);
    Edit1->setStyleSheet(
        QStringLiteral("QLineEdit:disabled { color: %1; }").arg(kind.numberColour));
    selectButton = button(GroupBox1, kind.select);
    selectButton->setFixedWidth(48);
    addRow(QStringLiteral("职工编号："), {Edit1, selectButton});

    list = recordList ? recordList
                      : new store::RecordListModel(db, *kind.table, kind.grid.columns, this);
    list->setParent(this);
    list->setObjectName(kind.queryName);
    grid = new QTableView(this);
    grid->setObjectName(kind.gridName);
    history::setupGrid(grid, list, kind.grid.widths, kind.wholeRows);
    // Ctrl+Delete in the grid goes to GridCtrlDelete, which skips the checks and messages of the
    // delete button.
    history::onCtrlDelete(grid, [this] { GridCtrlDelete(); });

    editButton = button(this, kind.edit);
    deleteButton = button(this, kind.remove);
    showAllButton = button(this, kind.showAll);
    outputButton = button(this, kind.output);
    saveButton = button(GroupBox1, kind.save);
    // With no reset name, no reset button is made; later code tests resetButton before using it.
    if (!kind.reset.name.isEmpty())
        resetButton = button(GroupBox1, kind.reset);

    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {editButton, deleteButton, showAllButton, outputButton}) {
        b->setMinimumWidth(96);
        commands->addWidget(b);
    }
    commands->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(grid, 1);
    right->addLayout(commands);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(right, 1);

    // Sums the grid's column widths as set up above and clamps the total to 760–1240. With the
    // family widths (540), the window is 300+580+30 = 910 wide; a total under 390 still gives 760.
    int gridWidth = 40;
    for (int c = 0; c < list->columnCount(); ++c)
        gridWidth += grid->columnWidth(c);
    resize(qBound(760, 300 + gridWidth + 30, 1240), 480);

    connect(selectButton, &QPushButton::clicked, this, &HistoryWindow::SelectEmployeeClick);
    connect(editButton, &QPushButton::clicked, this, &HistoryWindow::EditRecordClick);
    connect(deleteButton, &QPushButton::clicked, this, &HistoryWindow::DeleteRecordClick);
    connect(saveButton, &QPushButton::clicked, this, &HistoryWindow::SaveClick);
    if (resetButton)
        connect(resetButton, &QPushButton::clicked, this, &HistoryWindow::ResetClick);
    connect(showAllButton, &QPushButton::clicked, this, &HistoryWindow::ShowAllClick);
    connect(outputButton, &QPushButton::clicked, this, &HistoryWindow::OutputClick);
    // Parented to the dialog, so the watch lives exactly as long as the window.
    connect(new store::ChangeWatch(db, this), &store::ChangeWatch::changed, this,
            &HistoryWindow::refreshChanged);
}

HistoryWindow::~HistoryWindow() = default;

// Skips the reopen when the list is closed or the focus sits in a widget inside the grid, such as
// a cell editor, so a half-typed cell is not lost. reopenKeepingRow returns the row to select
// after reopening.
void HistoryWindow::refreshChanged() {
    // An editor open in a cell has the focus inside the grid.
    const QWidget* focus = QApplication::focusWidget();
    if (!list->isOpen() || (focus && focus != grid && grid->isAncestorOf(focus)))
        return;
    try {
        history::selectRow(grid, store::reopenKeepingRow(*list, history::currentRow(grid)));
    } catch (const store::DbError&) {
        // The list reported its failure; the next change tries again.
    }
}

// A control with a fixed maximum width, like the 48-pixel select button, gets stretch 0, and the
// others share the rest. An empty label leaves column 0 blank.
void HistoryWindow::addRow(const QString& label, const QList<QWidget*>& controls) {
    if (!label.isEmpty())
        m_rows->addWidget(new QLabel(label, GroupBox1), m_rowCount, 0,
                          Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    for (QWidget* c : controls)
        line->addWidget(c, c->maximumWidth() < QWIDGETSIZE_MAX ? 0 : 1);
    m_rows->addLayout(line, m_rowCount, 1);
    ++m_rowCount;
}

QLineEdit* HistoryWindow::lineEdit(const char* name, const QString& text) {
    auto* e = new QLineEdit(text, GroupBox1);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Editable, but typed text is never added as an item.
QComboBox* HistoryWindow::dropDown(const char* name) {
    auto* c = new QComboBox(GroupBox1);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QDateEdit* HistoryWindow::datePicker(const char* name) {
    return history::datePicker(GroupBox1, QString::fromLatin1(name));
}

// Rewrites each column to the full name unprefixed returns, the name used to read records and
// write values. Field order matters: SaveClick takes the first field's text as the number.
void HistoryWindow::setFields(const QList<Field>& fields) {
    m_fields = fields;
    for (Field& f : m_fields)
        f.column = m_kind.table->unprefixed(f.column).name;
}

// Spans both columns of the panel.
void HistoryWindow::addToPanel(QWidget* widget) {
    m_rows->addWidget(widget, m_rowCount++, 0, 1, 2);
}

// The stretch pushes the buttons to the foot of the panel. With reset, both buttons are centred at
// least 90 wide; without it, save takes the whole row.
void HistoryWindow::finishPanel() {
    auto* panel = static_cast<QVBoxLayout*>(GroupBox1->layout());
    panel->addStretch();
    auto* buttons = new QHBoxLayout;
    if (resetButton) {
        buttons->addStretch();
        buttons->addWidget(resetButton);
        buttons->addWidget(saveButton);
        buttons->addStretch();
        resetButton->setMinimumWidth(90);
        saveButton->setMinimumWidth(90);
    } else {
        buttons->addWidget(saveButton); // across the panel
    }
    panel->addLayout(buttons);
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous show events run the load step, not those that come from the window
    // system.
    if (!event->spontaneous())
        FormShow();
}

void HistoryWindow::say(const history::Message& message) {
    if (message.beep)
        Prompts::current().beep();
    Prompts::current().message(message.text, this);
}

void HistoryWindow::setUpdateMode(bool update) {
    m_update = update;
    saveButton->setText(update ? m_kind.updateCaption : AddCaption);
}

// clear() wipes the edit text, so it is saved first and put back.
void HistoryWindow::setItemsKeepText(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// A date edit gives its date as text, and a null or other widget gives an empty string, so a box
// name that findChild does not find reads as empty.
QString HistoryWindow::textOf(const QWidget* input) const {
    if (auto* e = qobject_cast<const QLineEdit*>(input))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(input))
        return c->currentText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(input))
        return m->toPlainText();
    if (auto* d = qobject_cast<const QDateEdit*>(input))
        return TextRules::dateText(d->date());
    return {};
}

// Date edits are left alone here; EditRecordClick sets their dates itself.
void HistoryWindow::setTextOf(QWidget* input, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(input))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(input))
        c->setEditText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(input))
        m->setPlainText(text);
}

// Reset passes false, so a combo keeps its items and loses only its text. Date edits are
// untouched.
void HistoryWindow::clearInput(QWidget* input, bool entriesToo) {
    if (auto* c = qobject_cast<QComboBox*>(input)) {
        if (entriesToo)
            c->clear();
        c->clearEditText();
    } else {
        setTextOf(input, QString());
    }
}

QString HistoryWindow::fieldText(const Field& field) const {
    const QString text = textOf(field.input);
    return field.trim ? TextRules::trimBlanks(text) : text;
}

// ---- load step ----

void HistoryWindow::FormShow() {
    // Kinds with loadSetsAddMode false keep update mode across loads.
    if (m_kind.loadSetsAddMode)
        setUpdateMode(false);
    const QDate today = Clock::today();
    for (const Field& f : m_fields) {
        // Each date first goes to today plus the field's offset; the clear that follows leaves
        // date edits as they are.
        if (auto* d = qobject_cast<QDateEdit*>(f.input))
            d->setDate(today.addDays(f.daysAfterToday));
        if (f.clear & Field::OnLoad)
            clearInput(f.input);
    }
    loadInputs();
    const QString number = Edit1->text();
    // Returns before the list is opened and before afterListOpened, so the previous list stays.
    if (number.isEmpty() && !m_kind.loadWithEmptyNumber)
        return;
    try {
        list->open(store::HistoryStore::ofEmployee(*m_kind.table, number));
        history::selectRow(grid, 0);
    } catch (const store::DbError&) {
        say(m_kind.loadFailed);
    }
    // Runs after a failed open as well.
    afterListOpened();
}

// ---- pick another employee ----

void HistoryWindow::SelectEmployeeClick() {
    // Whenever leaveGridEdits returns false, the click does nothing.
    if (!leaveGridEdits())
        return;
    const QString remembered = Edit1->text();
    {
        TForm_SelectEmployee picker(m_db, this);
        picker.Edit1->setText(remembered);
        modal::run(picker);
        // An unchanged number, however the picker closed, leaves window, title and list as they
        // are.
        if (picker.Edit1->text() == remembered)
            return;
        Edit1->setText(picker.Edit1->text());
        setWindowTitle(TitleStart + picker.Edit2->text() + m_kind.pickedTitleSuffix);
        picked(picker);
    }
    FormShow();
}

// ---- edit record ----

void HistoryWindow::copyFailed(const QString& why) {
    if (m_kind.copyFailed.text.isEmpty())
        Prompts::current().error(why, this);
    else
        say(m_kind.copyFailed);
}

void HistoryWindow::EditRecordClick() {
    if (!leaveGridEdits())
        return;
    const int row = history::currentRow(grid);
    if (row < 0) {
        Prompts::current().message(m_kind.editEmpty, this);
        return;
    }
    // The key is read while row is valid, before the store is asked.
    const qint64 key = list->rowKey(row);
    std::optional<store::HistoryRecord> record;
    try {
        record = store::HistoryStore(m_db, *m_kind.table).record(key);
    } catch (const store::DbError& e) {
        copyFailed(e.text());
        return;
    }
    // No record means the row was deleted after the list was read.
    if (!record) {
        copyFailed(QStringLiteral("此记录已被删除"));
        return;
    }
    // Inputs already copied keep their text when a later one fails.
    for (const Field& f : m_fields) {
        const QString text = record->text(f.column);
        if (auto* d = qobject_cast<QDateEdit*>(f.input)) {
            const QDate date = TextRules::parseDateText(text);
            if (!date.isValid()) {
                copyFailed(QStringLiteral("“%1”不是有效的日期").arg(text));
                return;
            }
            d->setDate(date);
        } else {
            setTextOf(f.input, text);
        }
    }
    // Key, version and mode change only after every field was copied, so a failed copy keeps the
    // previous update target.
    m_loadedKey = key;
    m_loadedVersion = record->version;
    setUpdateMode(true);
}

// ---- delete record ----

void HistoryWindow::dropRow(int row) {
    // Reopens the list and selects the same row index.
    try {
        list->reopen();
        history::selectRow(grid, row);
    } catch (...) {
        reportCurrentException(this);
    }
}

void HistoryWindow::DeleteRecordClick() {
    if (!leaveGridEdits())
        return;
    const int row = history::currentRow(grid);
    if (row < 0) {
        say(m_kind.deleteEmpty);
        return;
    }
    // With loadAfterDelete, the load step runs even when the user declines.
    if (Prompts::current().confirm(QStringLiteral("您确定要删除此记录吗？"), this)) {
        try {
            const qint64 key = list->rowKey(row);
            store::HistoryStore(m_db, *m_kind.table).remove(key);
            // Remembered so that a later update of this key shows RecordGone instead of writing.
            m_deletedHere.insert(key);
        } catch (...) {
            reportCurrentException(this);
            return;
        }
        Prompts::current().message(QStringLiteral("记录已删除"), this);
        if (!m_kind.loadAfterDelete)
            dropRow(row);
    }
    if (m_kind.loadAfterDelete)
        FormShow();
}

void HistoryWindow::GridCtrlDelete() {
    const int row = history::currentRow(grid);
    if (row < 0 || !Prompts::current().confirm(QStringLiteral("Delete record?"), this))
        return;
    try {
        const qint64 key = list->rowKey(row);
        store::HistoryStore(m_db, *m_kind.table).remove(key);
        m_deletedHere.insert(key);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // Always drops the row, whatever loadAfterDelete says.
    dropRow(row);
}

// ---- save ----

QList<store::ColumnValue> HistoryWindow::collect() {
    QList<store::ColumnValue> values;
    for (const Field& f : m_fields) {
        // A field with storeMax above 0 whose text is blank or too long is left out of the values,
        // with its message if it has one; the rest are still saved. With storeMax 0, the field is
        // always written.
        if (f.storeMax > 0 && !history::storable(textOf(f.input), f.storeMax)) {
            if (!f.refused.isEmpty())
                Prompts::current().message(f.refused, this);
            continue;
        }
        values.append({f.column, fieldText(f)});
    }
    return values;
}

void HistoryWindow::insertRecord() {
    const QList<store::ColumnValue> values = collect();
    try {
        store::HistoryStore(m_db, *m_kind.table).insert(values);
    } catch (const store::DbError&) {
        say(m_kind.insertFailed);
        return;
    }
    // A failed insert returns here, and SaveClick still runs afterSave.
    if (!m_kind.inserted.isEmpty())
        Prompts::current().message(m_kind.inserted, this);
}

bool HistoryWindow::updateRecord() {
    // The record "编辑记录" loaded is the one rewritten, whatever row is selected now.
    // The update is checked against the record as "编辑记录" read it: changed or
    // deleted by another user since, nothing is stored and the window says who.
    const store::HistoryStore store(m_db, *m_kind.table);
    try {
        // Even here, the window returns to add mode and SaveClick reloads.
        if (m_deletedHere.contains(m_loadedKey)) {
            Prompts::current().message(RecordGone, this);
        } else {
            const QList<store::ColumnValue> values = collect();
            store.update(m_loadedKey, values, m_loadedVersion);
            if (!m_kind.updated.isEmpty())
                Prompts::current().message(m_kind.updated, this);
        }
    } catch (const store::RecordConflict& conflict) {
        // What was typed stays, so that it can be copied into the record read again.
        Prompts::current().beep();
        Prompts::current().message(conflict.text(), this);
        return false;
    } catch (const store::DbError&) {
        say(m_kind.updateFailed);
        // Otherwise the failure falls through to add mode and a reload, like a success.
        if (m_kind.failedUpdateKeepsAll)
            return false;
    }
    setUpdateMode(false);
    return true;
}

void HistoryWindow::afterSave() {
    for (const Field& f : m_fields)
        if (f.clear & Field::AfterSave)
            clearInput(f.input);
    FormShow();
}

void HistoryWindow::SaveClick() {
    if (!leaveGridEdits())
        return;
    const auto problem = history::firstProblem(
        m_kind.checks, [this](const QString& box) { return textOf(findChild<QWidget*>(box)); });
    if (problem) {
        Prompts::current().message(problem->message, this);
        if (problem->focus)
            if (QWidget* box = findChild<QWidget*>(problem->box))
                box->setFocus();
        return;
    }
    // No fields counts as a number being given. For example, the award kind in update mode with an
    // empty number skips the update, but loadWhenNothingSaved is true, so afterSave still reloads.
    const bool numberGiven = m_fields.isEmpty() || !fieldText(m_fields.first()).isEmpty();
    if (!m_update) {
        if (numberGiven)
            insertRecord();
        else if (!m_kind.loadWhenNothingSaved)
            return;
    } else if (numberGiven || !m_kind.updateNeedsNumber) {
        if (!updateRecord())
            return;
    } else if (!m_kind.loadWhenNothingSaved) {
        return;
    }
    afterSave();
}

// ---- reset, show all, export ----

void HistoryWindow::ResetClick() {
    if (!leaveGridEdits())
        return;
    // Kinds with Reset::None have no reset button, so only ClearInputs reaches the loop below.
    if (m_kind.resetAction == history::Kind::Reset::LoadStep) {
        FormShow();
        return;
    }
    QWidget* first = nullptr;
    for (const Field& f : m_fields)
        if (f.clear & Field::OnReset) {
            clearInput(f.input, false);
            if (!first)
                first = f.input;
        }
    if (first)
        first->setFocus();
}

void HistoryWindow::ShowAllClick() {
    if (!leaveGridEdits())
        return;
    try {
        // Lists every employee's records while Edit1 keeps its number, and, unlike FormShow, does
        // not call afterListOpened.
        list->open(store::RecordQuery::all());
        history::selectRow(grid, 0);
    } catch (const store::DbError&) {
        say(m_kind.showAllFailed);
    }
}

void HistoryWindow::OutputClick() {
    if (!leaveGridEdits())
        return;
    // Exports the grid as it is shown now.
    output::exportGrid(this, grid);
}
