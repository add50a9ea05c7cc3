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

#include <QProcessEnvironment>

namespace store {

// The connection file. Run from the build folder it is data/connection.ini beside the
// database; an installed program keeps it in the user's configuration folder
// ($XDG_CONFIG_HOME/qinghe/connection.ini).
QString connectionFilePath();

// The settings the connection file names; without the file, the SQLite file of the
// program folder. Throws DbError (in Chinese, naming the file) when the file is there
// but cannot be read or names no known engine.
ConnectionSettings loadConnectionSettings();
ConnectionSettings readConnectionFile(const QString& path);

// Writes the settings to the connection file, readable by its owner only, whole or not at
// all. No password is ever written. Throws DbError when the file cannot be written or
// the settings are not usable (see connectionProblem()).
void saveConnectionSettings(const ConnectionSettings& settings);
void writeConnectionFile(const QString& path, const ConnectionSettings& settings);

// What is wrong with the settings, in Chinese, or empty when they can be tried.
QString connectionProblem(const ConnectionSettings& settings);

// Which database, as the login dialog and messages show it: "本机文件 PATH" or
// "服务器 HOST:PORT/DATABASE".
QString describeConnection(const ConnectionSettings& settings);

// A value as libpq reads it in a connection string: in single quotes, with backslash
// and quote escaped, so that no value can end itself and add another keyword.
QString libpqQuoted(const QString& value);
// The server's connection string (keyword='value' ...), only the fields that are set.
QString libpqConnectionString(const ConnectionSettings& settings);

// The environment for libpq's programs (pg_dump, pg_restore, psql): base with PGHOST,
// PGPORT, PGDATABASE, PGUSER, PGSERVICE and PGPASSFILE set from the fields that are set.
// A field left empty falls back to the same place as in the program's own connection
// (the service file, the caller's environment, libpq's default). Never a password.
QProcessEnvironment
libpqEnvironment(const ConnectionSettings& settings,
                 const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment());

} // namespace store
