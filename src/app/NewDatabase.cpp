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
#include "common/PasswordFile.h"
#include "common/ProgramFolder.h"
#include "common/TerminalProgress.h"
#include "store/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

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
