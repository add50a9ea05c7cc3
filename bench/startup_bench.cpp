// Times the start of the program to its main window's grid painted with the first
// page of employees, on a database file and on a server side by side: every run is
// a new process (libraries loaded, connection made, login answered at once, window
// shown), the file and the server alternating, median of the runs.
//
//   startup_bench [--runs N] FOLDER_FILE FOLDER_SERVER
//
// Each FOLDER is a program folder: FOLDER/data/adjt.mdb, and for the server
// FOLDER/data/connection.ini naming it. Both are opened for writing as the program
// does: use copies, and an administrator password "bench" (the bench sets it on
// the first run when admin has none). The first run of each is a warm-up (an older
// file is upgraded then) and is not counted.
//
// In each child the steps are stamped on the system's monotonic clock: entering
// main(), the main window created (connected, logged in), shown, and the end of
// the grid's first paint with rows in it.
#include "BenchLogin.h"
#include "BenchSupport.h"
#include "app/Application.h"
#include "app/ScreenFill.h"
#include "app/Umain.h"
#include "common/Modal.h"
#include "common/PasswordHash.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "maintenance/SkinEngine.h"
#include "queries/UReminder.h"
#include "store/EmployeeListModel.h"
#include "users/UFirstPassword.h"
#include "users/UUserLogin.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The end of the grid's first paint that shows rows: a zero timer started from
// the paint event runs once the paint is done.
class GridPainted : public QObject {
public:
    std::function<void()> done;
    const QAbstractItemModel* model = nullptr;
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!seen && event->type() == QEvent::Paint && model && model->rowCount() > 0) {
            seen = true;
            QTimer::singleShot(0, this, [this] { done(); });
        }
        return false;
    }
};

// One start of the program in this process, as main() starts it.
int child(int argc, char** argv, double entered) {
    Application app(argc, argv);
    const double appMade = monotonicMs();
    ProgramFolder::setPath(QString::fromLocal8Bit(qgetenv("STARTUP_BENCH_FOLDER")));
    bench::QuietPrompts prompts(false);
    Prompts::install(&prompts);
    modal::setHook([](QDialog& d) {
        if (auto* first = qobject_cast<TForm_FirstPassword*>(&d)) {
            first->show();
            first->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText("bench");
            first->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText("bench");
            first->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return first->result();
        }
        return bench::logInAsAdmin(d, QStringLiteral("bench"));
    });
    TForm_Main main;
    main.skinEngine()->startUp();
    if (!main.Create()) {
        std::fprintf(stderr, "the main window did not start\n");
        return 1;
    }
    const double created = monotonicMs();
    auto* grid = main.findChild<QTableView*>(QStringLiteral("DBGridEhEmployee"));
    GridPainted painted;
    painted.model = grid->model();
    grid->viewport()->installEventFilter(&painted);
    double shown = 0;
    painted.done = [&] {
        const double end = monotonicMs();
        std::printf("stamps %.1f %.1f %.1f %.1f %.1f %.1f rows %d\n", entered, appMade, created,
                    shown, end, cpuMs(RUSAGE_SELF), grid->model()->rowCount());
        std::fflush(stdout);
        app.quit();
    };
    // As the program: the reminders are looked for once the main window is up.
    TForm_Reminder::showAfterFirstPaint(main.db(), main.currentUser(), &main);
    showMaximizedFillingScreen(main);
    shown = monotonicMs();
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "no painted grid within 60 s\n");
        app.exit(1);
    });
    return app.exec();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()
               ? 0
               : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

struct Times {
    std::vector<double> total, toCreated, createToShown, shownToPainted, cpu;
};

// Starts a child on folder and reads its stamps; false when it failed.
bool runOnce(const char* self, const QString& folder, Times& t, const char* label, int run) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STARTUP_BENCH_FOLDER"), folder);
    env.insert(QStringLiteral("STARTUP_BENCH_CHILD"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpu0 = cpuMs(RUSAGE_CHILDREN);
    const double start = monotonicMs();
    p.start(QString::fromLocal8Bit(self), {});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return false;
    const double childCpu = cpuMs(RUSAGE_CHILDREN) - cpu0;
    const QByteArray out = p.readAllStandardOutput();
    double entered, appMade, created, shown, end, cpu;
    int rows;
    if (std::sscanf(out.constData(), "stamps %lf %lf %lf %lf %lf %lf rows %d", &entered, &appMade,
                    &created, &shown, &end, &cpu, &rows) != 7)
        return false;
    std::printf("%-6s run %d: %7.0f ms to the painted grid (main() entered %5.0f, created "
                "%5.0f, shown %5.0f, painted %5.0f after start; cpu %5.0f ms to paint, %5.0f "
                "whole process) %d rows\n",
                label, run, end - start, entered - start, created - start, shown - start,
                end - start, cpu, childCpu, rows);
    std::fflush(stdout);
    if (run > 0) {
        t.total.push_back(end - start);
        t.toCreated.push_back(created - start);
        t.createToShown.push_back(shown - created);
        t.shownToPainted.push_back(end - shown);
        t.cpu.push_back(cpu);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const double entered = monotonicMs();
    if (qEnvironmentVariableIsSet("STARTUP_BENCH_CHILD"))
        return child(argc, argv, entered);
    int runs = 5;
    std::vector<QString> folders;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            folders.push_back(QString::fromLocal8Bit(argv[i]));
    }
    if (folders.size() != 2) {
        std::fprintf(stderr, "usage: startup_bench [--runs N] FOLDER_FILE FOLDER_SERVER\n");
        return 2;
    }
    Times file, server;
    for (int r = 0; r <= runs; ++r) {
        // Alternating which goes first.
        const bool fileFirst = r % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool onFile = (k == 0) == fileFirst;
            if (!runOnce(argv[0], folders[onFile ? 0 : 1], onFile ? file : server,
                         onFile ? "file" : "server", r)) {
                std::fprintf(stderr, "a start failed\n");
                return 1;
            }
        }
    }
    for (const auto& [label, t] : {std::pair{"file", &file}, std::pair{"server", &server}})
        std::printf("median of %d, %-6s: %6.0f ms to the painted grid (cpu %5.0f ms); start to "
                    "created %5.0f, created to shown %5.0f, shown to painted %5.0f\n",
                    runs, label, median(t->total), median(t->cpu), median(t->toCreated),
                    median(t->createToShown), median(t->shownToPainted));
    return 0;
}
