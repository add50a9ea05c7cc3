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

using output::Format;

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
        QtProgress shown;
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
        qInfo("%s%s: %d rows x %d columns in %lld ms, %lld bytes",
              qPrintable(output::extension(Format(format))), dialog ? " with dialog" : "",
              model.rowCount(), model.columnCount(), ms, QFileInfo(path).size());
        const qint64 limit = qMax<qint64>(2000, 2000LL * model.rowCount() / 100000);
        QVERIFY2(ms < limit, qPrintable(QString::number(ms) + " ms"));
    }
};

QTEST_MAIN(TestOutputPerf)
#include "test_output_perf.moc"
