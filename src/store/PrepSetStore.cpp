/*
 * Reads and writes the pick-list entries of table PrepSet, where set_id holds the category and
 * set_name the text. Each write runs in one transaction with its changelog entry, so the row
 * change and its log record commit or roll back together. Deletions log only when rows were
 * actually removed.
 */
#include "store/PrepSetStore.h"

#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/Tables.h"

namespace store {

namespace {

// The table name each changelog entry of this store records.
const QString kPrepSet = QStringLiteral("PrepSet");

} // namespace

// Rows come back sorted by the key column that tables::prepSet() names.
QStringList PrepSetStore::names(int category) const {
    QStringList result;
    QSqlQuery q =
        m_db.exec(QStringLiteral("SELECT set_name FROM PrepSet WHERE set_id = ? ORDER BY %1")
                      .arg(tables::prepSet().key),
                  {category});
    while (nextRow(q))
        result << q.value(0).toString();
    return result;
}

// True when at least one row has this category and text.
bool PrepSetStore::exists(int category, const QString& name) const {
    return m_db.scalar(
                   QStringLiteral("SELECT COUNT(*) FROM PrepSet WHERE set_id = ? AND set_name = ?"),
                   {category, name})
               .toInt() > 0;
}

// Logs the category as the record's key and the text as the new value.
void PrepSetStore::add(int category, const QString& name) {
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("INSERT INTO PrepSet (set_id, set_name) VALUES (?, ?)"),
                  {category, name});
        changelog::append(m_db, {{changelog::Added,
                                  kPrepSet,
                                  QString::number(category),
                                  {},
                                  QStringLiteral("set_name"),
                                  {},
                                  name,
                                  {}}});
    });
}

// Deletes every row of the category with this text, yet logs a single entry carrying the text as
// the old value.
void PrepSetStore::remove(int category, const QString& name) {
    m_db.transaction([&] {
        const int n =
            m_db.exec(QStringLiteral("DELETE FROM PrepSet WHERE set_id = ? AND set_name = ?"),
                      {category, name})
                .numRowsAffected();
        // Removing a text that is not there writes no log entry.
        if (n > 0)
            changelog::append(m_db, {{changelog::Removed,
                                      kPrepSet,
                                      QString::number(category),
                                      {},
                                      QStringLiteral("set_name"),
                                      name,
                                      {},
                                      {}}});
    });
}

// The log entry records only the count of deleted rows in its note: clearing 3 rows puts 3 into
// that note.
void PrepSetStore::clear(int category) {
    m_db.transaction([&] {
        const int n = m_db.exec(QStringLiteral("DELETE FROM PrepSet WHERE set_id = ?"), {category})
                          .numRowsAffected();
        if (n > 0)
            changelog::append(m_db, {{changelog::AllRemoved,
                                      kPrepSet,
                                      QString::number(category),
                                      {},
                                      {},
                                      {},
                                      {},
                                      QStringLiteral("删除全部 %1 项").arg(n)}});
    });
}

} // namespace store
