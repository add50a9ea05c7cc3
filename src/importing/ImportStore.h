#pragma once

#include "importing/ImportPlan.h"

class ProgressRun;

namespace importing {

struct ImportResult {
    bool stored = false; // false: stopped, nothing stored
    int added = 0;
    int updated = 0;
    int skipped = 0; // rows not stored: skipped and refused
};

// Stores the accepted rows of a plan (new and updated employees, the departments
// they need, the advanced number counter) in one transaction: a stop through
// progress (may be null) or a failure leaves the database as it was. Throws
// store::DbError on a failure.
ImportResult storeAccepted(store::Database& db, const Sheet& sheet, const ColumnMapping& mapping,
                           const ImportPlan& plan, ProgressRun* progress);

// "已导入 N 名职工，更新 M 名，跳过 K 行"
QString summaryText(const ImportResult& result);

} // namespace importing
