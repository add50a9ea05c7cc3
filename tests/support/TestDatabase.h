#pragma once

#include "store/Database.h"

#include <QTemporaryDir>
#include <memory>

// A temporary program folder holding a fresh database (data/adjt.mdb), with the
// program folder pointed at it while the fixture lives.
class TestDatabase {
public:
    // The admin password of the fixture database.
    static QString adminPassword() { return QStringLiteral("admin"); }

    explicit TestDatabase(bool open = true);
    ~TestDatabase();

    QString folder() const { return m_dir.path(); }
    QString path() const;
    store::Database& db() { return *m_db; }
    // Closes the fixture's own connection (e.g. before the main window opens one).
    void close() { m_db.reset(); }

    // Damages the file as a failing disk would: overwrites one page of a table or
    // an index with zeros (for one of several pages, a leaf from the middle, so that
    // the rows before it still read), then opens the connection again.
    void overwriteDataPage(const QString& table);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::Database> m_db;
};
