#pragma once

#include <QList>
#include <QString>

namespace store {

class Database;

// One line of the head-count table: a first-level department name as the
// employees carry it, and how many employees carry it.
struct HeadCount {
    QString firstDept;
    qint64 employees = 0;
};

// What the database holds, counted for the record statistics. Each call throws
// DbError when its statement fails.
class RecordStatistics {
public:
    explicit RecordStatistics(Database& db) : m_db(db) {}

    // Department rows under no other row (dept_upid 0), and the rest.
    qint64 firstLevelDepts() const;
    qint64 secondLevelDepts() const;
    qint64 employees() const;
    // Each employee counted once under his first-level department name, for the
    // names some department row bears; ordered by name.
    QList<HeadCount> headCounts() const;

private:
    Database& m_db;
};

} // namespace store
