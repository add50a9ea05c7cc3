// Times the employee list's queries on a database (e.g. one filled by qinghe_gen):
// opening every view, searching, filtering and sorting, and reading the first
// page of rows as the grid would.
//
//   list_bench PATH [--reference [jumps|search|export]]
//   list_bench PATH --server CONNECTION
//
// With --server the same operations run on the file and on a server database that
// holds the same employees, interleaved (file, server, file, …), five of each,
// medians printed side by side with the ratio; CPU is this program's plus that of
// the server process serving its connection.
//
// With --reference it then times the paths that used to be slow side by side with
// the same work done by the sqlite3 shell (and iconv for the text export), runs
// interleaved, five of each, medians printed with the ratio. The first line gives
// the time the opening took (on a file made before the name index, it builds the
// index and the planner's statistics) and the file's size before and after.
#include "BenchSupport.h"
#include "common/TextRules.h"
#include "output/ExportGrid.h"
#include "output/RecordGrid.h"
#include "store/Database.h"
#include "store/DeptStore.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"
#include "store/ServerCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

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
        const double c0 = bench::cpuMs();
        work();
        cpus.push_back(bench::cpuMs() - c0);
        walls.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[2], cpus[2]};
}

double childrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The statements run by the sqlite3 shell on the file, their results thrown
// away: the sum of the shell's own timings of them (".timer on"), elapsed and
// CPU (user + sys).
Timing shellStatements(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path});
    p.write((".output /dev/null\n.timer on\n" + sql + "\n").toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    Timing t;
    static const QRegularExpression line(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    auto it = line.globalMatch(QString::fromUtf8(p.readAllStandardOutput()));
    while (it.hasNext()) {
        const auto m = it.next();
        t.wall += m.captured(1).toDouble() * 1e3;
        t.cpu += (m.captured(2).toDouble() + m.captured(3).toDouble()) * 1e3;
    }
    return t;
}

// A shell command line, elapsed and the CPU time of all its processes.
Timing shellCommand(const QString& command) {
    const double c0 = childrenCpuMs();
    QElapsedTimer w;
    w.start();
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    return {double(w.nsecsElapsed()) / 1e6, childrenCpuMs() - c0};
}

// Five runs of the program's work and five of the reference, interleaved.
// setup, when given, runs untimed before each run of work.
void sideBySide(const char* name, const std::function<void()>& work,
                const std::function<Timing()>& reference, const std::function<void()>& setup = {}) {
    std::vector<double> pw, pc, rw, rc;
    for (int i = 0; i < 5; ++i) {
        if (setup)
            setup();
        QElapsedTimer t;
        t.start();
        const double c0 = bench::cpuMs();
        work();
        pc.push_back(bench::cpuMs() - c0);
        pw.push_back(double(t.nsecsElapsed()) / 1e6);
        const Timing r = reference();
        rw.push_back(r.wall);
        rc.push_back(r.cpu);
    }
    const double w = median(pw), c = median(pc), refW = median(rw), refC = median(rc);
    std::printf("%-34s %8.1f ms %8.1f cpu | ref %8.1f ms %8.1f cpu | ratio %5.2f (cpu %5.2f)\n",
                name, w, c, refW, refC, w / qMax(0.001, refW), c / qMax(0.001, refC));
    std::fflush(stdout);
}

// The paths that used to be slow, beside the bare SQL in the sqlite3 shell.
void compareWithShell(store::Database& db, store::EmployeeListModel& model, const QString& path,
                      const QString& dept, const QString& only) {
    auto wanted = [&](const char* part) { return only.isEmpty() || only == QLatin1String(part); };
    QStringList columns;
    for (const store::Column& c : model.shownColumns())
        columns << c.name;
    const QString cols = columns.join(QStringLiteral(", "));
    auto screen = [&](int first) {
        for (int r = first; r < std::min(first + 40, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                model.text(r, c);
    };
    // The list as a while after opening: the program idle until the list has learned
    // its positions (the time that took is printed once per kind of list).
    auto openAndLearn = [&](const store::RecordQuery& q, const char* name) {
        model.open(q);
        QElapsedTimer t;
        t.start();
        const double c0 = bench::cpuMs();
        while (!model.positionsKnown() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (name)
            std::printf("  (%s: positions learned in %.1f ms, %.1f ms cpu%s)\n", name,
                        double(t.nsecsElapsed()) / 1e6, bench::cpuMs() - c0,
                        model.positionsKnown() ? "" : ", NOT complete");
    };
    model.open(store::filters::all());
    const int n = model.rowCount();
    std::printf("\nside by side with the sqlite3 shell (medians of 5, interleaved)\n");
    if (wanted("jumps")) {
        openAndLearn(store::RecordQuery{{}, {{QStringLiteral("employee_name"), false}}},
                     "sorted by name");
        openAndLearn(store::filters::working(), "working employees");
    }
    // A jump on a list already open (as Ctrl+End or the scroll bar does): the
    // reference reads the same 40 rows by their position.
    if (wanted("jumps"))
        for (const auto& [name, at] : {std::pair<const char*, int>{"jump to last page", n - 40},
                                       {"jump to the middle", n / 2},
                                       {"jump to 3/4", 3 * n / 4}}) {
            const int row = std::max(0, at);
            for (const int kind : {0, 1, 2}) {
                const bool sorted = kind > 0;
                store::RecordQuery q = store::filters::all();
                if (sorted)
                    q.order = {{QStringLiteral("employee_name"), false}};
                const QString label = QString::fromLatin1(name) +
                                      (kind == 1   ? QStringLiteral(", sorted by name")
                                       : kind == 2 ? QStringLiteral(", sorted by name, learned")
                                                   : QString());
                sideBySide(
                    qPrintable(label), [&, row] { screen(row); },
                    [&, row, sorted] {
                        return shellStatements(
                            path, QStringLiteral(
                                      "SELECT %1 FROM employee ORDER BY %2 LIMIT 40 OFFSET %3;")
                                      .arg(cols, sorted ? QStringLiteral("employee_name, rowid")
                                                        : QStringLiteral("rowid"))
                                      .arg(row));
                    },
                    [&, q, kind] {
                        if (kind == 2)
                            openAndLearn(q, nullptr);
                        else
                            model.open(q);
                    });
            }
            // A list with a condition, in table order, with rows missing in between.
            store::RecordQuery working = store::filters::working();
            model.open(working);
            const int w = std::max(0, std::min(row, model.rowCount() - 40));
            for (const bool learned : {false, true})
                sideBySide(
                    qPrintable(QString::fromLatin1(name) +
                               (learned ? QStringLiteral(", working employees, learned")
                                        : QStringLiteral(", working employees"))),
                    [&, w] { screen(w); },
                    [&, w] {
                        return shellStatements(
                            path,
                            QStringLiteral("SELECT %1 FROM employee WHERE employee_type IS NOT "
                                           "'辞职' ORDER BY rowid LIMIT 40 OFFSET %2;")
                                .arg(cols)
                                .arg(w));
                    },
                    [&, working, learned] {
                        if (learned)
                            openAndLearn(working, nullptr);
                        else
                            model.open(working);
                    });
        }
    for (const char* text : {"明", "秀英", "王秀英", "英"}) {
        if (!wanted("search"))
            break;
        const QString t = QString::fromUtf8(text);
        const QString label = QStringLiteral("name search \"%1\" (%2 rows)").arg(t).arg([&] {
            model.open(store::filters::byNameContaining(t));
            return model.rowCount();
        }());
        sideBySide(
            qPrintable(label),
            [&] {
                model.open(store::filters::byNameContaining(t));
                screen(0);
            },
            [&] {
                return shellStatements(
                    path, QStringLiteral("SELECT count(*) FROM employee WHERE instr(employee_name, "
                                         "'%1') > 0; SELECT %2 FROM employee WHERE "
                                         "instr(employee_name, '%1') > 0 ORDER BY rowid LIMIT 40;")
                              .arg(t, cols));
            });
    }
    for (const char* text : {"明", "秀英"}) {
        if (!wanted("search"))
            break;
        const QString t = QString::fromUtf8(text);
        store::RecordQuery q = store::filters::bySex(QStringLiteral("男"));
        q.where(QStringLiteral("employee_firstdept"), store::Condition::Equal, dept);
        q.where(QStringLiteral("employee_name"), store::Condition::LikeContains, t);
        model.open(q);
        const QString label =
            QStringLiteral("sex+dept+name \"%1\" (%2 rows)").arg(t).arg(model.rowCount());
        const QString where =
            QStringLiteral("employee_sex = '男' AND employee_firstdept = '%1' AND employee_name "
                           "LIKE '%%2%' ESCAPE '\\'")
                .arg(dept, t);
        sideBySide(
            qPrintable(label),
            [&] {
                model.open(q);
                screen(0);
            },
            [&] {
                return shellStatements(
                    path, QStringLiteral("SELECT count(*) FROM employee WHERE %1; SELECT %2 FROM "
                                         "employee WHERE %1 ORDER BY rowid LIMIT 40;")
                              .arg(where, cols));
            });
    }
    if (!wanted("export"))
        return;
    QTemporaryDir dir;
    model.open(store::filters::all());
    QList<int> all;
    for (int c = 0; c < model.columnCount(); ++c)
        all << c;
    for (const auto& [name, format] :
         {std::pair<const char*, output::Format>{"text export", output::Format::Text},
          {"csv export", output::Format::Csv}}) {
        const QString file = dir.filePath(QStringLiteral("out.") + output::extension(format));
        sideBySide(
            name,
            [&] {
                output::writeGridFile(
                    file,
                    output::gridFromRecordList(model, all, QStringLiteral("DBGridEhEmployee")),
                    format);
            },
            [&] {
                return shellCommand(
                    QStringLiteral("sqlite3 -tabs '%1' 'SELECT %2 FROM employee ORDER BY rowid' | "
                                   "iconv -f utf-8 -t gbk > '%3'")
                        .arg(path, cols, dir.filePath(QStringLiteral("ref.txt"))));
            });
    }
    (void)db;
}

// The CPU time of a server's process serving a connection (read from /proc: the
// server runs on this machine), in milliseconds; 0 when it cannot be read.
double processCpuMs(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = f.readAll();
    // The fields after the command's closing parenthesis; utime and stime are the
    // 14th and 15th of the whole line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1e3 /
           double(sysconf(_SC_CLK_TCK));
}

// The first first-level department, and the first second-level one with its parent:
// the departments the lists are filtered by.
struct SampleDepts {
    QString first, second, secondParent;
};

SampleDepts sampleDepts(store::Database& db) {
    SampleDepts sample;
    const QVector<store::Dept> depts = store::DeptStore(db).all();
    for (const store::Dept& d : depts) {
        if (d.firstLevel && sample.first.isEmpty())
            sample.first = d.name;
        if (!d.firstLevel && sample.second.isEmpty()) {
            sample.second = d.name;
            for (const store::Dept& p : depts)
                if (p.id == d.upId)
                    sample.secondParent = p.name;
        }
    }
    return sample;
}

// One database and the employee list on it.
struct Side {
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::EmployeeListModel> model;
    qint64 serverPid = 0; // the server's process of the connection (0 for a file)
    SampleDepts depts;

    explicit Side(const QString& where) {
        const store::ConnectionSettings settings = store::connectionFromArgument(where);
        db = store::Database::open(settings);
        model = std::make_unique<store::EmployeeListModel>(*db);
        if (settings.isServer())
            serverPid = db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        depts = sampleDepts(*db);
    }
    double cpuMs() const { return bench::cpuMs() + processCpuMs(serverPid); }
    // The rows a screen shows (40) from row first, every column, as the grid reads them.
    void screen(int first) const {
        for (int r = first; r < std::min(first + 40, model->rowCount()); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                model->text(r, c);
    }
    // The program idle until the list has learned its positions (at most a minute).
    void idleUntilLearned() const {
        QElapsedTimer t;
        t.start();
        while (!model->positionsKnown() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

// One operation of the list on either database: setup untimed, then work timed.
struct Operation {
    QString name;
    std::function<void(Side&)> setup;
    std::function<void(Side&)> work;
};

QList<Operation> listOperations() {
    QList<Operation> ops;
    const QDate today = QDate::currentDate();
    using Q = store::RecordQuery;
    const std::pair<const char*, std::function<Q(const Side&)>> views[] = {
        {"all employees", [](const Side&) { return store::filters::all(); }},
        {"company (working)", [](const Side&) { return store::filters::working(); }},
        {"first-level department",
         [](const Side& s) { return store::filters::workingInFirstDept(s.depts.first); }},
        {"second-level department",
         [](const Side& s) {
             return store::filters::workingInSecondDept(s.depts.secondParent, s.depts.second);
         }},
        {"search by number",
         [](const Side&) { return store::filters::byNumber(QStringLiteral("050000")); }},
        {"search by name part",
         [](const Side&) { return store::filters::byNameContaining(QStringLiteral("明")); }},
        {"filter men", [](const Side&) { return store::filters::bySex(QStringLiteral("男")); }},
        {"filter women", [](const Side&) { return store::filters::bySex(QStringLiteral("女")); }},
        {"filter joined this year",
         [today](const Side&) { return store::filters::joinedInYear(today); }},
        {"filter joined this month",
         [today](const Side&) { return store::filters::joinedInMonth(today); }},
        {"filter departed", [](const Side&) { return store::filters::departed(); }},
    };
    for (const auto& [name, query] : views)
        ops.append({QString::fromLatin1(name), {}, [query](Side& s) {
                        s.model->open(query(s));
                        s.screen(0);
                    }});
    for (const char* column : {"employee_id", "employee_name", "employee_birthday",
                               "employee_joindate", "employee_startworkdate"})
        for (const bool descending : {false, true})
            ops.append(
                {QStringLiteral("sort %1 %2")
                     .arg(QString::fromLatin1(column),
                          descending ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                 [](Side& s) { s.model->open(store::filters::all()); },
                 [column, descending](Side& s) {
                     s.model->sort({store::SortKey{QString::fromLatin1(column), descending}});
                     s.screen(0);
                 }});
    ops.append({QStringLiteral("open and jump to last page"), {}, [](Side& s) {
                    s.model->open(store::filters::all());
                    s.screen(s.model->rowCount() - 40);
                }});
    // Far pages of a sorted and of a filtered list, right after opening and once the
    // list has learned its positions while idle.
    const std::pair<const char*, Q> lists[] = {
        {"sorted by name", Q{{}, {{QStringLiteral("employee_name"), false}}, false}},
        {"working employees", store::filters::working()},
    };
    for (const auto& [listName, query] : lists)
        for (const bool learned : {false, true})
            for (const auto& [where, fraction] :
                 {std::pair<const char*, double>{"middle", 0.5}, {"3/4", 0.75}, {"last page", 1}})
                ops.append({QStringLiteral("jump to %1, %2%3")
                                .arg(QString::fromLatin1(where), QString::fromLatin1(listName),
                                     learned ? QStringLiteral(", learned") : QString()),
                            [query, learned](Side& s) {
                                s.model->open(query);
                                if (learned)
                                    s.idleUntilLearned();
                            },
                            [fraction](Side& s) {
                                const int n = s.model->rowCount();
                                s.screen(std::max(0, std::min(int(n * fraction), n - 40)));
                            }});
    return ops;
}

// Every operation on the file and on the server, interleaved, five runs of each.
void fileBesideServer(const QString& file, const QString& server) {
    Side sides[] = {Side(file), Side(server)};
    std::printf("%-44s %20s | %20s | %s\n", "(medians of 5, interleaved)", "file ms / cpu",
                "server ms / cpu", "ratio");
    double worstRatio = 0, worstServer = 0;
    for (const Operation& op : listOperations()) {
        std::vector<double> wall[2], cpu[2];
        for (int run = 0; run < 5; ++run)
            for (int i = 0; i < 2; ++i) {
                Side& side = sides[i];
                if (op.setup)
                    op.setup(side);
                QElapsedTimer t;
                t.start();
                const double c0 = side.cpuMs();
                op.work(side);
                cpu[i].push_back(side.cpuMs() - c0);
                wall[i].push_back(double(t.nsecsElapsed()) / 1e6);
            }
        const double fw = median(wall[0]), sw = median(wall[1]);
        worstRatio = std::max(worstRatio, sw / std::max(0.001, fw));
        worstServer = std::max(worstServer, sw);
        std::printf("%-44s %9.1f %10.1f | %9.1f %10.1f | %5.2f (cpu %5.2f)\n", qPrintable(op.name),
                    fw, median(cpu[0]), sw, median(cpu[1]), sw / std::max(0.001, fw),
                    median(cpu[1]) / std::max(0.001, median(cpu[0])));
        std::fflush(stdout);
    }
    std::printf("largest ratio %.2f, slowest on the server %.1f ms (%d rows)\n", worstRatio,
                worstServer, sides[1].model->rowCount());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool reference = argc >= 3 && std::strcmp(argv[2], "--reference") == 0;
    const bool besideServer = argc == 4 && std::strcmp(argv[2], "--server") == 0;
    if ((argc != 2 && !reference && !besideServer) || argc > 4) {
        std::fprintf(stderr,
                     "usage: list_bench PATH|CONNECTION [--reference [jumps|search|export]]\n"
                     "       list_bench PATH --server CONNECTION\n");
        return 2;
    }
    if (besideServer) {
        try {
            fileBesideServer(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[3]));
        } catch (const store::DbError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 1;
        }
        return 0;
    }
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const qint64 sizeBefore = QFileInfo(path).size();
        QElapsedTimer opening;
        opening.start();
        const double openCpu0 = bench::cpuMs();
        // A server database as "host=… dbname=… user=…" (store/ServerCopy.h).
        const store::ConnectionSettings where = store::connectionFromArgument(path);
        auto db = store::Database::open(where);
        if (where.isServer())
            std::printf("%-28s %8.1f ms  %8.1f ms cpu  (server %s)\n", "opening",
                        double(opening.nsecsElapsed()) / 1e6, bench::cpuMs() - openCpu0,
                        qPrintable(db->path()));
        else
            std::printf("%-28s %8.1f ms  %8.1f ms cpu  (file %lld -> %lld bytes, %+.1f %%)\n",
                        "opening", double(opening.nsecsElapsed()) / 1e6, bench::cpuMs() - openCpu0,
                        static_cast<long long>(sizeBefore),
                        static_cast<long long>(QFileInfo(path).size()),
                        100.0 * double(QFileInfo(path).size() - sizeBefore) / double(sizeBefore));
        store::EmployeeListModel model(*db);
        const SampleDepts depts = sampleDepts(*db);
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
            {"first-level department", store::filters::workingInFirstDept(depts.first)},
            {"second-level department",
             store::filters::workingInSecondDept(depts.secondParent, depts.second)},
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
        if (reference && where.isServer())
            std::printf("--reference compares with the sqlite3 shell: files only\n");
        else if (reference)
            compareWithShell(*db, model, path, depts.first,
                             argc == 4 ? QString::fromLatin1(argv[3]) : QString());
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
