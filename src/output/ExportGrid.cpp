/*
 * Writes grids to devices and files in the six export formats, and maps the shared save dialog's
 * file-type indices to formats, filters and extensions. Sink gathers encoded bytes in a buffer
 * (ASCII copied directly, other text through its encoder, UTF-8 through appendUtf8AsGbk, numbers
 * little-endian) and writes them to the device on flush. writeGrid runs one format writer over one
 * Sink and flushes only when the writer finished. writeGridFile checks that the grid fits, writes
 * through QSaveFile or a temporary workbook renamed into place, and rewrites any ExportError as a
 * message naming the file and a cause.
 */
#include "output/ExportGrid.h"

#include "output/GridWriters.h"
#include "output/Utf8ToGbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace output {

namespace detail {

Sink::Sink(QIODevice& out) : m_out(out) {
    // Reserving half again FlushAt leaves room for appends past FlushAt without a reallocation.
    m_buf.reserve(FlushAt + FlushAt / 2);
}

// Returns the bytes appended: one per character for ASCII (for example "abc" gives 3), otherwise
// what the encoder produced.
qsizetype Sink::text(QStringView s) {
    const qsizetype old = m_buf.size();
    // Plain ASCII, the bulk of most lists, needs no converter.
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        m_buf.resize(old + s.size());
        char* p = m_buf.data() + old;
        for (QChar c : s)
            *p++ = char(c.unicode());
        return s.size();
    }
    // The buffer is grown to the encoder's bound, then cut back to where the encoder actually
    // stopped.
    m_buf.resize(old + m_encoder.requiredSpace(s.size()));
    char* end = m_encoder.append(m_buf.data() + old, s);
    m_buf.truncate(end - m_buf.constData());
    return m_buf.size() - old;
}

bool Sink::utf8(QByteArrayView bytes, bool doubleQuotes) {
    const qsizetype old = m_buf.size();
    // Grown to a generous bound; when appendUtf8AsGbk returns null the buffer is cut back to its
    // old size, so nothing is appended and the caller can take the QString path.
    m_buf.resize(old + 4 * bytes.size() + 16);
    char* end = appendUtf8AsGbk(m_buf.data() + old, bytes, doubleQuotes);
    m_buf.truncate(end ? end - m_buf.constData() : old);
    return end != nullptr;
}

// Little-endian: 0x1234 goes out as 0x34 then 0x12.
void Sink::u16(quint16 v) {
    m_buf.append(char(v & 0xff));
    m_buf.append(char(v >> 8));
}

void Sink::u32(quint32 v) {
    u16(quint16(v & 0xffff));
    u16(quint16(v >> 16));
}

// The double's bit pattern, low 32 bits first, each half little-endian.
void Sink::f64(double v) {
    quint64 bits;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof v);
    u32(quint32(bits & 0xffffffffu));
    u32(quint32(bits >> 32));
}

void Sink::flush() {
    if (m_buf.isEmpty())
        return;
    // A short write throws and keeps the buffer.
    if (m_out.write(m_buf) != m_buf.size())
        throw ExportError(m_out.errorString());
    m_buf.clear();
}

// Returns the byte length of the longest run of whole characters that fits in max. Example: 'A'
// followed by the pair 0xB0 0xA1 with max 2 gives 1, since the pair would end at 3.
qsizetype gb18030Prefix(QByteArrayView bytes, qsizetype max) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = quint8(bytes[i]);
        qsizetype len = 1;
        if (b >= 0x81 && b <= 0xfe && i + 1 < bytes.size()) {
            const auto b2 = quint8(bytes[i + 1]);
            len = (b2 >= 0x30 && b2 <= 0x39) ? 4 : 2;
        }
        if (i + len > max)
            break;
        i += len;
    }
    // A lead byte near the end may be counted as 4 bytes when fewer remain, so the result is
    // capped at the size.
    return qMin(i, bytes.size());
}

} // namespace detail

namespace {

// The export file types, in the order the shared save dialog offers them: the
// format, the dialog's filter and the extension written. Item k of the dialog
// (from 1) is row k; a new type is a new row here.
struct FileType {
    Format format;
    const char* filter;
    const char* extension;
};
const FileType kFileTypes[] = {
    {Format::Text, "Text files (*.txt)", "txt"},
    {Format::Csv, "Comma separated values (*.csv)", "csv"},
    {Format::Html, "HTML file (*.htm)", "htm"},
    {Format::Rtf, "Rich Text Format (*.rtf)", "rtf"},
    {Format::Xls, "Microsoft Excel Workbook (*.xls)", "xls"},
    {Format::Xlsx, "Excel 工作簿 (*.xlsx)", "xlsx"},
};

} // namespace

QString extension(Format format) {
    for (const FileType& t : kFileTypes)
        if (t.format == format)
            return QString::fromLatin1(t.extension);
    return {};
}

// 1-based: index 2 gives Csv, and 0 or 7 gives false.
bool formatOfIndex(int index, Format* format) {
    if (index < 1 || index > int(std::size(kFileTypes)))
        return false;
    *format = kFileTypes[index - 1].format;
    return true;
}

QString xlsxFilter() {
    for (const FileType& t : kFileTypes)
        if (t.format == Format::Xlsx)
            return QString::fromUtf8(t.filter);
    return {};
}

QStringList sharedDialogFilters() {
    QStringList filters;
    for (const FileType& t : kFileTypes)
        filters << QString::fromUtf8(t.filter);
    return filters;
}

