#include "TestDatabase.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>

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
