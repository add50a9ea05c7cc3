#pragma once

#include "importing/SheetReader.h"

// Reading an .xlsx workbook as a stream: the package's parts are unpacked as
// they are read and their XML is read token by token, so that only the cells
// themselves are kept. A workbook is outside input; what one file may take is
// bounded, and a file past a bound is refused with a message instead of
// filling the memory.
namespace importing {

struct XlsxLimits {
    qint64 sheetBytes = qint64(1) << 30; // a sheet or the shared string table, unpacked
    qint64 smallPartBytes = 16 << 20;    // the workbook, relationships, styles
    qint64 cells = 12000000;       // cells of all sheets kept, empty ones inside a used area too
    qint64 strings = 6000000;      // entries of the shared string table
    qint64 characters = 100000000; // characters of all texts kept
    qint64 mergedAreas = 100000;   // merged areas of one sheet
    int depth = 64;                // nesting of XML elements
};

// Reads every sheet of the workbook at path. Throws ReadError with a Chinese
// message: not a workbook, a damaged one, one holding a document type
// declaration, one past a bound, more than MaxImportRows rows.
Workbook readXlsxWorkbook(const QString& path, const XlsxLimits& limits = {});

} // namespace importing
