// Times the distribution charts and the employee card on a database (e.g. one
// filled by qinghe_gen): each chart counted and drawn, the card window opened
// on the whole list, paging, and PDF, HTML and RTF files of 1,000 cards.
//
//   chart_card_bench PATH
#include "common/ProgramFolder.h"
#include "employees/CardExport.h"
#include "employees/CardPages.h"
#include "employees/UEmployeeCard.h"
#include "queries/ChartKinds.h"
#include "queries/UDbchart.h"
#include "store/Database.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median of runs, in milliseconds.
double timeIt(const std::function<void()>& work, int runs = 5) {
    // Each run's wall time is kept in milliseconds. After sorting, the middle entry is the result:
    // with the default 5 runs it is times[2], the third fastest, and with 1 run it is that run's
    // time.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Unless the caller chose a Qt platform, the offscreen one is used, so windows can be shown
    // and grabbed with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_card_bench PATH\n");
        return 2;
    }
    auto db = store::Database::open(QString::fromLocal8Bit(argv[1]));
    // The snapshot goes to a scratch program folder, not beside the database.
    QTemporaryDir folder;
    // The scratch folder and everything written into it are removed when folder goes out of scope
    // at the end of main.
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    ProgramFolder::setPath(folder.path());

    store::EmployeeListModel list(*db);
    list.open(store::filters::all());
    std::printf("employees: %d\n\n", list.rowCount());

    std::printf("%-14s %8s %10s %12s\n", "chart", "groups", "count ms", "window ms");
    // The kind's index into charts::kinds() is what TForm_DBChart is given, so each chart is
    // counted and drawn from the same entry.
    for (int kind = 0; kind < int(charts::kinds().size()); ++kind) {
        int groups = 0;
        const charts::ChartKind& k = charts::kinds()[kind];
        // The count alone is timed apart from the window, so the window column shows what
        // building, showing and painting add on top of it.
        const double counted = timeIt([&] { store::countEmployees(*db, k.column, k.grouping); });
        const double ms = timeIt([&] {
            TForm_DBChart chart(*db, kind);
            chart.resize(900, 600);
            chart.show();
            // Drawn: both charts painted once.
            chart.DBChart1->grab();
            chart.DBChart2->grab();
            // groups is overwritten on each run, so the printed figure comes from the last of the
            // five windows.
            groups = int(chart.groups().size());
        });
        std::printf("%-14s %8d %10.1f %12.1f\n", qPrintable(k.item), groups, counted, ms);
    }

    std::printf("\n");
    const int middle = list.rowCount() / 2;
    // Each run builds a new card window on the full list. As the printed line says, that includes
    // writing the snapshot, whose file size is read afterwards through snapshotPath().
    const double open = timeIt([&] {
        TForm_EmployeeCard cardWindow(*db, list, middle);
        cardWindow.show();
        cardWindow.Preview->grab();
    });
    std::printf("card window opened on %d rows (snapshot written, page drawn): %.1f ms\n",
                list.rowCount(), open);
    std::printf("snapshot file: %lld bytes\n",
                QFileInfo(TForm_EmployeeCard::snapshotPath()).size());
    {
        // One window stays open for all 21 clicks, so each timed step is only the page turn and
        // its paint. The median of 21 is the 11th fastest.
        TForm_EmployeeCard cardWindow(*db, list, middle);
        cardWindow.show();
        const double next = timeIt(
            [&] {
                cardWindow.BTNextPage->click();
                cardWindow.Preview->grab();
            },
            21);
        std::printf("next page, drawn: %.1f ms (median of 21)\n", next);
    }

    card::Snapshot first;
    {
        card::Snapshot all = card::takeSnapshot(*db, list.query());
        first.employeeIds = all.employeeIds.mid(0, 1000);
    }
    // The pages are built once, outside the timing, so each file time measures only
    // card::writeFile.
    const card::Pages pages(*db, first, QStringLiteral("某某单位"), QDate::currentDate());
    for (const auto& [format, name] :
         {std::pair{card::FileFormat::Pdf, "pdf"}, std::pair{card::FileFormat::Html, "html"},
          std::pair{card::FileFormat::Rtf, "rtf"}}) {
        const QString path = folder.path() + QStringLiteral("/cards.") + QString::fromLatin1(name);
        // A single run (runs = 1) is timed, and the file's size is read after it is written.
        const double ms = timeIt([&] { card::writeFile(path, format, pages); }, 1);
        std::printf("%s of %d cards: %.0f ms, %lld bytes\n", name, pages.count(), ms,
                    QFileInfo(path).size());
    }
    return 0;
}
