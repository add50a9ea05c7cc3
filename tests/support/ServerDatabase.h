#pragma once

#include "store/Connection.h"

#include <QString>

// The PostgreSQL server the tests use: the test command starts a throwaway one and
// names it in QINGHE_TEST_PG ("host=SOCKETDIR port=PORT user=NAME"). A test that needs
// it fails, saying so, when the variable is missing.
namespace serverdb {

// The server's maintenance database ("postgres").
store::ConnectionSettings fromEnvironment();

// A new empty database on that server, dropped again when the value goes.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const store::ConnectionSettings& settings() const { return m_settings; }
    // Runs SQL through psql on the scratch database and returns what it printed
    // (unaligned, tuples only); an error ends the test program with psql's words.
    QString psql(const QString& sql) const;
    // Makes it a database of the program (the settings row and admin, whose password
    // is "admin").
    void createProgramTables() const;

private:
    store::ConnectionSettings m_settings;
};

} // namespace serverdb
