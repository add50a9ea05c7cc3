// Export speed on a large employee list. Runs only when QINGHE_EXPORT_PERF names
// a database file (e.g. one filled by bench/qinghe_gen --employees 100000);
// prints the time and size per format, without and with the progress dialog, and
// checks each stays under 2 seconds per 100,000 rows.
// Measure with an optimised build (Release or RelWithDebInfo, as `make` builds).
#include "common/ProgressDialog.h"
#include "output/ExportGrid.h"
#include "output/GridExport.h"
#include "output/RecordGrid.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

using output::Format;

namespace {

// The program's dialog, timing itself: the time spent in its updates (the
// clock reads, the dialog repainting, the windows' events) is its whole cost
// beyond one comparison per row. Both the wall clock (which on a busy machine
// also counts waiting for the display server) and this thread's CPU time.
class TimedProgress : public QtProgress {
public:
    qint64 insideNs = 0;
    qint64 insideCpuNs = 0;
    int calls = 0;

protected:
    bool reached(qint64 done) override {
        timespec cpu0{}, cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        QElapsedTimer t;
        t.start();
        const bool go = QtProgress::reached(done);
        insideNs += t.nsecsElapsed();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        insideCpuNs += (cpu1.tv_sec - cpu0.tv_sec) * 1000000000LL + (cpu1.tv_nsec - cpu0.tv_nsec);
        ++calls;
        return go;
    }
};

// CPU time of this process: steadier than the wall clock on a busy machine.
qint64 cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

class TestOutputPerf : public QObject {
    Q_OBJECT
private slots:
    void exportEveryFormat_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("maxRows"); // 0: the whole list
        QTest::addColumn<bool>("dialog");
        for (bool dialog : {false, true}) {
            const char* with = dialog ? " with dialog" : "";
            QTest::newRow(qPrintable(QString("text%1").arg(with)))
                << int(Format::Text) << 0 << dialog;
            QTest::newRow(qPrintable(QString("csv%1").arg(with)))
                << int(Format::Csv) << 0 << dialog;
            QTest::newRow(qPrintable(QString("html%1").arg(with)))
                << int(Format::Html) << 0 << dialog;
            QTest::newRow(qPrintable(QString("rtf%1").arg(with)))
                << int(Format::Rtf) << 0 << dialog;
            // A worksheet holds 65536 rows: titles, records, footer.
            QTest::newRow(qPrintable(QString("xls%1").arg(with)))
                << int(Format::Xls) << 65534 << dialog;
        }
    }

    void exportEveryFormat() {
        const QString dbPath = qEnvironmentVariable("QINGHE_EXPORT_PERF");
        if (dbPath.isEmpty())
            QSKIP("set QINGHE_EXPORT_PERF to a database file to measure");
        QFETCH(int, format);
        QFETCH(int, maxRows);
        QFETCH(bool, dialog);
        auto db = store::Database::open(dbPath);
        store::EmployeeListModel model(*db);
        store::RecordQuery query;
        if (maxRows > 0)
            query.where("rowid", store::Condition::LessOrEqual, maxRows);
        model.open(query);
        QTableView grid;
        grid.setObjectName(QStringLiteral("DBGridEhEmployee"));
        grid.setModel(&model);
        grid.show(); // the dialog over a window that repaints, as in the program

        QTemporaryDir dir;
        const QString path = dir.filePath("out." + output::extension(Format(format)));
        TimedProgress shown;
        const qint64 cpuBefore = cpuMs();
        QElapsedTimer timer;
        timer.start();
        {
            // As the main window's commands read the list; the dialog as they show it.
            ProgressRun run("正在导出到 " + QFileInfo(path).fileName(), "行", model.rowCount(),
                            &grid, dialog ? static_cast<Progress&>(shown) : Progress::current());
            QVERIFY(output::writeGridFile(
                path,
                output::gridFromRecordList(model, output::visibleColumns(grid), grid.objectName()),
                Format(format), &run));
        }
        const qint64 ms = timer.elapsed();
        const qint64 cpu = cpuMs() - cpuBefore;
        qInfo("%s%s: %d rows x %d columns in %lld ms (CPU %lld ms), %lld bytes",
              qPrintable(output::extension(Format(format))), dialog ? " with dialog" : "",
              model.rowCount(), model.columnCount(), ms, cpu, QFileInfo(path).size());
        if (dialog)
            qInfo("  the dialog's updates: %d calls, %.1f ms (%.2f %% of the export's time), "
                  "CPU %.1f ms (%.2f %% of its CPU time)",
                  shown.calls, shown.insideNs / 1e6, shown.insideNs / 1e4 / double(ms),
                  shown.insideCpuNs / 1e6, shown.insideCpuNs / 1e4 / double(qMax<qint64>(1, cpu)));
        const qint64 limit = qMax<qint64>(2000, 2000LL * model.rowCount() / 100000);
        QVERIFY2(ms < limit, qPrintable(QString::number(ms) + " ms"));
    }
};

QTEST_MAIN(TestOutputPerf)
#include "test_output_perf.moc"
