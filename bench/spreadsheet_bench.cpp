// Times the spreadsheet round trip on a generated database. One piece of work
// per run, so that each run's peak memory is its own:
//
//   spreadsheet_bench export csv|xlsx DB OUT   the employee list, every column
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

#include <QCoreApplication>
#include <QElapsedTimer>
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

int exportList(const QString& format, const QString& db, const QString& out) {
    auto database = store::Database::openReadOnly(db);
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
        if (a.size() == 4 && (a[1] == QLatin1String("import") || a[1] == QLatin1String("preview")))
            return importFile(a[2], a[3], a[1] == QLatin1String("import"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::fprintf(stderr, "usage: spreadsheet_bench export csv|xlsx DB OUT\n"
                         "       spreadsheet_bench import|preview FILE DB\n");
    return 2;
}
