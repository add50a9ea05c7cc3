/*
 * Adds or edits one employee in a fixed-layout dialog. In Edit mode the constructor loads the
 * record, and a failed load makes exec return Rejected without showing anything; in Add mode it
 * only sets the departments passed in. Each show started by the program refills the preset lists
 * and first-level departments. In Add mode that show also resets every field and proposes the next
 * employee number. Button1 validates the typed texts, inserts or updates, then reloads the lists
 * and saves new bank, native place and school entries as presets; Edit mode then closes. An event
 * filter limits typing in the number and telephone boxes, loads second-level departments when
 * Edit2 loses focus, and opens a photo when Image1 is clicked.
 */
#include "employees/Uemployee.h"

#include "common/Clock.h"
#include "common/Prompts.h"
#include "common/TextRules.h"
#include "common/WindowParts.h"
#include "employees/EmployeeLists.h"
#include "employees/EmployeeNumber.h"
#include "employees/EmployeeValidation.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/PrepSetStore.h"
#include "store/RecordConflict.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Shown for an empty choice in the bank, school and second department combos. It is never added as
// a preset.
const QString NoneText = QStringLiteral("无");
// The photo type kept in Edit15 when there is no photo; UpdateEmployee reads it as an order to
// clear the stored photo.
const QString NoPhoto = QStringLiteral("NULL");

// Replaces the list of a combo without touching the text shown in it.
void setItemsKeepText(QComboBox* combo, const QStringList& items) {
    const QString text = combo->currentText();
    // Blocked so that clearing and refilling send no index or text changes to any connected slot.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    // Index -1 leaves no item selected, so the text restored next is exactly what was shown, even
    // if it matches no item.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    TForm_Employee::showStart(combo);
}

void setText(QComboBox* combo, const QString& text) {
    const QSignalBlocker blocker(combo);
    // Clearing the index first keeps a selected item from standing in for the text.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    TForm_Employee::showStart(combo);
}

// Boxes that take digits only, or digits and "-". Every other typed character is
// discarded, Backspace included; Delete and the cursor keys still work.
const char* const DigitBoxes[] = {"Edit3", "Edit4", "Edit5", "Edit6", "Edit11"};
const char* const PhoneBoxes[] = {"Edit7", "Edit8", "Edit14"};

enum class Typing { Free, Digits, Phone };

// Decided by object name, so a box is filtered only while its name is one of those listed.
Typing typingOf(const QObject* box) {
    const QString name = box->objectName();
    for (const char* n : DigitBoxes)
        if (name == QLatin1String(n))
            return Typing::Digits;
    for (const char* n : PhoneBoxes)
        if (name == QLatin1String(n))
            return Typing::Phone;
    return Typing::Free;
}

// Digits, and in the telephone boxes "-".
bool typedCharsPass(const QString& text, bool phone) {
    // An empty text passes, so keys that type nothing are let through. For example, "010-1234"
    // passes for a telephone box and fails for a digit box.
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(phone && c == QLatin1Char('-')))
            return false;
    return true;
}

void filterTyping(QLineEdit* box, QObject* filter) {
    box->installEventFilter(filter);
    // No composing in these boxes: an input method would only offer text they refuse.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
}

} // namespace

