// Times the spreadsheet round trip on a generated database. One piece of work
// per run, so that each run's peak memory is its own:
//
//   spreadsheet_bench export csv|xlsx DB OUT   the employee list, every column
//   spreadsheet_bench csv-psql SERVER DIR [RUNS]
//                                              the CSV export of the employee list
//                                              on a server against psql's \copy of
//                                              the same columns, alternately
//   spreadsheet_bench import FILE DB           read, preview (checks), store;
//                                              DB is changed: use a copy
//   spreadsheet_bench preview FILE DB          read and preview only
//
// Prints the seconds of each step and the peak resident memory.
#include "common/Progress.h"
#include "importing/ImportPlan.h"
#include "importing/ImportStore.h"
#include "importing/SheetReader.h"
#include "output/ExportGrid.h"
#include "output/RecordGrid.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"
#include "store/RecordQuery.h"
#include "store/ServerCopy.h"
#include "store/ServerCursor.h"
#include "store/Tables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double g_cpuMark = 0;

// Wall clock and, beside it, the CPU time of the step: on a shared machine the
// wall clock also counts the time spent waiting for other programs.
void report(const char* step, const QElapsedTimer& t) {
    const double cpu = cpuSeconds();
    std::printf("%-10s %8.2f s   (cpu %6.2f s)\n", step, double(t.nsecsElapsed()) / 1e9,
                cpu - g_cpuMark);
    g_cpuMark = cpu;
}

struct CpuMark {
    CpuMark() { g_cpuMark = cpuSeconds(); }
};

void peakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %6ld MB\n", usage.ru_maxrss / 1024);
    // CPU time beside the wall clock: on a shared machine the latter waits for others.
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("cpu (whole run) %6.2f s\n", cpu);
}

std::unique_ptr<store::Database> openDatabase(const QString& db) {
    const store::ConnectionSettings where = store::connectionFromArgument(db);
    return where.isServer() ? store::Database::open(where) : store::Database::openReadOnly(db);
}

