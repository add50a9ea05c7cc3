#pragma once

#include "common/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reading the cells of a spreadsheet file (.xlsx, .ods, .csv) as the user sees
// them: texts as texts, numbers without a trailing ".0", formulas by their
// cached values, day numbers in a date format as yyyy-mm-dd dates. Every sheet
// is read whole (a workbook's parts as a stream, within bounds: XlsxReader.h);
// a file of more rows than an import takes is refused.
namespace importing {

// A file that cannot be read, with a message for the operator.
class ReadError : public AppError {
public:
    using AppError::AppError;
    QString message() const { return text(); }
};

struct Sheet {
    QString name;
    // The rows from the first to the last row holding a value, each as long as
    // the widest row; the first row holds the titles.
    QList<QStringList> rows;
    // Cells merged in the file: each merged area is read as if every cell of it
    // held the value of its top-left cell; how many areas there were.
    int mergedAreas = 0;
};

struct Workbook {
    QList<Sheet> sheets;
    QString encoding; // a CSV file's: "UTF-8", "UTF-8（带BOM）" or "GBK"; empty otherwise
};

// The most data rows (below the titles) one import takes.
constexpr qsizetype MaxImportRows = 250000;

// Reads the file by its extension (.xlsx, .ods, .csv, any letter case). Throws
// ReadError with a Chinese message: no such file, not a spreadsheet, a
// password-protected workbook, an old .xls file, a CSV mixing encodings, more
// than MaxImportRows rows.
Workbook readWorkbook(const QString& path);

// The file types the import's open dialog offers.
QStringList importFilters();

} // namespace importing
