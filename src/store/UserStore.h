#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace store {

class Database;

// Table TabUser. Names compare exactly (case counts); rows are in table order.
class UserStore {
public:
    explicit UserStore(Database& db) : m_db(db) {}

    QStringList names() const;

    // Password hash of the first row whose name equals name; nullopt when none.
    std::optional<QString> firstPasswordHash(const QString& name) const;

    // The administrator: every row named exactly "admin". User management can
    // neither rewrite nor remove such a row; the checks below hold whatever a
    // window lets through.
    static bool isAdministrator(const QString& name);

    // Appends a user; password is hashed here, never stored as typed.
    void add(const QString& name, const QString& password);
    enum class Update { Done, NoSuchUser, Administrator };
    // Rewrites the first row named oldName; an administrator's row is left as it is.
    Update updateFirst(const QString& oldName, const QString& newName, const QString& password);
    // Sets the password of every row named name (the first start sets admin's).
    void setPassword(const QString& name, const QString& password);
    // Removes every row named name and returns how many; removes no administrator.
    int removeAll(const QString& name);

    // Export field choice of the first row named name.
    struct FieldChoice {
        QString flags;   // User_FieldList
        QString columns; // User_Fieldsql
    };
    FieldChoice fieldChoice(const QString& name) const;
    void setFieldChoice(const QString& name, const FieldChoice& choice);

private:
    Database& m_db;
};

} // namespace store
