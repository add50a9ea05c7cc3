// Times saves with the change-counter check, and many clerks saving at once.
//
//   concurrency_bench save PATH|CONNECTION [SAVES]
//       an employee save with the check (the record read with its counter) and
//       without it (the record found by its number, as a save not read from the
//       table), interleaved, 7 rounds of SAVES saves each; median per save, wall
//       and CPU. A file is copied first; a server database is written to.
//   concurrency_bench clerks CONNECTION [CLERKS] [SECONDS] [POOL]
//       CLERKS connections (default 20), each saving an employee of a pool of POOL
//       (default 100) every 100 ms for SECONDS (default 60): each save reads the
//       record, adds one to a count kept in employee_memo, and saves. A save refused
//       as changed by someone else is counted, anything else is an error. At the
//       end every employee's count must equal the saves stored for it (no lost
//       update). Prints the saves, refusals, errors and the save times.
#include "BenchSupport.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/EmployeeStore.h"
#include "store/RecordConflict.h"
#include "store/ServerCopy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QStringList employeeNumbers(store::Database& db, int count) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT employee_id FROM employee ORDER BY rowid LIMIT ?"), {count});
    QStringList numbers;
    while (store::nextRow(q))
        numbers << q.value(0).toString();
    return numbers;
}

int saveRuns(const QString& target, int saves) {
    const store::ConnectionSettings given = store::connectionFromArgument(target);
    QTemporaryDir dir;
    store::ConnectionSettings where = given;
    if (!given.isServer()) {
        where.file = dir.filePath(QStringLiteral("copy.mdb"));
        if (!QFile::copy(given.file, where.file)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given.file));
            return 1;
        }
        QFile::setPermissions(where.file, QFile::ReadOwner | QFile::WriteOwner);
    }
    auto db = store::Database::open(where);
    store::changelog::setUser(QStringLiteral("bench"));
    store::EmployeeStore store(*db);
    const QString number = employeeNumbers(*db, 1).value(0);
    int n = 0;
    // One save: the name alternates, so every save writes a column and a log row.
    const auto save = [&](bool checked) {
        store::EmployeeRecord r = *store.load(number);
        r.set(QStringLiteral("employee_name"),
              (++n % 2) ? QStringLiteral("甲") : QStringLiteral("乙"));
        if (!checked)
            r.rowKey = -1; // found by its number, no counter check: the save of before
        store.update(r, store::PhotoWrite::Keep);
    };
    for (int i = 0; i < 20; ++i)
        save(i % 2);
    std::vector<double> wall[2], cpu[2];
    for (int round = 0; round < 7; ++round) {
        for (int checked : {round % 2, 1 - round % 2}) {
            QElapsedTimer t;
            t.start();
            const double c0 = bench::cpuMs();
            for (int i = 0; i < saves; ++i)
                save(checked != 0);
            wall[checked].push_back(double(t.nsecsElapsed()) / 1e6 / saves);
            cpu[checked].push_back((bench::cpuMs() - c0) / saves);
        }
    }
    std::printf("save of one employee, median of 7 rounds of %d saves (ms per save)\n", saves);
    std::printf("%-26s %8s %8s\n", "", "wall", "cpu");
    std::printf("%-26s %8.3f %8.3f\n", "without the check", median(wall[0]), median(cpu[0]));
    std::printf("%-26s %8.3f %8.3f\n", "with the check", median(wall[1]), median(cpu[1]));
    std::printf("%-26s %8.3f %8.3f\n", "ratio", median(wall[1]) / median(wall[0]),
                median(cpu[1]) / median(cpu[0]));
    return 0;
}

