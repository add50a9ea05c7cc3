/*
 * Reads zip package parts through minizip. ZipReader opens the file and locates parts by name.
 * ZipPartDevice streams the located part as a QIODevice and fails once more than its limit has
 * unpacked. read() drains a device, then calls finish(), so a damaged or oversized part throws
 * instead of returning truncated bytes. Both classes share one unzFile handle, which is why only
 * one part can be open at a time.
 */
#include "importing/WorkbookPackage.h"

#include "importing/SheetReader.h"

#include <QFile>
#include <unzip.h>

namespace importing {

namespace {

// Part names in a package are compared without regard to case.
constexpr int kAnyCase = 2;

} // namespace

// The caller's message is kept, so every read failure of this package throws with that same text.
ZipReader::ZipReader(const QString& path, const QString& notZip) : m_path(path), m_notZip(notZip) {
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip)
        throw ReadError(notZip);
}

ZipReader::~ZipReader() {
    if (m_zip)
        unzClose(m_zip);
}

bool ZipReader::has(const QString& name) {
    return unzLocateFile(m_zip, name.toUtf8().constData(), kAnyCase) == UNZ_OK;
}

QByteArray ZipReader::read(const QString& name, qint64 limit) {
    ZipPartDevice part(*this, name, limit);
    // readAll stops at the first -1, so the bytes may be partial. finish() decides whether they
    // are kept.
    const QByteArray bytes = part.readAll();
    if (!part.finish())
        throw ReadError(m_notZip);
    return bytes;
}

ZipPartDevice::ZipPartDevice(ZipReader& zip, const QString& name, qint64 limit)
    : m_zip(zip.m_zip), m_limit(limit) {
    if (unzLocateFile(m_zip, name.toUtf8().constData(), kAnyCase) != UNZ_OK ||
        unzOpenCurrentFile(m_zip) != UNZ_OK)
        throw ReadError(zip.m_notZip);
    m_open = true;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

ZipPartDevice::~ZipPartDevice() {
    if (m_open)
        unzCloseCurrentFile(m_zip);
}

qint64 ZipPartDevice::readData(char* data, qint64 maxSize) {
    if (m_tooLarge || m_damaged || !m_open)
        return -1;
    // One byte past the limit shows that the part is larger.
    const qint64 allowed = qMin(maxSize, m_limit - m_read + 1);
    const int n = unzReadCurrentFile(m_zip, data, unsigned(qMin<qint64>(allowed, 1 << 20)));
    if (n < 0) {
        m_damaged = true;
        return -1;
    }
    m_read += n;
    if (m_read > m_limit) {
        m_tooLarge = true;
        return -1;
    }
    return n;
}

bool ZipPartDevice::finish() {
    char block[1 << 14];
    // Drains the rest of the part, so the checksum check on closing covers the whole part.
    while (!m_tooLarge && !m_damaged && readData(block, sizeof block) > 0) {
    }
    if (m_open) {
        m_open = false;
        // Closing a wholly read part checks its checksum.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            m_damaged = true;
    }
    return !m_tooLarge && !m_damaged;
}

} // namespace importing
