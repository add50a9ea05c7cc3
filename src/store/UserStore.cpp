/*
 * Keeps the program's users in TabUser: names, password hashes and each user's export field
 * choice. Users are told apart by name only, and several rows may share a name, so reads and some
 * writes take the first row in key order, while setPassword and removeAll act on every row with
 * the name. Each change goes through one transaction that also appends change-log entries; a
 * password is hashed before the transaction and logged only as having been set.
 */
#include "store/UserStore.h"

#include "common/PasswordHash.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

namespace {

// The key of the user table, which numbers the users in the order they were added.
QString key() {
    // The implicit key, so ORDER BY it gives the users in the order they were added.
    return tables::tabUser().key;
}

const QString kUsers = tables::tabUser().name;
const QString kUserName = QStringLiteral("User_Name");

// A password is never logged, only that it was set.
changelog::Entry passwordEntry(const QString& name) {
    // The entry names the user but carries no old or new value.
    return {changelog::PasswordChanged, kUsers, name, {}, {}, {}, {}, {}};
}

} // namespace

bool UserStore::isAdministrator(const QString& name) {
    // An exact, case-sensitive match; "Admin" is treated as an ordinary user.
    return name == QLatin1String("admin");
}

QStringList UserStore::names() const {
    QStringList result;
    // Duplicate names appear once for each row.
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
    // std::nullopt tells "no such user" apart from a stored empty hash.
    if (!nextRow(q))
        return std::nullopt;
    return q.value(0).toString();
}

void UserStore::add(const QString& name, const QString& password) {
    const QString hash = password::hash(password);
    m_db.transaction([&] {
        // A new user gets user_leave '1' and an empty field choice.
        m_db.exec(QStringLiteral("INSERT INTO TabUser (User_Name, User_PassWord, user_leave, "
                                 "User_FieldList, User_Fieldsql) VALUES (?, ?, '1', '', '')"),
                  {name, hash});
        // The entry records the name as the new value of User_Name.
        changelog::append(m_db, {{changelog::Added, kUsers, name, {}, kUserName, {}, name, {}}});
    });
}

UserStore::Update UserStore::updateFirst(const QString& oldName, const QString& newName,
                                         const QString& password) {
    // The administrator's row is never renamed or given a new password here.
    if (isAdministrator(oldName))
        return Update::Administrator;
    // The key of the first row with the old name is fetched first, so the UPDATE changes that one
    // row even when the name is shared.
    const QVariant row = m_db.scalar(
        QStringLiteral("SELECT %1 FROM TabUser WHERE User_Name = ? ORDER BY %1 LIMIT 1").arg(key()),
        {oldName});
    if (!row.isValid())
        return Update::NoSuchUser;
    const QString hash = password::hash(password);
    m_db.transaction([&] {
        // user_leave is set back to '1' together with the new name and hash.
        m_db.exec(QStringLiteral("UPDATE TabUser SET User_Name = ?, User_PassWord = ?, "
                                 "user_leave = '1' WHERE %1 = ?")
                      .arg(key()),
                  {newName, hash, row});
        QList<changelog::Entry> entries;
        // A rename is logged under the old name; the password entry that follows names the new
        // one.
        if (newName != oldName)
            entries << changelog::Entry{changelog::Changed, kUsers,  oldName, {},
                                        kUserName,          oldName, newName, {}};
        entries << passwordEntry(newName);
        changelog::append(m_db, entries);
    });
    return Update::Done;
}

void UserStore::setPassword(const QString& name, const QString& password) {
    const QString hash = password::hash(password);
    m_db.transaction([&] {
        // Every row with the name gets the new hash; the change is logged only when at least one
        // row matched.
        const int n =
            m_db.exec(QStringLiteral("UPDATE TabUser SET User_PassWord = ? WHERE User_Name = ?"),
                      {hash, name})
                .numRowsAffected();
        if (n > 0)
            changelog::append(m_db, {passwordEntry(name)});
    });
}

int UserStore::removeAll(const QString& name) {
    if (isAdministrator(name))
        return 0;
    int removed = 0;
    m_db.transaction([&] {
        // Every row with the name goes; the count is returned so the caller can tell none from
        // several.
        removed = m_db.exec(QStringLiteral("DELETE FROM TabUser WHERE User_Name = ?"), {name})
                      .numRowsAffected();
        if (removed > 0)
            changelog::append(
                m_db, {{changelog::Removed,
                        kUsers,
                        name,
                        {},
                        kUserName,
                        name,
                        {},
                        removed > 1 ? QStringLiteral("同名用户 %1 个").arg(removed) : QString()}});
    });
    return removed;
}

UserStore::FieldChoice UserStore::fieldChoice(const QString& name) const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT User_FieldList, User_Fieldsql FROM TabUser "
                                           "WHERE User_Name = ? ORDER BY %1 LIMIT 1")
                                .arg(key()),
                            {name});
    // An unknown user gets a default FieldChoice.
    if (!nextRow(q))
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

void UserStore::setFieldChoice(const QString& name, const FieldChoice& choice) {
    m_db.transaction([&] {
        // The old choice is read inside the transaction, so the logged before values are those the
        // update replaces.
        const FieldChoice before = fieldChoice(name);
        const int n =
            m_db.exec(QStringLiteral("UPDATE TabUser SET User_FieldList = ?, User_Fieldsql = ? "
                                     "WHERE %1 = %2")
                          .arg(key(), tables::tabUser().firstRow(QStringLiteral("User_Name = ?"))),
                      {choice.flags, choice.columns, name})
                .numRowsAffected();
        // No matching row means nothing is written and nothing logged.
        if (n == 0)
            return;
        QList<changelog::Entry> entries;
        // Each of the two fields is logged only when it changed.
        if (before.flags != choice.flags)
            entries << changelog::Entry{
                changelog::Changed, kUsers,       name, {}, QStringLiteral("User_FieldList"),
                before.flags,       choice.flags, {}};
        if (before.columns != choice.columns)
            entries << changelog::Entry{
                changelog::Changed, kUsers,         name, {}, QStringLiteral("User_Fieldsql"),
                before.columns,     choice.columns, {}};
        changelog::append(m_db, entries);
    });
}

} // namespace store