// Example: "report" with Html gives "report.htm", while "LIST.CSV" with Csv stays as it is.
QString exportFileName(const QString& chosen, Format format) {
    const QString ext = extension(format);
    if (chosen.size() >= ext.size() && chosen.right(ext.size()).toUpper() == ext.toUpper())
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

QString formatRefusal(const Grid& grid, Format format, bool csvOffered) {
    if (format == Format::Xls)
        return detail::xlsRefusal(grid, csvOffered);
    if (format == Format::Xlsx)
        return detail::xlsxRefusal(grid, csvOffered);
    return {};
}

namespace {

// The workbook library writes files only: a workbook for a device is written to
// a temporary file first and copied over.
bool writeXlsxToDevice(QIODevice& out, const Grid& grid, ProgressRun* progress) {
    // The temporary folder and the workbook in it are removed when the function returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw ExportError(dir.errorString());
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    if (!detail::writeXlsxFile(path, grid, progress))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExportError(file.errorString());
    while (!file.atEnd()) {
        // Copied in 1 MiB blocks, so the whole workbook is never held in memory.
        const QByteArray block = file.read(1 << 20);
        if (out.write(block) != block.size())
            throw ExportError(out.errorString());
    }
    return true;
}

// The workbook written to a temporary file beside path and renamed into place.
bool writeXlsxBeside(const QString& path, const Grid& grid, ProgressRun* progress) {
    // Created in path's own folder, so the final rename stays on one file system.
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw ExportError(temp.errorString());
    // Closed once created: the name is reserved, and the workbook is then written by name.
    temp.close();
    if (!detail::writeXlsxFile(temp.fileName(), grid, progress))
        return false; // temp removes the file
    // QTemporaryFile creates its file readable by the owner only; the finished workbook gets owner
    // read-write and read for everyone else.
    QFile::setPermissions(temp.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        throw ExportError(QString::fromLocal8Bit(std::strerror(errno)));
    // The file now lives under path, so the destructor must not remove it.
    temp.setAutoRemove(false);
    return true;
}

} // namespace

bool writeGrid(QIODevice& out, const Grid& grid, Format format, ProgressRun* progress) {
    if (format == Format::Xlsx)
        return writeXlsxToDevice(out, grid, progress);
    detail::Sink sink(out);
    bool whole = true;
    switch (format) {
    case Format::Text:
    case Format::Csv:
        whole = detail::writeDelimited(sink, grid, format, progress);
        break;
    case Format::Html:
        whole = detail::writeHtml(sink, grid, progress);
        break;
    case Format::Rtf:
        whole = detail::writeRtf(sink, grid, progress);
        break;
    case Format::Xls:
        // Checked before any byte reaches the sink.
        detail::checkXlsFits(grid);
        whole = detail::writeXls(sink, grid, progress);
        break;
    case Format::Xlsx:
        break; // above
    }
    // On a stop, the buffered bytes are dropped; those already flushed stay on the device.
    if (!whole)
        return false;
    sink.flush();
    return true;
}

namespace {

// Why path cannot be written, in the operator's words: the system's own text of
// a failed open or write is terse and in English.
QString writeFailureCause(const QString& path) {
    // Checks run from the folder to the file to the disk, and the first that matches gives the
    // cause.
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("“%1”不是文件夹").arg(QDir::toNativeSeparators(folder.filePath()));
    if (target.isDir())
        return QStringLiteral("已有同名的文件夹");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("文件是只读的");
    if (!folder.isWritable())
        return QStringLiteral("没有在这个文件夹中写文件的权限");
    const QStorageInfo disk(folder.absoluteFilePath());
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("磁盘是只读的");
    // Less than 1 MiB free counts as a full disk.
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("磁盘空间不足");
    return QStringLiteral("写文件时出错");
}

} // namespace

bool writeGridFile(const QString& path, const Grid& grid, Format format, ProgressRun* progress) {
    // Both fit checks run before any file is opened, so a refusal creates nothing.
    if (format == Format::Xls)
        detail::checkXlsFits(grid);
    if (format == Format::Xlsx) {
        const QString refusal = detail::xlsxRefusal(grid, true);
        if (!refusal.isEmpty())
            throw ExportError(refusal);
    }
    // Builds the error from path, the cause found now and the system's text passed in.
    const auto failed = [&](const QString& why) {
        QString text = QStringLiteral("无法写入文件 %1：%2")
                           .arg(QDir::toNativeSeparators(path), writeFailureCause(path));
        // The system's own text after it, unless it says nothing.
        if (!why.isEmpty() && why != QLatin1String("Unknown error"))
            text += QStringLiteral("\n（") + why + QStringLiteral("）");
        return ExportError(text);
    };
    if (format == Format::Xlsx) {
        try {
            return writeXlsxBeside(path, grid, progress);
        } catch (const ExportError& e) {
            throw failed(e.message());
        }
    }
    // QSaveFile writes a temporary file and replaces path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    bool whole;
    try {
        whole = writeGrid(file, grid, format, progress);
    } catch (const ExportError& e) {
        file.cancelWriting();
        throw failed(e.message());
    }
    // Anything else thrown while reading the rows leaves through QSaveFile's
    // destructor, which discards the temporary file; so does a stop.
    if (!whole) {
        file.cancelWriting();
        return false;
    }
    // A failed commit leaves the existing file in place and is reported like a failed write.
    if (!file.commit())
        throw failed(file.errorString());
    return true;
}

} // namespace output
