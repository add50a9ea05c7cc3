/*
 * A settings dialog that loads the stored system settings into its boxes when constructed, lets
 * the operator edit them and saves the whole record on "确定". The two number boxes have UpDown
 * arrows and a key filter that admits digits only. Typed values are still range-checked on saving
 * through the settings rules. OldSystemName and OldCorpName keep the names as loaded. "默认"
 * restores them, and saving compares the system name with its loaded value to warn that the change
 * shows on the next start.
 */
#include "settings/Usystemset.h"

#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "common/WindowParts.h"
#include "settings/SettingsRules.h"
#include "settings/UpDown.h"
#include "store/DbError.h"
#include "store/SystemSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Shown when the typed text does not parse into the range; the arrows alone cannot leave it.
const QString kWidthMessage = QStringLiteral("员工编号限定在 3 至 12 位之间");
const QString kReminderMessage = QStringLiteral("到期提醒天数限定在 0 至 99 天之间");
} // namespace

TForm_Systemset::TForm_Systemset(store::Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_Systemset"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFixedSize(352, 327);
    windowparts::fillBackground(this, windowparts::Face);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 6, 336, 92);
    Label1 = new QLabel(QStringLiteral("系统名称："), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 20, 70, 24);
    Edit1 = new QLineEdit(GroupBox2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(78, 20, 249, 24);
    Label2 = new QLabel(QStringLiteral("公司名称："), GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(12, 56, 70, 24);
    Edit2 = new QLineEdit(GroupBox2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(78, 56, 249, 24);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 104, 336, 174);
    Label3 = new QLabel(QStringLiteral("员工编号位数："), GroupBox1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(12, 18, 96, 24);
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setGeometry(108, 18, 48, 24);
    // The arrows clamp to 3 to 12, the same bounds the width message names.
    UpDown1 = new UpDown(Edit3, 3, 12, GroupBox1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(156, 18, 17, 24); // width field and arrows: 65 pixels together
    // The dialog filters Edit3's key presses before the box sees them; Edit4 gets the same below.
    Edit3->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("在显示部门下员工时自动隐去已离职员工"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(12, 52, 316, 24);
    CheckBox2 = new QCheckBox(QStringLiteral("新建员工时自动设置为当前部门"), GroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(12, 80, 316, 24);
    CheckBox3 = new QCheckBox(QStringLiteral("启动时显示登录界面"), GroupBox1);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(12, 108, 316, 24);
    Label4 = new QLabel(QStringLiteral("到期提醒天数："), GroupBox1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(12, 140, 96, 24);
    Edit4 = new QLineEdit(GroupBox1);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setGeometry(108, 140, 48, 24);
    // 0 to 99 days, matching kReminderMessage.
    UpDown2 = new UpDown(Edit4, 0, 99, GroupBox1);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->setGeometry(156, 140, 17, 24);
    Edit4->installEventFilter(this);
    Label5 = new QLabel(QStringLiteral("（0 为不提醒）"), GroupBox1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(180, 140, 150, 24);

    Button1 = new QPushButton(QStringLiteral("默认"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 288, 75, 27);
    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(269, 288, 75, 27);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm_Systemset::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm_Systemset::Button2Click);

    FormCreate();
}

void TForm_Systemset::FormCreate() {
    try {
        // A failure part way leaves the boxes set so far filled and the rest, including the old
        // names, at their initial state.
        const auto s = store::SystemSettings::load(m_db);
        Edit1->setText(s.systemName);
        // The name is read back from the box, so a later comparison uses exactly the text the box
        // shows.
        OldSystemName = Edit1->text();
        Edit2->setText(s.corpName);
        // Set through the arrows so a stored width outside 3 to 12 is shown clamped: a stored 20
        // appears as 12.
        UpDown1->setPosition(s.employeeNumberWidth);
        OldCorpName = Edit2->text();
        CheckBox1->setChecked(s.showOutEmployee);
        CheckBox2->setChecked(s.newEmployeeInCurrentDept);
        CheckBox3->setChecked(s.showLoginAtStart);
        UpDown2->setPosition(s.reminderDays);
    } catch (...) {
        reportCurrentException(this);
    }
}

// The two number boxes take digits only: every other typed character is discarded,
// Backspace included. Keys that type nothing (arrows, Delete, Tab) keep their use.
bool TForm_Systemset::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Edit3 || watched == Edit4) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // These keys are let through before the text check, since their key text can be a
        // non-digit character that would otherwise discard them.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab)
            return false;
        const QString text = key->text();
        const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
        // Returning true consumes the key; keys with empty text, such as arrows and Home, fall
        // through to the box.
        if (key->key() == Qt::Key_Backspace || (!text.isEmpty() && !digit))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only fills the boxes; nothing is stored until "确定". The names go back to the loaded values, not
// to fixed defaults.
void TForm_Systemset::Button1Click() {
    Edit1->setText(OldSystemName);
    Edit2->setText(OldCorpName);
    // Written directly rather than through UpDown1; the value is still checked on saving.
    Edit3->setText(QStringLiteral("6"));
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(true);
    Edit4->setText(QStringLiteral("7"));
}

void TForm_Systemset::Button2Click() {
    // An empty or pasted non-number width is refused like one out of range.
    const auto width = settings::employeeNumberWidth(Edit3->text());
    if (!width) {
        Prompts::current().message(kWidthMessage, this);
        Edit3->setFocus();
        return;
    }
    const auto days = settings::reminderDays(Edit4->text());
    if (!days) {
        Prompts::current().message(kReminderMessage, this);
        Edit4->setFocus();
        return;
    }
    try {
        // Saving starts from the record as stored now, and only the fields this dialog shows are
        // overwritten.
        auto s = store::SystemSettings::load(m_db);
        repaint();
        // Both names are stored as typed, untrimmed and unchecked.
        s.systemName = Edit1->text();
        s.corpName = Edit2->text();
        s.employeeNumberWidth = *width;
        s.showOutEmployee = CheckBox1->isChecked();
        s.newEmployeeInCurrentDept = CheckBox2->isChecked();
        s.showLoginAtStart = CheckBox3->isChecked();
        s.reminderDays = *days;
        s.save(m_db);
    } catch (...) {
        reportCurrentException(this);
        return;
    }
    // The warning is only informational; the dialog is accepted either way.
    if (Edit1->text() != OldSystemName)
        Prompts::current().message(QStringLiteral("您已经修改的系统名称将在下次启动时显示！"),
                                   this);
    accept();
}
