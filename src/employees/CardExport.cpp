/*
 * Turns card pages into printed sheets or into one PDF, HTML or RTF file. printPages paints each
 * requested page with one painter, opening a new sheet between pages, and stops early when
 * progress says so. A PDF is first written to a temporary file beside the target, its text maps
 * are mended there, and it is then copied into a QSaveFile that replaces the target only after a
 * complete copy. HTML and RTF are streamed as head, card blocks and tail straight into a
 * QSaveFile, which is cancelled on a stop.
 */
#include "employees/CardExport.h"

#include "common/Progress.h"
#include "employees/CardDocuments.h"
#include "employees/CardPages.h"
#include "employees/CardPdfText.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace card {

bool printPages(QPagedPaintDevice& device, const Pages& pages, const QList<int>& numbers,
                ProgressRun* progress, const std::function<void()>& onStop) {
    QPainter painter;
    // When the painter cannot start, nothing has been painted yet and there is nothing to end.
    if (!painter.begin(&device))
        throw OutputError(QStringLiteral("无法开始打印"));
    const int total = int(numbers.size());
    for (int i = 0; i < total; ++i) {
        // The first sheet is already open after begin, so a new page is asked for only before the
        // second and later pages. The painter is ended before throwing so the device is not left
        // mid-page.
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw OutputError(QStringLiteral("无法开始新的一页"));
        }
        // The target is the whole sheet in device pixels, and paint scales the card to it. Loading
        // the record happens here, so a DbError can come from this call.
        paint(painter, QRectF(0, 0, device.width(), device.height()), pages.content(numbers[i]));
        // advance gets the count of pages finished so far, for example 3 after the third.
        if (progress && !progress->advance(i + 1)) {
            // onStop runs while the painter is still active, before end closes the device.
            if (onStop)
                onStop();
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

namespace {

// The numbers run 1 to count, matching the 1-based numbering of Pages. The list is empty when
// there are no pages.
QList<int> allPages(const Pages& pages) {
    QList<int> numbers;
    numbers.reserve(pages.count());
    for (int n = 1; n <= pages.count(); ++n)
        numbers.append(n);
    return numbers;
}

bool writePdf(const QString& path, const Pages& pages, ProgressRun* progress) {
    QPdfWriter pdf(path);
    pdf.setTitle(QStringLiteral("职工卡"));
    pdf.setCreator(QStringLiteral("青禾人事档案管理"));
    // At 300 dpi an A4 sheet with no margins is about 2480 × 3508 pixels, so paint scales the 2100
    // × 2970 card by about 1.18.
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    return printPages(pdf, pages, allPages(pages), progress);
}

// HTML and RTF: a head, one block per card, a tail, written as they are made.
template <typename Head, typename Card, typename Tail>
bool writeText(QSaveFile& file, const Pages& pages, ProgressRun* progress, Head head, Card cardText,
               Tail tail) {
    file.write(head());
    const int total = pages.count();
    for (int n = 1; n <= total; ++n) {
        // The second argument is true only for the first card.
        if (file.write(cardText(pages.content(n), n == 1)) < 0)
            return true; // the error is read from the file
        // A stop returns false so that the caller discards the file instead of committing it.
        if (progress && !progress->advance(n))
            return false;
    }
    file.write(tail());
    return true;
}

} // namespace

bool writePdfFile(const QString& path, const std::function<bool(const QString&)>& write) {
    // Made beside the target, so that a stop or a failure never reaches it.
    const QFileInfo target(path);
    // QTemporaryFile replaces the XXXXXX with random characters and removes the file when work
    // goes out of scope, including on a throw or a stop.
    QTemporaryFile work(target.absolutePath() + QLatin1Char('/') + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!work.open())
        throw OutputError(work.errorString());
    // It is closed so that write can open the file by name, and reopened below for copying.
    work.close();
    if (!write(work.fileName()))
        return false;
    mendPdfTextMaps(work.fileName());

    QSaveFile file(path);
    // If the save file did open, then reopening the work file is what failed, so that error is
    // reported.
    if (!file.open(QIODevice::WriteOnly) || !work.open())
        throw OutputError(file.isOpen() ? work.errorString() : file.errorString());
    while (!work.atEnd()) {
        // Copies in 1 MiB chunks. An empty read or a short write ends the loop, and the check
        // below catches it.
        const QByteArray chunk = work.read(1 << 20);
        if (chunk.isEmpty() || file.write(chunk) != chunk.size())
            break;
    }
    // A broken-off copy throws before commit, so the QSaveFile is discarded and the target keeps
    // its old contents.
    if (!work.atEnd() || work.error() != QFileDevice::NoError)
        throw OutputError(work.errorString());
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw OutputError(file.errorString());
    return true;
}

bool writeFile(const QString& path, FileFormat format, const Pages& pages, ProgressRun* progress) {
    if (format == FileFormat::Pdf)
        return writePdfFile(path,
                            [&](const QString& work) { return writePdf(work, pages, progress); });
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError(file.errorString());
    bool complete = false;
    switch (format) {
    // Never reached, because PDF returned above.
    case FileFormat::Pdf: // made above
        break;
    case FileFormat::Html:
        complete = writeText(
            file, pages, progress, htmlHead, [](const Content& c, bool) { return htmlCard(c); },
            htmlTail);
        break;
    case FileFormat::Rtf:
        complete = writeText(file, pages, progress, rtfHead, rtfCard, rtfTail);
        break;
    }
    if (!complete) {
        file.cancelWriting();
        return false;
    }
    // A write error recorded during writeText, including the early return after a failed card
    // write, surfaces here and stops the commit.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw OutputError(file.errorString());
    return true;
}

} // namespace card
