#pragma once

#include <QString>
#include <QVector>

namespace store {

class Database;

struct Dept {
    int id = 0;
    QString name;
    bool firstLevel = false; // dept_type
    int upId = 0;            // dept_upid
};

// Table dept. Rows come in table order.
class DeptStore {
public:
    explicit DeptStore(const Database& db) : m_db(db) {}

    QVector<Dept> all() const;

private:
    const Database& m_db;
};

} // namespace store
