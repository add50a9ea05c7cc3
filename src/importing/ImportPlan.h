#pragma once

#include "importing/SheetReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
struct EmployeeRecord;
} // namespace store

// What an import will do with each row of a sheet: which columns fill which
// employee fields, the options, and per row its status, decided by the entry
// form's own checks and the numbering rule. Nothing here writes.
namespace importing {

// Column i of the sheet fills the employee field mapping[i] (an index into
// store::employeeFields()), or nothing when -1.
using ColumnMapping = QList<int>;

// Matches the titles of the first row to fields: by the titles the program's
// lists and exports write, the field names and a few common other names. A
// field is matched by its first column only.
ColumnMapping matchColumns(const QStringList& titles);

// Why a sheet gives nothing to import ("工作表“…”是空的。", only titles), or empty.
QString sheetProblem(const Sheet& sheet);

// The caption of each employee field, as the mapping offers it.
QStringList fieldCaptions();

struct ImportOptions {
    bool updateExisting = false; // an existing employee number: update (else skip)
    bool createDepts = false;    // an unknown department: create it (else refuse the row)
};

enum class RowStatus { New, Update, Skip, Refused };

struct RowPlan {
    RowStatus status = RowStatus::Refused;
    QString message; // why a row is skipped or refused
    QString number;  // the employee number it is stored under
};

struct DeptToCreate {
    QString first;
    QString second; // empty: the first-level department itself
};

struct ImportPlan {
    QList<RowPlan> rows; // one per data row (sheet rows after the first)
    QList<DeptToCreate> newDepts;
    qint64 lastNumber = 0; // the counter of numbers given out, after the import
    bool numberingChanged = false;
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int refused = 0;
};

// The text a status column shows: "新增", "更新", "跳过" or the reason.
QString statusText(const RowPlan& row);

// A date as people type it (2024-3-1, 2024/03/01, 2024.3.1, 2024年3月1日, 20240301,
// with or without a time after it) as yyyy-mm-dd; empty stays empty; nothing
// when it is no valid date.
std::optional<QString> normaliseDate(const QString& text);

// The values one row gives the mapped fields: trimmed, dates as yyyy-mm-dd
// (an invalid date stays as written). Unmapped fields are absent.
QHash<QString, QString> mappedValues(const QStringList& row, const ColumnMapping& mapping);

// Decides every row against the database as it is now. Throws store::DbError.
ImportPlan planImport(store::Database& db, const Sheet& sheet, const ColumnMapping& mapping,
                      const ImportOptions& options);

} // namespace importing
