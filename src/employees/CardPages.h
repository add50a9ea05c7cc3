#pragma once

#include "common/AppError.h"
#include "employees/CardLayout.h"
#include "store/RecordQuery.h"

#include <QDate>
#include <QStringList>

namespace store {
class Database;
}

namespace card {

// The pages of one opening of the card window: page k is the card of the k-th
// row of the list the window was opened on. The snapshot holds the employee
// numbers in list order, taken once at opening; each page is drawn from its
// employee's stored record when it is needed, so that a list of any length
// opens at once.
struct Snapshot {
    QStringList employeeIds;
    int count() const { return int(employeeIds.size()); }
};

// The employee numbers of the rows of query on table employee, in list order.
// Throws DbError.
Snapshot takeSnapshot(store::Database& db, const store::RecordQuery& query);

// A snapshot file that cannot be written, with the system's message.
class SnapshotError : public AppError {
public:
    using AppError::AppError;
};

// Writes the snapshot as UTF-8 text: a first line naming the format, a line
// "pages=N", then one employee number per line. Written beside the target and
// renamed into place; throws SnapshotError with the system's reason.
void writeSnapshot(const QString& path, const Snapshot& snapshot);
// Reads a file writeSnapshot wrote; throws SnapshotError when it is not one.
Snapshot readSnapshot(const QString& path);

// The card contents of a snapshot's pages.
class Pages {
public:
    // company and made: shown at the top of every card.
    Pages(store::Database& db, Snapshot snapshot, QString company, QDate made);

    int count() const { return m_snapshot.count(); }
    const Snapshot& snapshot() const { return m_snapshot; }
    // The employee number on page (1-based).
    QString employeeId(int page) const;
    // The card on page (1-based); an employee no longer stored gets a card with
    // only the number. Throws DbError.
    Content content(int page) const;

private:
    store::Database& m_db;
    Snapshot m_snapshot;
    QString m_company;
    QDate m_made;
};

} // namespace card
