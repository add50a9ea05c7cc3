#pragma once

#include "common/GbkEncoder.h"
#include "common/Progress.h"
#include "output/ExportGrid.h"

#include <QByteArray>
#include <QStringEncoder>

// The pieces the format writers share; not for use outside src/output.
namespace output::detail {

using ::GbkEncoder;

// Collects a file's bytes and hands them to the device in large blocks; text
// goes in through GbkEncoder.
class Sink {
public:
    explicit Sink(QIODevice& out);

    void raw(char c) { m_buf.append(c); }
    void raw(QByteArrayView bytes) { m_buf.append(bytes); }
    // Appends text encoded; returns the number of bytes appended.
    qsizetype text(QStringView s);
    // Appends text held as UTF-8 (as the database gives it) with the bytes text()
    // would append for it, every '"' twice with doubleQuotes. False, with nothing
    // appended, when the bytes are not well-formed UTF-8.
    bool utf8(QByteArrayView bytes, bool doubleQuotes);
    // Room for at most bytes more, to be written in place; release() then says where
    // the written bytes end (the claimed start: nothing written). One resize for a
    // whole line costs less than one for every cell.
    char* claim(qsizetype bytes) {
        const qsizetype old = m_buf.size();
        m_buf.resize(old + bytes);
        return m_buf.data() + old;
    }
    void release(const char* end) { m_buf.truncate(end - m_buf.constData()); }
    // Little-endian integers for binary formats.
    void u16(quint16 v);
    void u32(quint32 v);
    void f64(double v);

    // The bytes not yet handed to the device (records may patch or cut them).
    QByteArray& pending() { return m_buf; }
    // Hands the collected bytes over once there are enough of them.
    void maybeFlush() {
        if (m_buf.size() >= FlushAt)
            flush();
    }
    // Throws ExportError with the device's message when the write fails.
    void flush();

private:
    static constexpr qsizetype FlushAt = 1 << 20;
    QIODevice& m_out;
    QByteArray m_buf;
    GbkEncoder m_encoder;
};

// Walks the records of a grid, reusing one row of cells, and tells progress
// (may be null) after each. False when progress asked to stop.
template <typename Fn> bool forEachRecord(const Grid& grid, ProgressRun* progress, Fn&& fn) {
    QList<Cell> cells(grid.columns.size());
    for (qsizetype r = 0; r < grid.rowCount; ++r) {
        grid.readRow(r, cells);
        fn(cells);
        if (progress && !progress->advance(r + 1))
            return false;
    }
    return true;
}

// Length of the longest prefix of GbkEncoder bytes, at most max bytes, that ends
// on a character boundary.
qsizetype gb18030Prefix(QByteArrayView bytes, qsizetype max);

// Each writer returns false when progress asked to stop half-way.
bool writeDelimited(Sink& sink, const Grid& grid, Format format,
                    ProgressRun* progress); // Text or Csv
bool writeHtml(Sink& sink, const Grid& grid, ProgressRun* progress);
bool writeRtf(Sink& sink, const Grid& grid, ProgressRun* progress);
bool writeXls(Sink& sink, const Grid& grid, ProgressRun* progress);
// Why the grid does not fit the spreadsheet format; empty when it fits.
QString xlsRefusal(const Grid& grid, bool csvOffered);
// The format to choose instead, ending a spreadsheet refusal: text or CSV when the
// dialog offers CSV, otherwise text.
QString refusalAdvice(bool csvOffered);
// Throws ExportError with xlsRefusal() when the grid does not fit.
void checkXlsFits(const Grid& grid);

// The workbook: why the grid does not fit one sheet (empty when it fits), and
// the writer, which writes the file at path itself (the library writes files,
// not devices). False when progress asked to stop; the file is then removed.
QString xlsxRefusal(const Grid& grid, bool csvOffered);
bool writeXlsxFile(const QString& path, const Grid& grid, ProgressRun* progress);

} // namespace output::detail
