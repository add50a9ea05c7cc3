#include "TestDatabase.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Creating a database hashes the admin password, which is slow on purpose:
// build one template per test program and copy it.
QString templatePath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/template.mdb");
        store::Database::create(p, TestDatabase::adminPassword());
        return p;
    }();
    return path;
}

} // namespace

TestDatabase::TestDatabase(bool open) {
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QFile::copy(templatePath(), path());
    QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ProgramFolder::setPath(m_dir.path());
    if (open)
        m_db = store::Database::open(path());
}

TestDatabase::~TestDatabase() {
    m_db.reset();
    ProgramFolder::setPath(QString());
}

QString TestDatabase::path() const {
    return m_dir.path() + QStringLiteral("/data/adjt.mdb");
}

namespace {

int bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    int v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

} // namespace

void TestDatabase::overwriteDataPage(const QString& table) {
    const int root = m_db->scalar("SELECT rootpage FROM sqlite_master WHERE type IN "
                                  "('table', 'index') AND name = ? COLLATE NOCASE",
                                  {table})
                         .toInt();
    const int pageSize = m_db->scalar("PRAGMA page_size").toInt();
    QVERIFY(root > 1);
    m_db.reset();

    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(root - 1) * pageSize));
    const QByteArray page = file.read(pageSize);
    int target = root;
    // An interior page of a table (5) or an index (2): take a child from the middle.
    if (quint8(page[0]) == 0x05 || quint8(page[0]) == 0x02) {
        const int cells = bigEndian(page, 3, 2);
        const int cell = bigEndian(page, 12 + 2 * (cells / 2), 2);
        target = bigEndian(page, cell, 4);
    }
    QVERIFY(file.seek(qint64(target - 1) * pageSize));
    QCOMPARE(file.write(QByteArray(pageSize, '\0')), qint64(pageSize));
    file.close();
    m_db = store::Database::open(path());
}
