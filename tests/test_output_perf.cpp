// Export speed on a large employee list. Runs only when QINGHE_EXPORT_PERF names
// a database file (e.g. one filled by bench/qinghe_gen --employees 100000);
// prints the time and size per format and checks each stays under 2 seconds.
// Measure with an optimised build (Release or RelWithDebInfo, as `make` builds).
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
        QTest::newRow("text") << int(Format::Text) << 0;
        QTest::newRow("csv") << int(Format::Csv) << 0;
        QTest::newRow("html") << int(Format::Html) << 0;
        QTest::newRow("rtf") << int(Format::Rtf) << 0;
        // A worksheet holds 65536 rows: titles, records, footer.
        QTest::newRow("xls") << int(Format::Xls) << 65534;
    }

    void exportEveryFormat() {
        const QString dbPath = qEnvironmentVariable("QINGHE_EXPORT_PERF");
        if (dbPath.isEmpty())
            QSKIP("set QINGHE_EXPORT_PERF to a database file to measure");
        QFETCH(int, format);
        QFETCH(int, maxRows);
        auto db = store::Database::open(dbPath);
        store::EmployeeListModel model(*db);
        store::RecordQuery query;
        if (maxRows > 0)
            query.where("rowid", store::Condition::LessOrEqual, maxRows);
        model.open(query);
        QTableView grid;
        grid.setObjectName(QStringLiteral("DBGridEhEmployee"));
        grid.setModel(&model);

        QTemporaryDir dir;
        const QString path = dir.filePath("out." + output::extension(Format(format)));
        QElapsedTimer timer;
        timer.start();
        // As the main window's commands read the list.
        output::writeGridFile(
            path,
            output::gridFromRecordList(model, output::visibleColumns(grid), grid.objectName()),
            Format(format));
        const qint64 ms = timer.elapsed();
        qInfo("%s: %d rows x %d columns in %lld ms, %lld bytes",
              qPrintable(output::extension(Format(format))), model.rowCount(), model.columnCount(),
              ms, QFileInfo(path).size());
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms) + " ms"));
    }
};

QTEST_MAIN(TestOutputPerf)
#include "test_output_perf.moc"
