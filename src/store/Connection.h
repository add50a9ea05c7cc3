#pragma once

#include <QString>

namespace store {

// Which engine keeps the data: the SQLite file beside the program (the default),
// or a PostgreSQL server shared by an office.
enum class Engine { SQLite, PostgreSQL };

// Where the database is. Read from the connection file (data/connection.ini, or the
// user's configuration folder for an installed program); without that file the
// program uses its SQLite file. Never holds a server password: libpq finds it in
// its password file or service file, or the program asks for it at start.
struct ConnectionSettings {
    Engine engine = Engine::SQLite;

    // SQLite: the database file.
    QString file;

    // PostgreSQL: a host name, or a socket folder (a path starting with '/').
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // Optional: a libpq service name (pg_service.conf) and a password file (.pgpass form).
    QString service;
    QString passFile;

    bool isServer() const { return engine == Engine::PostgreSQL; }
};

} // namespace store
