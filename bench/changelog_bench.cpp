// Times the change log on a copy of a generated database (qinghe_gen):
//
//   changelog_bench saves PATH [RUNS]   an employee save and a history save, each
//                                       with the log and as the bare statement the
//                                       save was before the log, alternating
//   changelog_bench fill PATH ROWS      appends ROWS log rows (a year of changes by
//                                       three users to the file's employees)
//   changelog_bench window PATH [RUNS]  the log window's first screen, the employee
//                                       filter and the verification of the chain,
//                                       alone and through "校验日志" with the
//                                       progress dialog
//   changelog_bench edits PATH COUNT    COUNT saves of one employee's telephone
//                                       ("edit-1", "edit-2", ...), for killing midway
//   changelog_bench verify PATH         verifies the chain and prints the outcome
//
// Prints the median and the spread of RUNS (default 9) runs in milliseconds.
// PATH is written to: use a copy.
#include "BenchSupport.h"
#include "common/Clock.h"
#include "common/ProgressDialog.h"
#include "common/Prompts.h"
#include "store/ChangeLog.h"
#include "store/Database.h"
#include "store/EmployeeColumns.h"
#include "store/EmployeeStore.h"
#include "store/HistoryStore.h"
#include "store/RecordListModel.h"
#include "store/Tables.h"
#include "users/UChangeLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

