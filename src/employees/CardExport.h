#pragma once

#include "common/AppError.h"

#include <QList>
#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace card {

class Pages;

// Called after each page with the pages done and the pages in all; answering
// false stops the work (nothing is written then).
using Progress = std::function<bool(int done, int total)>;

// A file or printer that cannot be written, with the system's reason.
class OutputError : public AppError {
public:
    using AppError::AppError;
};

// Prints the given pages (1-based) on device, one card per sheet, each scaled to
// the sheet. False when stopped through progress. Throws OutputError when the
// device cannot be painted on, DbError when a record cannot be read.
bool printPages(QPagedPaintDevice& device, const Pages& pages, const QList<int>& numbers,
                const Progress& progress = {});

enum class FileFormat { Html, Pdf, Rtf };

// Writes every page into one file of the format: a temporary file beside path,
// renamed into place when complete, so a failure or a stop leaves no partial
// file. False when stopped. Throws OutputError with the system's reason.
bool writeFile(const QString& path, FileFormat format, const Pages& pages,
               const Progress& progress = {});

} // namespace card
