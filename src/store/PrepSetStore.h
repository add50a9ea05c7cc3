#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Database;

// Table PrepSet: pick-list entries by category (0 employee type … 8 bank,
// 9 native place, 10 school). An entry is its category and its text.
class PrepSetStore {
public:
    enum Category {
        EmployeeType = 0,
        Title = 1,
        Duty = 2,
        Polity = 3,
        Folk = 4,
        Education = 5,
        PayType = 6,
        Contract = 7,
        Bank = 8,
        NativePlace = 9,
        School = 10,
    };

    explicit PrepSetStore(Database& db) : m_db(db) {}

    // Entries of one category in table order.
    QStringList names(int category) const;
    bool exists(int category, const QString& name) const;
    void add(int category, const QString& name);
    // Removes the entries of one category with this text.
    void remove(int category, const QString& name);
    void clear(int category);

private:
    Database& m_db;
};

} // namespace store
