// Creates a fresh database with the content of a new installation: the settings
// row, the user admin, every other table empty.
//
//   qinghe_newdb [--admin-password-file FILE] [PATH]
//
// PATH defaults to data/adjt.mdb below the folder of the program and is taken
// literally (no SQLite URI). Without a password file, admin has no password and
// the first start asks for one. The password is read from a file (or "-" for
// standard input) so that it never shows in a process list.
//
// The database is built under a temporary name beside PATH and renamed into
// place when it is whole, so an interrupted run (Ctrl+C, SIGTERM) leaves no
// file at PATH; an existing file is never replaced.
//
//   qinghe_newdb [--admin-password-file FILE] --server CONNECTION
//   qinghe_newdb --copy FILE --server CONNECTION
//   qinghe_newdb --server CONNECTION --copy-to FILE
//
// CONNECTION names an empty database on a PostgreSQL server in libpq's words,
// "host=… port=… dbname=… user=…" (service=… and passfile=… too; never a
// password). The first form creates the tables there with the content of a new
// installation; the second copies the database file FILE there instead, in one
// transaction, and compares every table's row count after. Both refuse a database
// that already holds tables. The third is the way back: it copies the database
// CONNECTION into the new file FILE (never replacing a file), the same way.
#include "common/PasswordFile.h"
#include "common/ProgramFolder.h"
#include "common/TerminalProgress.h"
#include "store/Database.h"
#include "store/ServerCopy.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// --server --copy-to FILE: the server's database into a new file.
int copyBack(const store::ConnectionSettings& where, const QString& file) {
    QElapsedTimer timer;
    timer.start();
    auto source = store::Database::open(where);
    TerminalProgress::stopOnSignals();
    TerminalProgress progress;
    Progress::install(&progress);
    store::CopiedRows copied;
    const bool whole = store::copyToFile(*source, file, &copied);
    Progress::install(nullptr);
    if (!whole) {
        std::fprintf(stderr, "qinghe_newdb: stopped; %s was not created\n",
                     qPrintable(QDir::toNativeSeparators(file)));
        return 128 + TerminalProgress::stopSignal();
    }
    for (const auto& [table, rows] : copied)
        std::printf("%-20s %lld rows\n", qPrintable(table), static_cast<long long>(rows));
    std::printf("copied %s to %s in %lld ms; every table's row count checked\n",
                qPrintable(source->path()), qPrintable(QDir::toNativeSeparators(file)),
                static_cast<long long>(timer.elapsed()));
    return 0;
}

// --server, with or without --copy or --copy-to.
int onServer(const QString& connection, const QString& copyFrom, const QString& copyTo,
             const QString& password) {
    QElapsedTimer timer;
    timer.start();
    try {
        const store::ConnectionSettings where = store::connectionFromArgument(connection);
        if (!where.isServer()) {
            std::fprintf(stderr, "qinghe_newdb: --server needs a connection such as "
                                 "\"host=HOST port=PORT dbname=NAME user=USER\"\n");
            return 2;
        }
        if (!copyTo.isEmpty())
            return copyBack(where, copyTo);
        if (copyFrom.isEmpty()) {
            store::Database::create(where, password);
            std::printf("created the tables on %s in %lld ms\n",
                        qPrintable(store::Database::open(where)->path()),
                        static_cast<long long>(timer.elapsed()));
            return 0;
        }
        auto source = store::Database::openReadOnly(copyFrom);
        TerminalProgress::stopOnSignals();
        TerminalProgress progress;
        Progress::install(&progress);
        store::CopiedRows copied;
        const bool whole = store::copyToServer(*source, where, &copied);
        Progress::install(nullptr);
        if (!whole) {
            std::fprintf(stderr, "qinghe_newdb: stopped; nothing was copied\n");
            return 128 + TerminalProgress::stopSignal();
        }
        for (const auto& [table, rows] : copied)
            std::printf("%-20s %lld rows\n", qPrintable(table), static_cast<long long>(rows));
        std::printf("copied %s to %s in %lld ms; every table's row count checked\n",
                    qPrintable(QDir::toNativeSeparators(copyFrom)),
                    qPrintable(store::Database::open(where)->path()),
                    static_cast<long long>(timer.elapsed()));
        return 0;
    } catch (const store::DbError& e) {
        Progress::install(nullptr);
        std::fprintf(stderr, "qinghe_newdb: %s\n", qPrintable(e.text()));
        return 1;
    }
}

void removeDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a fresh personnel database."));
    parser.addHelpOption();
    QCommandLineOption passwordFile(QStringLiteral("admin-password-file"),
                                    QStringLiteral("Read the initial admin password from FILE "
                                                   "(first line, as typed; - for standard input)."),
                                    QStringLiteral("FILE"));
    parser.addOption(passwordFile);
    QCommandLineOption server(QStringLiteral("server"),
                              QStringLiteral("Create the tables in the empty database CONNECTION "
                                             "on a PostgreSQL server (\"host=… port=… dbname=… "
                                             "user=…\")."),
                              QStringLiteral("CONNECTION"));
    parser.addOption(server);
    QCommandLineOption copy(QStringLiteral("copy"),
                            QStringLiteral("With --server: copy the database file FILE there "
                                           "instead of creating a new database."),
                            QStringLiteral("FILE"));
    parser.addOption(copy);
    QCommandLineOption copyTo(QStringLiteral("copy-to"),
                              QStringLiteral("With --server: copy the database CONNECTION into "
                                             "the new database file FILE."),
                              QStringLiteral("FILE"));
    parser.addOption(copyTo);
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("Database file (default: data/adjt.mdb beside "
                                                "the program)."));
    parser.process(app);

    QString password;
    if (parser.isSet(passwordFile)) {
        QString why;
        if (!readPasswordFile(parser.value(passwordFile), &password, &why)) {
            std::fprintf(stderr, "qinghe_newdb: cannot read %s: %s\n",
                         qPrintable(parser.value(passwordFile)), qPrintable(why));
            return 2;
        }
    }

    if (parser.isSet(server)) {
        if (!parser.positionalArguments().isEmpty()) {
            std::fprintf(stderr, "qinghe_newdb: --server takes no PATH\n");
            return 2;
        }
        if (parser.isSet(copy) && parser.isSet(copyTo)) {
            std::fprintf(stderr, "qinghe_newdb: --copy and --copy-to go in opposite ways; "
                                 "give one\n");
            return 2;
        }
        return onServer(parser.value(server), parser.value(copy), parser.value(copyTo), password);
    }
    if (parser.isSet(copy) || parser.isSet(copyTo)) {
        std::fprintf(stderr, "qinghe_newdb: --copy and --copy-to need --server CONNECTION\n");
        return 2;
    }

    const QStringList args = parser.positionalArguments();
    const QString path = args.isEmpty() ? ProgramFolder::databasePath() : args.first();
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "qinghe_newdb: %s exists already; it is left as it is\n",
                     qPrintable(shown));
        return 1;
    }
    TerminalProgress::stopOnSignals();
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString building = QStringLiteral("%1.%2.tmp").arg(path).arg(app.applicationPid());
    try {
        store::Database::create(building, password);
    } catch (const store::DbError& e) {
        removeDatabaseFile(building);
        std::fprintf(stderr, "qinghe_newdb: cannot create %s: %s\n", qPrintable(shown),
                     qPrintable(e.text()));
        return 1;
    }
    if (TerminalProgress::stopSignal() != 0) {
        removeDatabaseFile(building);
        std::fprintf(stderr, "qinghe_newdb: interrupted; %s was not created\n", qPrintable(shown));
        return 128 + TerminalProgress::stopSignal();
    }
    // rename() never replaces a file that appeared at PATH meanwhile.
    if (!QFile::rename(building, path)) {
        removeDatabaseFile(building);
        std::fprintf(stderr, "qinghe_newdb: cannot create %s\n", qPrintable(shown));
        return 1;
    }
    // Success is reported only for a file that is there and opens as a database.
    try {
        store::Database::open(path);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "qinghe_newdb: %s does not open as a database: %s\n",
                     qPrintable(shown), qPrintable(e.text()));
        return 1;
    }
    std::printf("created %s in %lld ms\n", qPrintable(shown),
                static_cast<long long>(timer.elapsed()));
    return 0;
}
