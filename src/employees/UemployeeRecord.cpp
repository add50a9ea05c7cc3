// Between the boxes of the entry form and the columns of table employee.
#include "employees/Uemployee.h"

#include "common/Prompts.h"
#include "common/TextRules.h"
#include "store/DbError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Every box with its column, in the order the fields are written.
const std::pair<const char*, const char*> Mapping[] = {
    {"Edit1", "employee_id"},
    {"Edit2", "employee_name"},
    {"Csex", "employee_sex"},
    {"CEmployee_FirstDept", "employee_firstdept"},
    {"CEmployee_SecondDept", "employee_seconddept"},
    {"CEmployee_folk", "employee_folk"},
    {"DateTime1", "employee_birthday"},
    {"Edit3", "employee_idcard"},
    {"CEmployee_polity", "employee_polity"},
    {"CEmployee_marriage", "employee_marriage"},
    {"CEmployee_educate", "employee_educate"},
    {"CEmployee_type", "employee_type"},
    {"CEmployee_post", "employee_post"},
    {"DateTime2", "employee_startworkdate"},
    {"DateTime3", "employee_joindate"},
    {"CEmployee_duty", "employee_duty"},
    {"CEmployee_banktype", "employee_banktype"},
    {"Edit4", "employee_banknumber"},
    {"CEmployee_payType", "employee_paytype"},
    {"Edit5", "employee_endowment"},
    {"Edit6", "employee_medicare"},
    {"CEmployee_bargain", "employee_bargain"},
    {"DateTime4", "employee_bargainstart"},
    {"DateTime5", "employee_bargainstop"},
    {"Edit7", "employee_tel"},
    {"Edit8", "employee_othertel"},
    {"Edit9", "employee_email"},
    {"Edit10", "employee_text"},
    {"Edit11", "employee_number"},
    {"CEmployee_city", "employee_city"},
    {"CEmployee_school", "employee_school"},
    {"Edit13", "employee_nowaddress"},
    {"Edit12", "employee_homepage"},
    {"Edit14", "employee_moblie"},
    {"Memo1", "employee_memo"},
};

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
        const QSignalBlocker blocker(c);
        c->setCurrentIndex(-1);
        c->setEditText(text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(box)) {
        m->setPlainText(text);
    } else if (auto* d = qobject_cast<QDateEdit*>(box)) {
        const QDate date = TextRules::parseDateText(text);
        if (!date.isValid())
            return false;
        d->setDate(date);
    }
    return true;
}

} // namespace

store::EmployeeRecord TForm_Employee::formRecord() const {
    store::EmployeeRecord r;
    for (const auto& [box, column] : Mapping)
        r.set(QString::fromLatin1(column), boxText(findChild<QObject*>(QString::fromLatin1(box))));
    r.photoType = Edit15->text().trimmed();
    r.photo = m_photo.bytes;
    return r;
}

bool TForm_Employee::LoadEmployeeIntoForm(const QString& employeeId) {
    const QString failed = QStringLiteral("打开职工表失败，请检查数据库文件是否存在");
    // Runs before the form is shown: its messages stand over the window that opens it.
    QWidget* owner = parentWidget();
    std::optional<store::EmployeeRecord> r;
    try {
        r = store::EmployeeStore(m_db).load(employeeId);
    } catch (const store::DbError&) {
    }
    if (!r) {
        Prompts::current().message(failed, owner);
        return false;
    }
    const QString name = r->value(QStringLiteral("employee_name"));
    setWindowTitle(name.isEmpty() ? QString() : QStringLiteral("当前编辑职工：") + name);
    for (const auto& [box, column] : Mapping) {
        if (!setBoxText(findChild<QObject*>(QString::fromLatin1(box)),
                        r->value(QString::fromLatin1(column)))) {
            Prompts::current().message(failed, owner);
            return false;
        }
    }
    Edit15->setText(r->photoType);
    Edit1->setEnabled(false);

    m_photo = {};
    m_photo.bytes = r->photo;
    m_photo.type = r->photoType;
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
