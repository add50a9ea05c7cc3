#include "store/ChartCounts.h"

#include "common/TextRules.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Tables.h"

#include <map>

namespace store {

QList<ChartGroup> countEmployees(const Database& db, const QString& column,
                                 ChartGrouping grouping) {
    const Table& employee = tables::employee();
    const QString name = employee.column(column).name;
    // count(*), not count(column): the group of missing values has members too.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT %1, count(*) FROM %2 GROUP BY %1 ORDER BY %3")
                    .arg(name, employee.name, dialect::orderTerm(db.engine(), name, false)));
    QList<ChartGroup> groups;
    if (grouping == ChartGrouping::Value) {
        while (q.next())
            groups.append({q.value(0), q.value(1).toLongLong()});
        return groups;
    }

    // Years and months are read from the stored text, so that the database needs
    // no date functions; a text that is no date counts with the missing ones.
    qint64 missing = 0;
    std::map<int, qint64> byNumber;
    while (q.next()) {
        const qint64 count = q.value(1).toLongLong();
        const QDate date = TextRules::parseDateText(q.value(0).toString());
        if (!date.isValid())
            missing += count;
        else
            byNumber[grouping == ChartGrouping::Year ? date.year() : date.month()] += count;
    }
    if (missing > 0)
        groups.append({QVariant(), missing});
    for (const auto& [number, count] : byNumber)
        groups.append({number, count});
    return groups;
}

} // namespace store
