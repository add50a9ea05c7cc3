/*
 * Writes an import plan to the database. storeAccepted creates the plan's departments, then its
 * new and updated employees, then raises the number counter and appends one change-log summary,
 * all inside a single tryTransaction. summaryText formats the counts for that log entry and for
 * the caller. The sheet and mapping passed in must be the ones the plan was made from, because
 * plan rows are matched to sheet rows by position.
 */
#include "importing/ImportStore.h"

#include "common/Progress.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeBatch.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/Tables.h"

namespace importing {

ImportResult storeAccepted(store::Database& db, const Sheet& sheet, const ColumnMapping& mapping,
                           const ImportPlan& plan, ProgressRun* progress) {
    ImportResult result;
    // Skipped and refused rows are counted before anything is written, so this count stays the
    // same whether the transaction is kept or not.
    result.skipped = plan.skipped + plan.refused;
    // New rows get their planned number under the column of the first employee field.
    const QString idColumn = QString::fromLatin1(store::employeeFields().first().column);
    store::EmployeeStore employees(db);
    const store::BulkWriting bulk(db);
    result.stored = db.tryTransaction([&] {
        store::DeptStore depts(db);
        // Departments are created before any employee row that may name them. A second-level
        // department goes under the id that lastFirstLevelId returns for its first-level name.
        for (const DeptToCreate& d : plan.newDepts) {
            if (d.second.isEmpty())
                depts.InsertDept(0, true, d.first);
            else
                depts.InsertDept(depts.lastFirstLevelId(d.first), false, d.second);
        }
        store::EmployeeBatch batch(db);
        qint64 done = 0;
        for (qsizetype i = 0; i < plan.rows.size(); ++i) {
            const RowPlan& p = plan.rows[i];
            if (p.status != RowStatus::New && p.status != RowStatus::Update)
                continue;
            // Plan row i corresponds to sheet row i + 1, because the sheet's first row holds the
            // titles.
            QHash<QString, QString> values = mappedValues(sheet.rows[i + 1], mapping);
            if (p.status == RowStatus::New) {
                values.insert(idColumn, p.number);
                batch.insert(values);
                ++result.added;
            } else {
                // The fields the file leaves out keep their stored values.
                std::optional<store::EmployeeRecord> record = employees.load(p.number);
                if (!record)
                    throw store::DbError(
                        QStringLiteral("职工编号为%1的职工在导入时已不存在").arg(p.number));
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    record->set(it.key(), it.value());
                batch.update(*record);
                ++result.updated;
            }
            // done counts stored rows only. A false from advance makes the lambda return false,
            // and tryTransaction then keeps nothing.
            if (progress && !progress->advance(++done))
                return false;
        }
        // The counter only moves forward: it is set only when the plan's last number is above the
        // one stored now.
        if (plan.numberingChanged && plan.lastNumber > employees.numbering().last)
            employees.setLastNumber(plan.lastNumber);
        // One summary row for the whole import, in its transaction: the rows
        // themselves are not logged one by one.
        store::changelog::appendSummary(db, store::changelog::Imported,
                                        store::tables::employee().name, summaryText(result));
        return true;
    });
    // A stopped run reports no added or updated employees, since none of them were kept.
    if (!result.stored) {
        result.added = 0;
        result.updated = 0;
    }
    return result;
}

QString summaryText(const ImportResult& result) {
    return QStringLiteral("已导入 %1 名职工，更新 %2 名，跳过 %3 行")
        .arg(result.added)
        .arg(result.updated)
        .arg(result.skipped);
}

} // namespace importing