TForm_Employee::TForm_Employee(store::Database& db, Mode mode, const QString& curFirstDept,
                               const QString& curSecondDept, const QString& employeeId,
                               QWidget* parent)
    : QDialog(parent), m_db(db), m_mode(mode) {
    setObjectName(QStringLiteral("TForm_Employee"));
    setWindowTitle(QStringLiteral("加入新职工"));
    setFixedSize(641, 468);
    // The form is laid out by pixel for an 11-pixel font.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    windowparts::fillBackground(this, windowparts::Face);

    buildGroup1();
    buildGroup2();
    buildGroup3();

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(440, 432, 97, 33);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(544, 432, 89, 33);
    // None auto-default, so Enter in a box presses no button.
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm_Employee::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &TForm_Employee::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm_Employee::Button4Click);
    // Only a choice made by the operator triggers this; texts set by the code do not reload the
    // second departments.
    connect(CEmployee_FirstDept, &QComboBox::textActivated, this, [this](const QString& text) {
        if (!text.isEmpty())
            LoadSecondDepts(text);
    });
    // Edit2 is watched for losing focus and Image1 for clicks; the digit and telephone boxes are
    // watched for typing just below.
    Edit2->installEventFilter(this);
    Image1->installEventFilter(this);
    for (const char* name : DigitBoxes)
        filterTyping(findChild<QLineEdit*>(QString::fromLatin1(name)), this);
    for (const char* name : PhoneBoxes)
        filterTyping(findChild<QLineEdit*>(QString::fromLatin1(name)), this);

    // The fixed entries are offered in both modes; add mode also sets the texts.
    setItemsKeepText(Csex, {QStringLiteral("男"), QStringLiteral("女")});
    setItemsKeepText(CEmployee_marriage,
                     {QStringLiteral("已婚"), QStringLiteral("未婚"), QStringLiteral("离婚")});

    if (m_mode == Mode::Add) {
        setText(CEmployee_FirstDept, curFirstDept);
        setText(CEmployee_SecondDept, curSecondDept);
    } else {
        // The result is kept for exec, which then returns Rejected without showing the dialog.
        m_loadFailed = !LoadEmployeeIntoForm(employeeId);
    }
}

int TForm_Employee::exec() {
    if (m_loadFailed)
        return QDialog::Rejected;
    return QDialog::exec();
}

void TForm_Employee::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window. Only
    // shows started by the program reload, so restoring does not wipe what was typed.
    if (event->spontaneous())
        return;
    LoadPickLists();
    LoadFirstDepts();
    Edit2->setFocus();
}