namespace {

int usage() {
    std::fprintf(stderr, "usage: changelog_bench saves PATH [RUNS]\n"
                         "       changelog_bench fill PATH ROWS\n"
                         "       changelog_bench window PATH [RUNS]\n"
                         "       changelog_bench edits PATH COUNT\n"
                         "       changelog_bench verify PATH\n");
    return 2;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The processor time the process has used (waiting for the disk not counted).
qint64 cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Wall times, and the processor time of each run beside it.
struct Times {
    QList<double> runs;
    QList<double> cpu;
    void add(double t) { runs << t; }
    void add(const std::pair<double, double>& wallAndCpu) {
        runs << wallAndCpu.first;
        cpu << wallAndCpu.second;
    }
    void print(const char* what) {
        std::sort(runs.begin(), runs.end());
        std::printf("%-34s median %8.3f ms  (min %.3f, max %.3f, %lld runs)", what,
                    runs[runs.size() / 2], runs.first(), runs.last(), qlonglong(runs.size()));
        if (!cpu.isEmpty()) {
            std::sort(cpu.begin(), cpu.end());
            std::printf("  cpu median %.3f ms", cpu[cpu.size() / 2]);
        }
        std::printf("\n");
    }
};

double timed(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return ms(t.nsecsElapsed());
}

// Wall and processor time of one run.
std::pair<double, double> timedWithCpu(const std::function<void()>& work) {
    const qint64 cpuBefore = cpuNs();
    const double wall = timed(work);
    return {wall, ms(cpuNs() - cpuBefore)};
}

// The employee save as it was before the log: one UPDATE of every column.
void bareEmployeeSave(store::Database& db, const store::EmployeeRecord& r) {
    QStringList assignments;
    QVariantList values;
    for (const QString& c : store::employeeTextColumns().mid(1)) {
        assignments << c + QStringLiteral(" = ?");
        values << r.value(c);
    }
    assignments << QStringLiteral("employee_phototype = ?");
    values << r.photoType << r.value(QStringLiteral("employee_id"));
    db.exec(QStringLiteral("UPDATE employee SET %1 WHERE rowid = (SELECT rowid FROM employee "
                           "WHERE employee_id = ? ORDER BY rowid LIMIT 1)")
                .arg(assignments.join(QStringLiteral(", "))),
            values);
}

int saves(store::Database& db, int runs) {
    const QString number =
        db.scalar(QStringLiteral("SELECT employee_id FROM employee ORDER BY rowid LIMIT 1 "
                                 "OFFSET (SELECT count(*) / 2 FROM employee)"))
            .toString();
    std::optional<store::EmployeeRecord> record = store::EmployeeStore(db).load(number);
    if (!record)
        return 1;
    const store::Table& leave = store::tables::leave();
    const qint64 leaveKey =
        db.scalar(QStringLiteral("SELECT max(Leave_id) FROM Leave")).toLongLong();
    Times withEmployee, bareEmployee, withHistory, bareHistory;
    for (int i = 0; i < runs; ++i) {
        // Read again (untimed) as a window would before its save: the bare
        // statements below advance the change counter, and a save checks it.
        record = store::EmployeeStore(db).load(number);
        const qint64 leaveVersion = store::HistoryStore(db, leave).record(leaveKey)->version;
        // Two fields change each time, as an edit in the form would.
        record->set(QStringLiteral("employee_tel"), QStringLiteral("139%1").arg(i * 2));
        record->set(QStringLiteral("employee_nowaddress"), QStringLiteral("地址 %1").arg(i * 2));
        withEmployee.add(timedWithCpu(
            [&] { store::EmployeeStore(db).update(*record, store::PhotoWrite::Keep); }));
        record->set(QStringLiteral("employee_tel"), QStringLiteral("139%1").arg(i * 2 + 1));
        record->set(QStringLiteral("employee_nowaddress"),
                    QStringLiteral("地址 %1").arg(i * 2 + 1));
        bareEmployee.add(timedWithCpu([&] { bareEmployeeSave(db, *record); }));

        const QList<store::ColumnValue> edit{
            {QStringLiteral("Leave_Type"), QStringLiteral("事假")},
            {QStringLiteral("Leave_Explain"), QStringLiteral("原因 %1").arg(i * 2)}};
        withHistory.add(timedWithCpu(
            [&] { store::HistoryStore(db, leave).update(leaveKey, edit, leaveVersion); }));
        bareHistory.add(timedWithCpu([&] {
            db.exec(QStringLiteral("UPDATE Leave SET Leave_Type = ?, Leave_Explain = ? "
                                   "WHERE Leave_id = ?"),
                    {QStringLiteral("病假"), QStringLiteral("原因 %1").arg(i * 2 + 1), leaveKey});
        }));
    }
    withEmployee.print("employee save, with the log");
    bareEmployee.print("employee save, bare statement");
    withHistory.print("history save, with the log");
    bareHistory.print("history save, bare statement");
    return 0;
}

int fill(store::Database& db, qint64 rows) {
    QStringList numbers;
    QSqlQuery q = db.exec(QStringLiteral("SELECT employee_id FROM employee ORDER BY rowid"));
    while (store::nextRow(q))
        numbers << q.value(0).toString();
    if (numbers.isEmpty())
        return 1;
    const QStringList users{QStringLiteral("admin"), QStringLiteral("张会计"),
                            QStringLiteral("李文员")};
    const QStringList fields{QStringLiteral("employee_tel"), QStringLiteral("employee_nowaddress"),
                             QStringLiteral("employee_duty"), QStringLiteral("employee_post")};
    QRandomGenerator random(23);
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    const qint64 batch = 1000;
    QElapsedTimer t;
    t.start();
    db.transaction([&] {
        for (qint64 done = 0; done < rows; done += batch) {
            // Time runs forward through a year.
            Clock::setFixed(start.addSecs(done * 365 * 86400 / rows));
            store::changelog::setUser(users[int(done / batch) % users.size()]);
            QList<store::changelog::Entry> entries;
            for (qint64 i = 0; i < batch && done + i < rows; ++i) {
                const QString number = numbers[random.bounded(int(numbers.size()))];
                entries << store::changelog::Entry{store::changelog::Changed,
                                                   QStringLiteral("employee"),
                                                   number,
                                                   number,
                                                   fields[int(i % fields.size())],
                                                   QStringLiteral("旧值 %1").arg(i),
                                                   QStringLiteral("新值 %1").arg(i),
                                                   {}};
            }
            store::changelog::append(db, entries);
        }
    });
    Clock::setFixed({});
    std::printf("filled %lld log rows in %.0f ms\n", rows, ms(t.nsecsElapsed()));
    return 0;
}

int window(store::Database& db, int runs) {
    // The number of an employee in the middle of the log.
    const QString employee =
        db.scalar(QStringLiteral("SELECT log_employee FROM ChangeLog WHERE log_employee <> '' "
                                 "ORDER BY log_id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM "
                                 "ChangeLog)"))
            .toString();
    std::printf("%lld log rows; employee %s\n", store::changelog::rowCount(db),
                employee.toLocal8Bit().constData());
    Times firstScreen, filter, verify, verifyDialog;
    struct OtherFilter {
        const char* what;
        QDate month;
        QString user;
        QString action;
        Times times;
        qint64 rows = 0;
    };
    // The rows "fill" writes: three users in turn, every row a change, through 2025.
    QList<OtherFilter> others{
        {"log window, one month", QDate(2025, 3, 1), {}, {}, {}},
        {"log window, one user", {}, QStringLiteral("张会计"), {}, {}},
        {"log window, action 修改", {}, {}, store::changelog::Changed, {}},
        {"log window, action 清除日志", {}, {}, store::changelog::Purged, {}},
        {"log window, user and month", QDate(2025, 3, 1), QStringLiteral("李文员"), {}, {}},
    };
    bench::QuietPrompts prompts(true, false); // keeps the verification's outcome
    Prompts::install(&prompts);
    QtProgress progress;
    Progress::install(&progress);
    qint64 filtered = 0;
    for (int i = 0; i < runs; ++i) {
        firstScreen.add(timed([&] {
            TForm_ChangeLog w(db);
            w.show();
            w.DBGridLog->viewport()->repaint();
        }));
        TForm_ChangeLog w(db);
        w.show();
        filter.add(timed([&] {
            w.EditEmployee->setText(employee);
            w.BtnQuery->click();
            w.DBGridLog->viewport()->repaint();
        }));
        filtered = w.ADOQLog->rowCount();
        w.EditEmployee->clear();
        // The other filters, one at a time (no figure is asked of them).
        for (OtherFilter& f : others) {
            f.times.add(timed([&] {
                w.CBDate->setChecked(f.month.isValid());
                if (f.month.isValid()) {
                    w.DateFrom->setDate(f.month);
                    w.DateTo->setDate(f.month.addMonths(1).addDays(-1));
                }
                w.CBUser->setEditText(f.user.isEmpty() ? w.CBUser->itemText(0) : f.user);
                w.CBAction->setCurrentIndex(f.action.isEmpty() ? 0
                                                               : w.CBAction->findText(f.action));
                w.BtnQuery->click();
                w.DBGridLog->viewport()->repaint();
            }));
            f.rows = w.ADOQLog->rowCount();
        }
        w.CBDate->setChecked(false);
        w.CBUser->setEditText(w.CBUser->itemText(0));
        w.CBAction->setCurrentIndex(0);
        store::changelog::Verification v;
        verify.add(timed([&] { v = store::changelog::verify(db); }));
        if (v.outcome != store::changelog::Verification::Outcome::Whole)
            std::printf("verification: %s\n",
                        store::changelog::verificationText(v).toLocal8Bit().constData());
        // The same as the operator runs it: the button, the row count, the progress
        // dialog, the message.
        verifyDialog.add(timed([&] { w.BtnVerify->click(); }));
    }
    std::printf("校验日志 says: %s\n", prompts.last.toLocal8Bit().constData());
    Progress::install(nullptr);
    Prompts::install(nullptr);
    firstScreen.print("log window, first screen");
    std::printf("employee filter: %lld rows\n", filtered);
    filter.print("log window, employee filter");
    for (OtherFilter& f : others) {
        std::printf("%s: %lld rows\n", f.what, f.rows);
        f.times.print(f.what);
    }
    verify.print("校验日志 (the chain)");
    verifyDialog.print("校验日志 (button, progress dialog)");
    return 0;
}

int edits(store::Database& db, int count) {
    const QString number =
        db.scalar(QStringLiteral("SELECT employee_id FROM employee ORDER BY rowid LIMIT 1"))
            .toString();
    std::optional<store::EmployeeRecord> record = store::EmployeeStore(db).load(number);
    if (!record)
        return 1;
    for (int i = 1; i <= count; ++i) {
        record->set(QStringLiteral("employee_tel"), QStringLiteral("edit-%1").arg(i));
        store::EmployeeStore(db).update(*record, store::PhotoWrite::Keep);
    }
    std::printf("%s: %d saves\n", number.toLocal8Bit().constData(), count);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return usage();
    const char* command = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 9;
    try {
        auto db = store::Database::open(path);
        store::changelog::setUser(QStringLiteral("admin"));
        if (std::strcmp(command, "saves") == 0)
            return saves(*db, qMax(runs, 5));
        if (std::strcmp(command, "fill") == 0 && argc == 4)
            return fill(*db, QByteArray(argv[3]).toLongLong());
        if (std::strcmp(command, "window") == 0)
            return window(*db, qMax(runs, 5));
        if (std::strcmp(command, "edits") == 0 && argc == 4)
            return edits(*db, runs);
        if (std::strcmp(command, "verify") == 0) {
            const store::changelog::Verification v = store::changelog::verify(*db);
            std::printf("%s\n", store::changelog::verificationText(v).toLocal8Bit().constData());
            return v.outcome == store::changelog::Verification::Outcome::Whole ? 0 : 1;
        }
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", e.text().toLocal8Bit().constData());
        return 1;
    }
    return usage();
}
