// Times the query and statistics windows on a database (e.g. one filled by
// qinghe_gen): each find, combination, date-range, birthday and contract query,
// the seniority window and its threshold, and the record statistics, each
// until its first screen of rows is painted. Runs offscreen:
//
//   QT_QPA_PLATFORM=offscreen query_bench PATH [EXPORT_FOLDER]
//
// With EXPORT_FOLDER, also times exporting the whole seniority list as text.
#include "BenchSupport.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/Prompts.h"
#include "queries/MainList.h"
#include "queries/UAtTerm.h"
#include "queries/UCombinationQuery.h"
#include "queries/UDataRecord.h"
#include "queries/UFindEmployee.h"
#include "queries/UQueryForDate.h"
#include "queries/UWorkAge.h"
#include "queries/WorkAgeList.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeListModel.h"

#include <QStandardItemModel>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Answers every prompt without a window; the save dialog from a queue.
// Median of five runs, in milliseconds.
double timeIt(const std::function<void()>& work) {
    // Each run builds its window or query again, so the five runs do the same work and no single
    // slow or fast run decides the figure.
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    // After sorting, index 2 of the five is the median.
    return runs[2];
}

void report(const char* name, double ms, int rows) {
    std::printf("%-46s %8.1f ms  (%d rows)\n", name, ms, rows);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: query_bench PATH [EXPORT_FOLDER]\n");
        return 2;
    }
    bench::QuietPrompts prompts(true, false);
    // Installed for the whole run so that no prompt opens a window.
    Prompts::install(&prompts);
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // ProgramFolder is pointed at the database's folder before any window opens.
        ProgramFolder::setPath(QFileInfo(path).absolutePath());
        auto db = store::Database::open(path);
        QString firstDept;
        // The first first-level department found is used by the combination query; it stays empty
        // when there is none.
        for (const store::Dept& d : store::DeptStore(*db).all())
            if (d.firstLevel && firstDept.isEmpty())
                firstDept = d.name;

        // The main list as the main window shows it: a grid the size of a screen.
        store::EmployeeListModel list(*db);
        QTableView grid;
        grid.setModel(&list);
        // A visible 1200 by 700 grid makes each timing include filling and painting one screen of
        // rows.
        grid.resize(1200, 700);
        grid.show();
        // Queries run from the windows reach the grid through the callback that opens them in
        // list; the third callback ignores its text.
        queries::MainList main{&list, [&](const store::RecordQuery& q) { list.open(q); },
                               [](const QString&) {}};
        // grab renders the viewport at once, so the view's deferred painting happens inside the
        // timed work.
        const auto paint = [&] { grid.viewport()->grab(); };

        const auto find = [&](bool byNumber, const QString& text) {
            // byNumber and text are copied into the closure, since timeIt calls it five times
            // after find has returned.
            return [&, byNumber, text] {
                TForm_FindEmployee f(main);
                (byNumber ? f.RadioButton1 : f.RadioButton2)->click();
                f.Edit1->setText(text);
                f.SpeedButton1->click();
                paint();
            };
        };
        double ms = timeIt(find(true, QStringLiteral("050000")));
        // rowCount is read after timeIt, so it shows the result of the last of the five runs.
        report("find by number", ms, list.rowCount());
        ms = timeIt(find(false, QStringLiteral("明")));
        report("find by name part", ms, list.rowCount());

        ms = timeIt([&] {
            auto* q = new TForm_CombinationQuery(main);
            q->show();
            const auto add = [&](int field, const QString& op, const QString& value) {
                q->ComboBox1->setCurrentIndex(field);
                // setCurrentIndex does not emit activated, which Qt sends only for a user's
                // choice, so the signal is sent by hand to make the window react as to a
                // selection.
                emit q->ComboBox1->activated(field);
                q->ComboBox2->setEditText(op);
                q->Edit1->setText(value);
                q->SpeedButton3->click();
            };
            add(2, QStringLiteral("等于"), QStringLiteral("女"));
            add(3, QStringLiteral("等于"), firstDept);
            add(1, QStringLiteral("包含"), QStringLiteral("明"));
            q->SpeedButton2->click();
            paint();
            // Deleting the window after each run keeps the conditions added in one run out of the
            // next.
            delete q;
        });
        report("combination: sex, department, name contains", ms, list.rowCount());

        // Kind 0 is the birthday field, matching the year chosen below; each report is named from
        // dateFields.
        for (int kind = 0; kind < 5; ++kind) {
            ms = timeIt([&] {
                auto* q = new TForm_QueryForDate(main);
                q->show();
                q->setItemIndex(kind);
                // Birthdays of 1980, the other dates of 2005.
                const int year = kind == 0 ? 1980 : 2005;
                q->StartDateQuery->setDate(QDate(year, 1, 1));
                q->StopDateQuery->setDate(QDate(year, 12, 31));
                q->SpeedButton1->click();
                paint();
                delete q;
            });
            const QByteArray name =
                "date range, one year of " + TForm_QueryForDate::dateFields().at(kind).toLatin1();
            report(name.constData(), ms, list.rowCount());
        }

        int rows = 0;
        for (const auto page : {TForm_AtTerm::Page::Birthday, TForm_AtTerm::Page::Bargain}) {
            ms = timeIt([&] {
                // Each page opens on its default range, so no dates are set before grabbing.
                TForm_AtTerm w(*db, page);
                w.resize(900, 600);
                w.show();
                w.grab();
                rows = w.ADOQAtTerm->rowCount();
            });
            report(page == TForm_AtTerm::Page::Birthday ? "birthday list, last week"
                                                        : "contract list, last week",
                   ms, rows);
        }
        {
            ms = timeIt([&] {
                TForm_AtTerm w(*db, TForm_AtTerm::Page::Birthday);
                w.resize(900, 600);
                w.show();
                // A range that crosses the end of a year.
                w.StartDateTime->setDate(QDate(2026, 12, 1));
                w.StopDateTime->setDate(QDate(2027, 1, 31));
                w.SpeedButton1->click();
                w.grab();
                rows = w.ADOQAtTerm->rowCount();
            });
            report("birthday list, December to January", ms, rows);
        }

        ms = timeIt([&] {
            TForm_WorkAge w(*db);
            w.resize(900, 600);
            w.show();
            w.grab();
            rows = w.ADOQWorkAge->rowCount();
        });
        report("seniority window, all employees", ms, rows);
        {
            // Built and shown once outside the timing, so only applying the threshold is measured.
            TForm_WorkAge w(*db);
            w.resize(900, 600);
            w.show();
            w.grab();
            ms = timeIt([&] {
                w.Edit1->setText(QStringLiteral("10"));
                w.SpeedButton1->click();
                w.grab();
            });
            report("seniority threshold 10 years", ms, w.ADOQWorkAge->rowCount());
            if (argc > 2) {
                w.SpeedButton3->click();
                // The quiet prompts answer the save dialog with this path.
                prompts.savePath = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/age.txt");
                QElapsedTimer t;
                // Timed once rather than with timeIt, so the file is written a single time.
                t.start();
                w.SpeedButton2->click();
                report("seniority export, whole list as text", double(t.nsecsElapsed()) / 1e6,
                       w.ADOQWorkAge->rowCount());
            }
        }

        ms = timeIt([&] {
            TForm_DataRecord w(*db);
            w.show();
            w.grab();
            rows = w.HeadCounts->rowCount();
        });
        report("record statistics window", ms, rows);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    // Uninstalled before prompts is destroyed at the end of main.
    Prompts::install(nullptr);
    return 0;
}