bool TForm_Employee::eventFilter(QObject* watched, QEvent* event) {
    // Not consumed, so Edit2 still loses focus normally.
    if (watched == Edit2 && event->type() == QEvent::FocusOut) {
        Edit2Exit();
    } else if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Button3Click();
        // Consumed, so a click on the photo only opens the file choice.
        return true;
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
        const Typing typing = typingOf(watched);
        if (typing == Typing::Free)
            return QDialog::eventFilter(watched, event);
        const bool phone = typing == Typing::Phone;
        if (event->type() == QEvent::InputMethod) {
            // Text committed by an input method is typed text too.
            if (!typedCharsPass(static_cast<QInputMethodEvent*>(event)->commitString(), phone))
                return true;
        } else {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Backspace is dropped in these boxes. Delete and the cursor keys carry no printable
            // text and pass the next test.
            if (key->key() == Qt::Key_Backspace)
                return true;
            const QString text = key->text();
            // Only printable text is checked, so control keys pass. For example, "a" is dropped in
            // Edit3, and "-" passes in Edit7 but is dropped in Edit3.
            if (!text.isEmpty() && text.at(0).isPrint() && !typedCharsPass(text, phone))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Employee::Edit2Exit() {
    // Fills the second departments only when none is shown and a first department is, so a second
    // department already chosen or typed is kept.
    if (CEmployee_SecondDept->currentText().isEmpty() &&
        !CEmployee_FirstDept->currentText().isEmpty())
        LoadSecondDepts(CEmployee_FirstDept->currentText());
}

void TForm_Employee::LoadPickLists() {
    // Add mode starts every field over for the next employee; Edit mode keeps the loaded texts and
    // only refreshes the lists below.
    if (m_mode == Mode::Add) {
        setItemsKeepText(Csex, {QStringLiteral("男"), QStringLiteral("女")});
        setText(Csex, QStringLiteral("男"));
        setItemsKeepText(CEmployee_marriage,
                         {QStringLiteral("已婚"), QStringLiteral("未婚"), QStringLiteral("离婚")});
        setText(CEmployee_marriage, QStringLiteral("已婚"));
        setText(CEmployee_folk, QString());
        setText(CEmployee_banktype, NoneText);
        setText(CEmployee_school, NoneText);
        for (QLineEdit* e : {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11,
                             Edit12, Edit13, Edit14})
            e->clear();
        Memo1->clear();
        Edit15->setText(NoPhoto);
        m_photo = {};
        m_photoChosen = false;
        showPhoto({});
        Edit1->setEnabled(true);
        for (QDateEdit* d : {DateTime1, DateTime2, DateTime3, DateTime4, DateTime5})
            d->setDate(Clock::today());
    }

    // Combo of each preset category, 0 to 10.
    QComboBox* const byCategory[] = {CEmployee_type,    CEmployee_post,    CEmployee_duty,
                                     CEmployee_polity,  CEmployee_folk,    CEmployee_educate,
                                     CEmployee_payType, CEmployee_bargain, CEmployee_banktype,
                                     CEmployee_city,    CEmployee_school};
    // Emptied first, so a database failure below leaves empty lists while every shown text is
    // kept.
    for (QComboBox* c : byCategory)
        setItemsKeepText(c, {});
    try {
        const store::PrepSetStore presets(m_db);
        // Category numbers follow the order of byCategory: 0 is CEmployee_type and 10 is
        // CEmployee_school.
        for (int category = 0; category <= 10; ++category) {
            const QStringList names = presets.names(category);
            // Replacing the list keeps the text set above, so the bank and school combos keep "无"
            // unless the Add-mode rule below picks an entry.
            setItemsKeepText(byCategory[category], names);
            // A new employee starts with the last entry of each category but the type.
            if (m_mode == Mode::Add && category >= 1 && !names.isEmpty())
                setText(byCategory[category], names.last());
        }
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开预设表失败，请检查数据库文件是否存在"),
                                   this);
    }

    // Runs after the reset above enabled Edit1; proposeNumber disables it again once a number is
    // proposed.
    if (m_mode == Mode::Add)
        proposeNumber();
}

void TForm_Employee::proposeNumber() {
    store::Numbering n;
    try {
        n = store::EmployeeStore(m_db).numbering();
    } catch (const store::DbError&) {
        // The box stays enabled so that the operator can type a number.
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开系统表失败，请检查数据库文件是否存在"),
                                   this);
        return;
    }
    // The next number comes from the last stored number and the set width. When that width is too
    // short, the number is still shown and the box still locked, and the operator is told to
    // change the setting.
    const NumberProposal p = proposeNextNumber(n.last, n.width);
    Edit1->setText(p.number);
    if (p.widthTooShort) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("您设置的员工编号位数过短，请重新设置！"), this);
        Prompts::current().message(QStringLiteral("请关闭本窗口，然后在设置菜单中打开系统设置！"),
                                   this);
    }
    Edit1->setEnabled(false);
}

void TForm_Employee::LoadFirstDepts() {
    try {
        setItemsKeepText(CEmployee_FirstDept, firstLevelNames(store::DeptStore(m_db).all()));
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("打开部门表失败，请检查数据库是否存在"), this);
    }
}

void TForm_Employee::LoadSecondDepts(const QString& firstDept) {
    // The list and text are set to "无" before the query, so a failed query leaves "无" shown; a
    // successful refill also keeps "无" as the text.
    setItemsKeepText(CEmployee_SecondDept, {NoneText});
    setText(CEmployee_SecondDept, NoneText);
    try {
        setItemsKeepText(CEmployee_SecondDept,
                         secondLevelNames(store::DeptStore(m_db).all(), firstDept));
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("打开预设表失败，请检查数据库文件是否存在"),
                                   this);
    }
}

void TForm_Employee::showPhoto(const QImage& image) {
    if (image.isNull())
        Image1->clear();
    else
        Image1->setPixmap(QPixmap::fromImage(image));
}

