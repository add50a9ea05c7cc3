// Times the maintenance work of the store on a database (e.g. one filled by
// qinghe_gen and prepared with bench/renumber_data.sql):
//
//   maintenance_bench renumber PATH          renumbers every employee
//   maintenance_bench initialise PATH        empties all but the users
//   maintenance_bench backup PATH TARGET     copies the open database to TARGET
//   maintenance_bench restore BACKUP TARGET  checks BACKUP and copies it over TARGET
//
// Prints the time taken in milliseconds; the copies also print their throughput.
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Initialisation.h"
#include "store/Renumbering.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: maintenance_bench renumber|initialise PATH\n"
                         "       maintenance_bench backup PATH TARGET\n"
                         "       maintenance_bench restore BACKUP TARGET\n");
    return 2;
}

void copied(const char* what, const QString& file, qint64 ns) {
    const double mb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::printf("%s: %.1f ms, %.1f MiB, %.0f MiB/s\n", what, double(ns) / 1e6, mb,
                mb / (double(ns) / 1e9));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return usage();
    const char* command = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    try {
        QElapsedTimer timer;
        if (std::strcmp(command, "renumber") == 0 && argc == 3) {
            auto db = store::Database::open(path);
            timer.start();
            const store::RenumberResult r = store::renumberEmployees(*db);
            std::printf("renumber: %.1f ms, %lld employees, %d numbers changed\n",
                        double(timer.nsecsElapsed()) / 1e6, r.employees, r.changed);
        } else if (std::strcmp(command, "initialise") == 0 && argc == 3) {
            auto db = store::Database::open(path);
            timer.start();
            store::initialiseDatabase(*db);
            std::printf("initialise: %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
        } else if (std::strcmp(command, "backup") == 0 && argc == 4) {
            auto db = store::Database::open(path);
            timer.start();
            store::backupDatabase(*db, QString::fromLocal8Bit(argv[3]));
            copied("backup", path, timer.nsecsElapsed());
        } else if (std::strcmp(command, "restore") == 0 && argc == 4) {
            timer.start();
            store::restoreDatabase(path, QString::fromLocal8Bit(argv[3]));
            copied("restore", path, timer.nsecsElapsed());
        } else {
            return usage();
        }
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
