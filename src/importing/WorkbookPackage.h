#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

// The parts of a zip package (.xlsx, .ods), read through minizip, the zip
// library the workbook writer uses too. A part is read as a stream, never
// unpacked whole, and never past a size the caller sets: a package is outside
// input, and a few kilobytes of it can unpack to gigabytes.
namespace importing {

class ZipReader {
public:
    // Throws ReadError with notZip when the file is no zip package.
    ZipReader(const QString& path, const QString& notZip);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Whether the package holds the part (names compared without regard to case,
    // as the package format says).
    bool has(const QString& name);
    // The whole part; throws ReadError when it cannot be read or unpacks to more
    // than limit bytes.
    QByteArray read(const QString& name, qint64 limit);

private:
    friend class ZipPartDevice;
    void* m_zip = nullptr;
    QString m_path;
    QString m_notZip;
};

// One part of a package as a sequential device, unpacked as it is read. Only
// one part of a package may be open at a time.
class ZipPartDevice : public QIODevice {
public:
    // Throws ReadError when the part is missing or cannot be opened.
    ZipPartDevice(ZipReader& zip, const QString& name, qint64 limit);
    ~ZipPartDevice() override;

    bool isSequential() const override { return true; }
    qint64 limit() const { return m_limit; }
    // The part unpacked to more than the limit; reading stopped there.
    bool tooLarge() const { return m_tooLarge; }
    // The part's data is damaged (a checksum or inflate error).
    bool damaged() const { return m_damaged; }
    // Reads the rest and checks the part's checksum; false when damaged or too large.
    bool finish();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void* m_zip;
    qint64 m_limit;
    qint64 m_read = 0;
    bool m_open = false;
    bool m_tooLarge = false;
    bool m_damaged = false;
};

} // namespace importing
