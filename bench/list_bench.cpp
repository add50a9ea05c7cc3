// Times the employee list's queries on a database (e.g. one filled by qinghe_gen):
// opening every view, searching, filtering and sorting, and reading the first
// page of rows as the grid would.
//
//   list_bench PATH
#include "common/TextRules.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Medians of five runs, in milliseconds: elapsed time, and the process's CPU
// time, which stays meaningful when other work shares the machine.
struct Timing {
    double wall = 0;
    double cpu = 0;
};
Timing timeIt(const std::function<void()>& work) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const double c0 = cpuMs();
        work();
        cpus.push_back(cpuMs() - c0);
        walls.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[2], cpus[2]};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: list_bench PATH\n");
        return 2;
    }
    try {
        auto db = store::Database::open(QString::fromLocal8Bit(argv[1]));
        store::EmployeeListModel model(*db);
        QString firstDept, secondDept, secondParent;
        const QVector<store::Dept> depts = store::DeptStore(*db).all();
        for (const store::Dept& d : depts) {
            if (d.firstLevel && firstDept.isEmpty())
                firstDept = d.name;
            if (!d.firstLevel && secondDept.isEmpty()) {
                secondDept = d.name;
                for (const store::Dept& p : depts)
                    if (p.id == d.upId)
                        secondParent = p.name;
            }
        }
        // Opening a list and reading the rows a screen shows (40), as the grid does.
        auto show = [&](const store::RecordQuery& q) {
            return [&, q] {
                model.open(q);
                for (int r = 0; r < std::min(40, model.rowCount()); ++r)
                    for (int c = 0; c < model.columnCount(); ++c)
                        model.text(r, c);
            };
        };
        const QDate today = QDate::currentDate();
        struct Case {
            const char* name;
            store::RecordQuery query;
        };
        const Case cases[] = {
            {"all employees", store::filters::all()},
            {"company (working)", store::filters::working()},
            {"first-level department", store::filters::workingInFirstDept(firstDept)},
            {"second-level department",
             store::filters::workingInSecondDept(secondParent, secondDept)},
            {"search by number", store::filters::byNumber(QStringLiteral("050000"))},
            {"search by name part", store::filters::byNameContaining(QStringLiteral("明"))},
            {"filter men", store::filters::bySex(QStringLiteral("男"))},
            {"filter women", store::filters::bySex(QStringLiteral("女"))},
            {"filter joined this year", store::filters::joinedInYear(today)},
            {"filter joined this month", store::filters::joinedInMonth(today)},
            {"filter departed", store::filters::departed()},
        };
        for (const Case& c : cases) {
            const Timing ms = timeIt(show(c.query));
            std::printf("%-28s %8.1f ms  %8.1f ms cpu  (%d rows)\n", c.name, ms.wall, ms.cpu,
                        model.rowCount());
        }
        model.open(store::filters::all());
        for (const char* column : {"employee_id", "employee_name", "employee_birthday",
                                   "employee_joindate", "employee_startworkdate"}) {
            for (const char* dir : {" ASC", " DESC"}) {
                const QString order = QString::fromLatin1(column) + QString::fromLatin1(dir);
                const bool descending = std::strcmp(dir, " DESC") == 0;
                const Timing ms = timeIt([&] {
                    model.sort({store::SortKey{QString::fromLatin1(column), descending}});
                    for (int r = 0; r < 40; ++r)
                        model.text(r, 0);
                });
                std::printf("sort %-23s %8.1f ms  %8.1f ms cpu\n", qPrintable(order), ms.wall,
                            ms.cpu);
            }
        }
        // Scrolling to the end reads the last page.
        const Timing scroll = timeIt([&] {
            model.open(store::filters::all());
            for (int r = model.rowCount() - 40; r < model.rowCount(); ++r)
                model.text(r, 0);
        });
        std::printf("%-28s %8.1f ms  %8.1f ms cpu\n", "open and jump to last page", scroll.wall,
                    scroll.cpu);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
