#pragma once

#include "common/AppError.h"

#include <QList>
#include <QString>
#include <functional>

class ProgressRun;
class QPagedPaintDevice;

namespace card {

class Pages;

// A file or printer that cannot be written, with the system's reason.
class OutputError : public AppError {
public:
    using AppError::AppError;
};

// Prints the given pages (1-based) on device, one card per sheet, each scaled to
// the sheet, reporting each page to progress (when given). When the operator
// stops, onStop runs before the device is closed (a printer cancels its job
// there) and the answer is false. Throws OutputError when the device cannot be
// painted on, DbError when a record cannot be read.
bool printPages(QPagedPaintDevice& device, const Pages& pages, const QList<int>& numbers,
                ProgressRun* progress = nullptr, const std::function<void()>& onStop = {});

enum class FileFormat { Html, Pdf, Rtf };

// Makes a PDF file: write makes it at the path it is given (false when the
// operator stopped it); its text maps are then mended (see CardPdfText.h) and
// it replaces path only when complete, so a stop or a failure leaves no file
// and an existing file of that name as it was. False when stopped. Throws
// OutputError with the system's reason; whatever write throws passes through.
bool writePdfFile(const QString& path, const std::function<bool(const QString&)>& write);

// Writes every page into one file of the format, reporting each card to
// progress (when given): a temporary file beside path, renamed into place when
// complete, so a failure or a stop leaves no partial file. False when stopped.
// Throws OutputError with the system's reason, DbError when a record cannot be read.
bool writeFile(const QString& path, FileFormat format, const Pages& pages,
               ProgressRun* progress = nullptr);

} // namespace card
