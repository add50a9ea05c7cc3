// Between the boxes of the entry form and the columns of table employee.
#include "employees/Uemployee.h"

#include "common/Prompts.h"
#include "common/TextRules.h"
#include "employees/EmployeeFormBoxes.h"
#include "store/DbError.h"
#include "store/EmployeeColumns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Every value read back is trimmed, and a date picker gives the program's date text. Any other
// object, or a null one when no child has that name, gives an empty string.
QString boxText(const QObject* box) {
    if (const auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text().trimmed();
    if (const auto* c = qobject_cast<const QComboBox*>(box))
        return c->currentText().trimmed();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(box))
        return m->toPlainText().trimmed();
    if (const auto* d = qobject_cast<const QDateEdit*>(box))
        return TextRules::dateText(d->date());
    return {};
}

// False for a date text that is not a date.
bool setBoxText(QObject* box, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        e->setText(text);
        e->setCursorPosition(0); // a long number shows its beginning
    } else if (auto* c = qobject_cast<QComboBox*>(box)) {
        // Blocking the combo's signals keeps any connected handler from seeing the load as a
        // change.
        const QSignalBlocker blocker(c);
        // Clearing the index first means the edit text holds the stored value even when that value
        // is not an entry of the list.
        c->setCurrentIndex(-1);
        c->setEditText(text);
        TForm_Employee::showStart(c);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        m->setPlainText(text);
    } else if (auto* d = qobject_cast<QDateEdit*>(box)) {
        const QDate date = TextRules::parseDateText(text);
        // The load stops at the first bad date. Boxes filled before it keep their new values.
        if (!date.isValid())
            return false;
        d->setDate(date);
    }
    return true;
}

} // namespace

// Each column listed in employeeFormBoxes is read from the child widget with the paired object
// name. The photo, row key and version are added so a save can store the photo and detect another
// user's change.
store::EmployeeRecord TForm_Employee::formRecord() const {
    store::EmployeeRecord r;
    for (const EmployeeFormBox& f : employeeFormBoxes())
        r.set(QString::fromLatin1(f.column),
              boxText(findChild<QObject*>(QString::fromLatin1(f.box))));
    r.photoType = Edit15->text().trimmed();
    r.photo = m_photo.bytes;
    r.rowKey = m_rowKey;
    r.version = m_version;
    return r;
}

bool TForm_Employee::LoadEmployeeIntoForm(const QString& employeeId) {
    const QString failed = QStringLiteral("打开职工表失败，请检查数据库文件是否存在");
    // Runs before the form is shown: its messages stand over the window that opens it.
    QWidget* owner = parentWidget();
    std::optional<store::EmployeeRecord> r;
    try {
        // A database error is treated like a missing employee: both paths show the same message
        // and fail.
        r = store::EmployeeStore(m_db).load(employeeId);
    } catch (const store::DbError&) {
    }
    if (!r) {
        Prompts::current().message(failed, owner);
        return false;
    }
    const QString name = r->value(QStringLiteral("employee_name"));
    // An employee without a name leaves the window title empty.
    setWindowTitle(name.isEmpty() ? QString() : QStringLiteral("当前编辑职工：") + name);
    for (const EmployeeFormBox& f : employeeFormBoxes()) {
        if (!setBoxText(findChild<QObject*>(QString::fromLatin1(f.box)),
                        r->value(QString::fromLatin1(f.column)))) {
            Prompts::current().message(failed, owner);
            return false;
        }
    }
    Edit15->setText(r->photoType);
    Edit1->setEnabled(false);
    m_rowKey = r->rowKey;
    m_version = r->version;

    // The stored bytes and type are kept even when no picture can be shown, so saving without
    // choosing a new photo writes them back unchanged.
    m_photo = {};
    m_photo.bytes = r->photo;
    m_photo.type = r->photoType;
    // The photo type "NULL" skips decoding; an undecodable photo shows its own message but the
    // load still succeeds.
    if (r->photoType != QLatin1String("NULL")) {
        QImage image;
        switch (EmployeePhoto::decodeStored(r->photo, r->photoType, &image)) {
        case EmployeePhoto::Stored::Shown:
            m_photo.image = image;
            showPhoto(image);
            break;
        case EmployeePhoto::Stored::Undecodable:
            Prompts::current().message(EmployeePhoto::loadFailedMessage(), owner);
            break;
        case EmployeePhoto::Stored::None:
            break;
        }
    }
    return true;
}