int exportList(const QString& format, const QString& db, const QString& out) {
    auto database = openDatabase(db);
    store::EmployeeListModel model(*database);
    model.open(store::RecordQuery::all());
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns << c;
    const output::Grid grid =
        output::gridFromRecordList(model, columns, QStringLiteral("DBGridEhEmployee"));
    QElapsedTimer t;
    CpuMark mark;
    t.start();
    output::writeGridFile(
        out, grid, format == QLatin1String("xlsx") ? output::Format::Xlsx : output::Format::Csv);
    std::printf("%lld rows, %lld columns\n", qint64(grid.rowCount), qint64(grid.columns.size()));
    report(qPrintable(format), t);
    peakMemory();
    return 0;
}

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The program's CSV export of the whole employee list (every column, the list's
// order) against psql writing the same statement's rows with \copy, alternating
// which goes first. The program's time runs from building the grid (its cursor
// connects then) to the renamed file; psql's from starting the process to its end.
int csvAgainstPsql(const QString& server, const QString& dir, int runs) {
    const store::ConnectionSettings where = store::connectionFromArgument(server);
    if (!where.isServer())
        throw AppError(QStringLiteral("csv-psql needs a server connection"));
    auto database = store::Database::open(where);
    store::EmployeeListModel model(*database);
    model.open(store::RecordQuery::all());
    QList<int> columns;
    QStringList names;
    for (int c = 0; c < model.columnCount(); ++c) {
        columns << c;
        names << model.shownColumns().at(c).name;
    }
    const store::BuiltQuery built =
        store::buildQuery(model.table(), model.query(), database->engine());
    const QString sql = built.select(model.table(), names);
    std::printf("%d rows, %lld columns\n%s\n", model.rowCount(), qint64(names.size()),
                qPrintable(sql));
    const QString ours = dir + QStringLiteral("/ours.csv");
    const QString theirs = dir + QStringLiteral("/psql.csv");
    QList<double> ourWall, ourCpu, psqlWall, psqlCpu;
    auto runOurs = [&] {
        QElapsedTimer t;
        const double cpu = cpuSeconds();
        t.start();
        const output::Grid grid =
            output::gridFromRecordList(model, columns, QStringLiteral("DBGridEhEmployee"));
        output::writeGridFile(ours, grid, output::Format::Csv);
        ourWall << double(t.nsecsElapsed()) / 1e6;
        ourCpu << (cpuSeconds() - cpu) * 1e3;
    };
    auto runPsql = [&] {
        QElapsedTimer t;
        const double cpu = childCpuSeconds();
        t.start();
        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                    QString::fromUtf8(store::ServerCursor::connectionString(where)),
                    QStringLiteral("-c"),
                    QStringLiteral("\\copy (%1) to '%2' csv").arg(sql, theirs)});
        if (!psql.waitForFinished(-1) || psql.exitCode() != 0)
            throw AppError(QString::fromLocal8Bit(psql.readAllStandardError()));
        psqlWall << double(t.nsecsElapsed()) / 1e6;
        psqlCpu << (childCpuSeconds() - cpu) * 1e3;
    };
    for (int r = 0; r < runs; ++r) {
        if (r % 2) {
            runPsql();
            runOurs();
        } else {
            runOurs();
            runPsql();
        }
        std::printf("run %d: ours %8.0f ms (cpu %6.0f)   psql %8.0f ms (cpu %6.0f)\n", r + 1,
                    ourWall.last(), ourCpu.last(), psqlWall.last(), psqlCpu.last());
        std::fflush(stdout);
    }
    const double ow = median(ourWall), pw = median(psqlWall);
    std::printf("median of %d: ours %.0f ms (cpu %.0f ms), %lld bytes; psql %.0f ms (cpu %.0f "
                "ms), %lld bytes; ratio %.2f (cpu %.2f)\n",
                runs, ow, median(ourCpu), qint64(QFileInfo(ours).size()), pw, median(psqlCpu),
                qint64(QFileInfo(theirs).size()), ow / pw, median(ourCpu) / median(psqlCpu));
    return 0;
}

int importFile(const QString& file, const QString& db, bool store) {
    auto database = store::Database::open(db);
    QElapsedTimer t;
    CpuMark mark;
    t.start();
    const importing::Workbook book = importing::readWorkbook(file);
    report("read", t);
    const importing::Sheet& sheet = book.sheets.first();
    t.restart();
    g_cpuMark = cpuSeconds();
    const importing::ColumnMapping mapping = importing::matchColumns(sheet.rows.first());
    importing::ImportOptions options;
    options.createDepts = true;
    const importing::ImportPlan plan = importing::planImport(*database, sheet, mapping, options);
    report("preview", t);
    std::printf("rows %lld: new %d, update %d, skip %d, refused %d\n", qint64(plan.rows.size()),
                plan.added, plan.updated, plan.skipped, plan.refused);
    if (!store) {
        peakMemory();
        return 0;
    }
    t.restart();
    g_cpuMark = cpuSeconds();
    const importing::ImportResult result =
        importing::storeAccepted(*database, sheet, mapping, plan, nullptr);
    report("store", t);
    std::printf("%s\n", qPrintable(importing::summaryText(result)));
    peakMemory();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    try {
        if (a.size() == 5 && a[1] == QLatin1String("export"))
            return exportList(a[2], a[3], a[4]);
        if ((a.size() == 4 || a.size() == 5) && a[1] == QLatin1String("csv-psql"))
            return csvAgainstPsql(a[2], a[3], a.size() == 5 ? a[4].toInt() : 5);
        if (a.size() == 4 && (a[1] == QLatin1String("import") || a[1] == QLatin1String("preview")))
            return importFile(a[2], a[3], a[1] == QLatin1String("import"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::fprintf(stderr, "usage: spreadsheet_bench export csv|xlsx DB OUT\n"
                         "       spreadsheet_bench csv-psql SERVER DIR [RUNS]\n"
                         "       spreadsheet_bench import|preview FILE DB\n");
    return 2;
}