void TForm_Employee::Button3Click() {
    const Prompts::FileChoice choice = Prompts::current().openFile(
        QStringLiteral("载入相片"),
        {QStringLiteral("All (*.jpg *.jpeg *.bmp)"), QStringLiteral("JPEG Image File (*.jpg)"),
         QStringLiteral("JPEG Image File (*.jpeg)"), QStringLiteral("Bitmaps (*.bmp)")},
        {}, 0, this);
    // An empty path means the choice was cancelled; the current photo stays.
    if (choice.path.isEmpty())
        return;
    EmployeePhoto::Photo photo = EmployeePhoto::fromFile(choice.path);
    // An unreadable file leaves the previous photo, its type and m_photoChosen as they were.
    if (photo.isNull()) {
        Prompts::current().message(EmployeePhoto::loadFailedMessage(), this);
        return;
    }
    m_photo = photo;
    m_photoChosen = true;
    // Edit15 shows the chosen photo's type, which InsertEmployee and UpdateEmployee test to decide
    // whether to store the photo.
    Edit15->setText(photo.type);
    showPhoto(photo.image);
}

void TForm_Employee::Button4Click() {
    m_photo = {};
    m_photoChosen = false;
    showPhoto({});
    // Marks "no photo": on update this clears the stored photo, and an insert stores none.
    Edit15->setText(NoPhoto);
}

void TForm_Employee::Button1Click() {
    const EmployeeEntryTexts texts{
        Edit2->text(),
        CEmployee_FirstDept->currentText(),
        Edit3->text(),
        CEmployee_educate->currentText(),
        CEmployee_polity->currentText(),
        CEmployee_banktype->currentText(),
        CEmployee_bargain->currentText(),
        CEmployee_duty->currentText(),
        CEmployee_post->currentText(),
        CEmployee_type->currentText(),
        Edit4->text(),
        Edit5->text(),
        Edit6->text(),
        Edit7->text(),
        Edit8->text(),
        Edit13->text(),
        Edit14->text(),
    };
    // problem->box names the widget to focus by object name; if no child has that name, only the
    // message is shown.
    if (const auto problem = checkEmployeeEntry(texts)) {
        Prompts::current().beep();
        Prompts::current().message(problem->message, this);
        if (auto* box = findChild<QWidget*>(problem->box))
            box->setFocus();
        return;
    }
    // Read before saving because LoadPickLists below resets these combos in Add mode.
    const QString bank = CEmployee_banktype->currentText();
    const QString city = CEmployee_city->currentText();
    const QString school = CEmployee_school->currentText();

    if (m_mode == Mode::Add) {
        // A refused or failed insert keeps everything typed, so that nothing is lost.
        if (!InsertEmployee())
            return;
    } else if (!UpdateEmployee()) {
        // Refused as changed by someone else: the form stays open with what was typed.
        return;
    }
    // After a successful save, Add mode clears the form for the next employee and proposes a new
    // number; Edit mode refreshes the lists and closes below.
    LoadPickLists();
    LoadFirstDepts();
    Edit2->setFocus();
    autoSavePresets(bank, city, school);
    if (m_mode == Mode::Edit)
        accept();
}

