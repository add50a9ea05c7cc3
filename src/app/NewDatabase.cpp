// Creates a fresh database with the content of a new installation: the settings
// row, the user admin, every other table empty.
//
//   qinghe_newdb [--admin-password-file FILE] [PATH]
//
// PATH defaults to data/adjt.mdb below the folder of the program. Without a
// password file, admin has no password and the first start asks for one. The
// password is read from a file (or "-" for standard input) so that it never
// shows in a process list.
#include "common/ProgramFolder.h"
#include "store/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a fresh personnel database."));
    parser.addHelpOption();
    QCommandLineOption passwordFile(QStringLiteral("admin-password-file"),
                                    QStringLiteral("Read the initial admin password from FILE "
                                                   "(first line; - for standard input)."),
                                    QStringLiteral("FILE"));
    parser.addOption(passwordFile);
    parser.addPositionalArgument(QStringLiteral("path"),
                                 QStringLiteral("Database file (default: data/adjt.mdb beside "
                                                "the program)."));
    parser.process(app);

    QString password;
    if (parser.isSet(passwordFile)) {
        QFile f;
        const QString name = parser.value(passwordFile);
        const bool ok = name == QLatin1String("-")
                            ? f.open(stdin, QIODevice::ReadOnly)
                            : (f.setFileName(name), f.open(QIODevice::ReadOnly));
        if (!ok) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(name));
            return 2;
        }
        password = QString::fromUtf8(f.readLine());
        while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
            password.chop(1);
    }

    const QStringList args = parser.positionalArguments();
    const QString path = args.isEmpty() ? ProgramFolder::databasePath() : args.first();
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        store::Database::create(path, password);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("created %s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}