int clerks(const QString& target, int clerkCount, int seconds, int pool) {
    const store::ConnectionSettings where = store::connectionFromArgument(target);
    store::changelog::setUser(QStringLiteral("bench"));
    QStringList numbers;
    {
        auto db = store::Database::open(where);
        numbers = employeeNumbers(*db, pool);
        // Every count starts at 0.
        db->transaction([&] {
            for (const QString& n : numbers)
                db->exec(QStringLiteral("UPDATE employee SET employee_memo = '0' WHERE "
                                        "employee_id = ?"),
                         {n});
        });
    }
    std::vector<std::vector<int>> stored(size_t(clerkCount), std::vector<int>(size_t(pool), 0));
    std::vector<std::vector<double>> times(static_cast<size_t>(clerkCount));
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    QMutex errorsLock;
    QStringList errors;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clerkCount; ++c)
        threads.emplace_back([&, c] {
            try {
                auto db = store::Database::open(where);
                store::EmployeeStore store(*db);
                std::mt19937 random(unsigned(c) * 7919u + 1u);
                auto next =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % 100);
                while (next < end) {
                    std::this_thread::sleep_until(next);
                    next += std::chrono::milliseconds(100);
                    const int which = int(random() % unsigned(pool));
                    // The form opened: the record as it is now, one added to its count.
                    store::EmployeeRecord r = *store.load(numbers[which]);
                    r.set(QStringLiteral("employee_memo"),
                          QString::number(r.value(QStringLiteral("employee_memo")).toInt() + 1));
                    QElapsedTimer t;
                    t.start();
                    try {
                        store.update(r, store::PhotoWrite::Keep);
                        ++stored[size_t(c)][size_t(which)];
                    } catch (const store::RecordConflict&) {
                        ++refused;
                    } catch (const store::DbError& e) {
                        ++failed;
                        const QMutexLocker lock(&errorsLock);
                        if (errors.size() < 5)
                            errors << e.text();
                    }
                    times[size_t(c)].push_back(double(t.nsecsElapsed()) / 1e6);
                }
            } catch (const std::exception& e) {
                ++failed;
                const QMutexLocker lock(&errorsLock);
                errors << QString::fromUtf8(e.what());
            }
        });
    for (std::thread& t : threads)
        t.join();

    std::vector<double> all;
    for (const auto& t : times)
        all.insert(all.end(), t.begin(), t.end());
    std::sort(all.begin(), all.end());
    int lost = 0;
    int saves = 0;
    {
        auto db = store::Database::open(where);
        for (int i = 0; i < pool; ++i) {
            int expected = 0;
            for (const auto& s : stored)
                expected += s[size_t(i)];
            saves += expected;
            const int count =
                db->scalar(
                      QStringLiteral("SELECT employee_memo FROM employee WHERE employee_id = ?"),
                      {numbers[i]})
                    .toInt();
            lost += expected - count;
        }
    }
    std::printf("%d clerks, one save each 100 ms for %d s, %d employees\n", clerkCount, seconds,
                pool);
    std::printf("saves stored %d, refused as changed by someone else %d, other errors %d, "
                "lost updates %d\n",
                saves, refused.load(), failed.load(), lost);
    if (!all.empty())
        std::printf("save time: median %.2f ms, 90th %.2f ms, 99th %.2f ms, slowest %.2f ms "
                    "(%zu saves tried)\n",
                    all[all.size() / 2], all[all.size() * 9 / 10], all[all.size() * 99 / 100],
                    all.back(), all.size());
    for (const QString& e : errors)
        std::printf("error: %s\n", qPrintable(e));
    return failed.load() == 0 && lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 2 && args[0] == QLatin1String("save"))
            return saveRuns(args[1], args.size() > 2 ? args[2].toInt() : 200);
        if (args.size() >= 2 && args[0] == QLatin1String("clerks"))
            return clerks(args[1], args.size() > 2 ? args[2].toInt() : 20,
                          args.size() > 3 ? args[3].toInt() : 60,
                          args.size() > 4 ? args[4].toInt() : 100);
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    std::fprintf(stderr, "usage: concurrency_bench save PATH|CONNECTION [SAVES]\n"
                         "       concurrency_bench clerks CONNECTION [CLERKS] [SECONDS] [POOL]\n");
    return 2;
}
