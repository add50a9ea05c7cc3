#include "store/UserStore.h"

#include "common/PasswordHash.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

namespace {

// The key of the user table, which numbers the users in the order they were added.
QString key() {
    return tables::tabUser().key;
}

} // namespace

bool UserStore::isAdministrator(const QString& name) {
    return name == QLatin1String("admin");
}

QStringList UserStore::names() const {
    QStringList result;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT User_Name FROM TabUser ORDER BY %1").arg(key()));
    while (nextRow(q))
        result << q.value(0).toString();
    return result;
}

std::optional<QString> UserStore::firstPasswordHash(const QString& name) const {
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT User_PassWord FROM TabUser WHERE User_Name = ? ORDER BY %1 LIMIT 1")
            .arg(key()),
        {name});
    if (!nextRow(q))
        return std::nullopt;
    return q.value(0).toString();
}

void UserStore::add(const QString& name, const QString& password) {
    m_db.exec(QStringLiteral("INSERT INTO TabUser (User_Name, User_PassWord, user_leave, "
                             "User_FieldList, User_Fieldsql) VALUES (?, ?, '1', '', '')"),
              {name, password::hash(password)});
}

UserStore::Update UserStore::updateFirst(const QString& oldName, const QString& newName,
                                         const QString& password) {
    if (isAdministrator(oldName))
        return Update::Administrator;
    const QVariant row = m_db.scalar(
        QStringLiteral("SELECT %1 FROM TabUser WHERE User_Name = ? ORDER BY %1 LIMIT 1").arg(key()),
        {oldName});
    if (!row.isValid())
        return Update::NoSuchUser;
    m_db.exec(QStringLiteral("UPDATE TabUser SET User_Name = ?, User_PassWord = ?, "
                             "user_leave = '1' WHERE %1 = ?")
                  .arg(key()),
              {newName, password::hash(password), row});
    return Update::Done;
}

void UserStore::setPassword(const QString& name, const QString& password) {
    m_db.exec(QStringLiteral("UPDATE TabUser SET User_PassWord = ? WHERE User_Name = ?"),
              {password::hash(password), name});
}

int UserStore::removeAll(const QString& name) {
    if (isAdministrator(name))
        return 0;
    QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM TabUser WHERE User_Name = ?"), {name});
    return q.numRowsAffected();
}

UserStore::FieldChoice UserStore::fieldChoice(const QString& name) const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT User_FieldList, User_Fieldsql FROM TabUser "
                                           "WHERE User_Name = ? ORDER BY %1 LIMIT 1")
                                .arg(key()),
                            {name});
    if (!nextRow(q))
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

void UserStore::setFieldChoice(const QString& name, const FieldChoice& choice) {
    m_db.exec(QStringLiteral("UPDATE TabUser SET User_FieldList = ?, User_Fieldsql = ? "
                             "WHERE %1 = %2")
                  .arg(key(), tables::tabUser().firstRow(QStringLiteral("User_Name = ?"))),
              {choice.flags, choice.columns, name});
}

} // namespace store
