#pragma once

#include "common/AppError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QIODevice;
class ProgressRun;

// Writing a list to a file in one of the five export formats. A grid hands over
// what it shows: its visible columns with their titles and field types, and a
// way to read the displayed cells of any row, so that long lists stream through
// without being copied first.
namespace output {

// In the order of the shared export dialog's file types (1-based there). The
// workbook came last, so the first five keep the places they always had.
enum class Format { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5, Xlsx = 6 };

// What kind of field a column shows. The spreadsheet writes integers and floats
// as numbers; None is a column bound to no field (always blank there).
enum class FieldType { Text, Integer, Float, None };

struct GridColumn {
    QString title;
    FieldType type = FieldType::Text;
    // The column holds yyyy-mm-dd dates (a text field); the workbook writes its
    // valid dates as dates.
    bool date = false;
    int width = 0; // on screen, in pixels; 0: the format's default
};

struct Cell {
    QString text;   // as the grid shows it
    QVariant value; // the field's value; the spreadsheet reads it for number columns
    bool null = false;
};

struct Grid {
    QString name; // the grid's name, the title of a web page
    QList<GridColumn> columns;
    qsizetype rowCount = 0;
    // Fills cells (already sized to the column count) with the cells of a record,
    // 0 <= row < rowCount, in the list's current order.
    std::function<void(qsizetype row, QList<Cell>& cells)> readRow;
    // The same cells' texts as UTF-8 bytes straight from the database (valid until
    // the next call; a NULL reads empty), for the text and CSV writers, which then
    // encode them without a QString per cell. Empty when the grid has no such
    // reading (the writers use readRow).
    std::function<void(qsizetype row, QList<QByteArrayView>& cells)> readRowUtf8;
    // Footer lines the grid shows; each is written as a row of empty cells.
    int footerLines = 1;
};

// A list model that writes its own grid: a record list with computed columns
// streams its rows from the database this way instead of being read cell by
// cell through its view.
class StreamedGrid {
public:
    virtual ~StreamedGrid() = default;
    // The grid of the given model columns, in that order, over every row.
    virtual Grid streamedGrid(const QList<int>& columns, const QString& name) const = 0;
};

// A file that cannot be written, with the system's message.
class ExportError : public AppError {
public:
    using AppError::AppError;
    QString message() const { return text(); }
};

// "txt", "csv", "htm", "rtf", "xls", "xlsx".
QString extension(Format format);
// The format of a 1-based file type index of the shared export dialog; false
// outside 1..6.
bool formatOfIndex(int index, Format* format);

// The six file types of the shared export dialog, in index order.
QStringList sharedDialogFilters();
// The workbook's file type entry, last in every export's list of file types.
QString xlsxFilter();

// The name a grid export writes to: the chosen name, followed by "." and the
// extension unless its last characters (as many as the extension has) already are
// the extension (in any letter case). Only those characters are compared, so
// "mytxt" stays as it is.
QString exportFileName(const QString& chosen, Format format);

// Why a grid cannot be written in a format, for the operator; empty when it
// can. An XLS worksheet holds 65,536 rows (titles and footer included) and 256
// columns, a workbook's sheet 1,048,575 rows below the titles and 16,384
// columns; the text names the other formats to choose instead, which are
// those the calling window offers (the main window has no CSV).
QString formatRefusal(const Grid& grid, Format format, bool csvOffered = true);

// Writes the title row, every record and the footer rows, telling progress
// (may be null) the records written. False when progress asked to stop; the
// device then holds part of the file. Throws ExportError when the device fails
// or the grid does not fit the format.
bool writeGrid(QIODevice& out, const Grid& grid, Format format, ProgressRun* progress = nullptr);

// Writes into a temporary file beside path and renames it into place, so a
// failure or a stop leaves an existing file untouched and no partial file
// behind. False when progress asked to stop. Throws ExportError with the
// system's message, and before anything is written when the grid does not fit.
bool writeGridFile(const QString& path, const Grid& grid, Format format,
                   ProgressRun* progress = nullptr);

} // namespace output