bool TForm_Employee::InsertEmployee() {
    // Trimmed, so a number made only of spaces counts as none.
    const QString number = Edit1->text().trimmed();
    store::EmployeeStore employees(m_db);
    const QString failed =
        QStringLiteral("更改系统表中的\"最后员工编号\"字段失败，请检查数据库是否存在");
    if (number.isEmpty()) {
        Prompts::current().beep();
        Prompts::current().message(
            QStringLiteral("没有职工编号，不能保存！请关闭本窗口，然后在设置菜单中打开系统设置！"),
            this);
        return false;
    }
    const QString takenNumber =
        QStringLiteral("职工编号%1已被其他职工使用，不能保存！请先运行\"修复并重新计算编号\"。");
    store::EmployeeStore::Inserted inserted;
    try {
        bool isNumber = false;
        // The number must parse as an integer; any other text gets the same message as a database
        // failure.
        const qint64 value = number.toLongLong(&isNumber);
        if (!isNumber) {
            Prompts::current().message(failed, this);
            return false;
        }
        const QString type = Edit15->text().trimmed();
        // The photo is stored only if it was chosen in this form and its type is jpg or bmp.
        const bool storePhoto =
            m_photoChosen && (type == QLatin1String("jpg") || type == QLatin1String("bmp"));
        inserted = employees.insertNumbered(formRecord(), storePhoto, value);
    } catch (const store::DbError&) {
        Prompts::current().message(failed, this);
        return false;
    }
    // Not stored means the number given back is taken. The operator is asked to renumber, and the
    // form keeps its texts.
    if (!inserted.stored) {
        Prompts::current().beep();
        Prompts::current().message(takenNumber.arg(inserted.number), this);
        return false;
    }
    Prompts::current().message(QStringLiteral("添加成功！"), this);
    // Another clerk stored an employee under the proposed number meanwhile.
    if (inserted.number != number)
        Prompts::current().message(QStringLiteral("职工编号%1已被其他用户使用，本职工的编号为%2。")
                                       .arg(number, inserted.number),
                                   this);
    return true;
}

bool TForm_Employee::UpdateEmployee() {
    const QString type = Edit15->text().trimmed();
    // Keep is the default: the stored photo stays unless Edit15 holds "NULL" (clear) or a jpg or
    // bmp was chosen here (store).
    store::PhotoWrite photo = store::PhotoWrite::Keep;
    if (type == NoPhoto)
        photo = store::PhotoWrite::Clear;
    else if (m_photoChosen && (type == QLatin1String("jpg") || type == QLatin1String("bmp")))
        photo = store::PhotoWrite::Store;
    try {
        // A false result shows no message but still returns true below.
        if (store::EmployeeStore(m_db).update(formRecord(), photo))
            Prompts::current().message(QStringLiteral("更新成功！"), this);
    } catch (const store::RecordConflict& conflict) {
        // Another user changed or deleted the employee since the form was filled.
        Prompts::current().beep();
        Prompts::current().message(conflict.text(), this);
        return false;
    } catch (const store::DbError&) {
        // Only a conflict keeps the form open; after this message the method still returns true,
        // and Button1Click goes on to reload and, in Edit mode, close.
        Prompts::current().message(QStringLiteral("更新不成功"), this);
    }
    return true;
}

void TForm_Employee::autoSavePresets(const QString& bank, const QString& city,
                                     const QString& school) {
    const QPair<int, QString> entries[] = {{store::PrepSetStore::Bank, bank},
                                           {store::PrepSetStore::NativePlace, city},
                                           {store::PrepSetStore::School, school}};
    for (const auto& [category, text] : entries) {
        // Stored as the employee's field is: trimmed, so that a blank is never an entry.
        const QString name = text.trimmed();
        // Blank and "无" texts are never added as presets.
        if (name.isEmpty() || name == NoneText)
            continue;
        const std::optional<bool> known = PresetExists(category, name);
        // Added only when the check succeeded and found no such entry; a failed check (no value)
        // adds nothing.
        if (known.has_value() && !*known)
            AddPreset(category, name);
    }
}

std::optional<bool> TForm_Employee::PresetExists(int category, const QString& name) {
    try {
        return store::PrepSetStore(m_db).exists(category, name);
    } catch (const store::DbError&) {
        Prompts::current().beep();
        Prompts::current().message(QStringLiteral("无法打开预设表，未完成是否存在重复项的检查"),
                                   this);
        // No value tells autoSavePresets that the check failed, after the operator has been told.
        return std::nullopt;
    }
}

void TForm_Employee::AddPreset(int category, const QString& name) {
    try {
        // A failure is only reported; the employee has already been saved by then.
        store::PrepSetStore(m_db).add(category, name);
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("增加预设项失败，请检查数据库是否存在"), this);
    }
}
