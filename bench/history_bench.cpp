// Times the history windows, the employee picker and the history viewer on a
// database (e.g. one filled by qinghe_gen), as the operator meets them: opening a
// window with its first paint, saving (the insert and the load step after it),
// editing, picking another employee, "显示全部记录", opening the viewer, jumping
// about its list, and "全部删除". It works on a copy of the file, which it removes.
//
//   history_bench [--employee NUMBER] PATH
#include "BenchSupport.h"
#include "common/CurrentEmployee.h"
#include "common/Modal.h"
#include "common/Prompts.h"
#include "history/UAwardAndPenalize.h"
#include "history/UCultivate.h"
#include "history/UFamily.h"
#include "history/ULeave.h"
#include "history/UMoveTo.h"
#include "history/USelectEmployee.h"
#include "history/UViewRecord.h"
#include "history/UWorkStoy.h"
#include "store/Database.h"
#include "store/EmployeeStore.h"
#include "store/RecordListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Pending events are processed so that paints and queued work started by a click finish inside the
// timed span.
void settle() {
    QApplication::processEvents();
}

struct Timing {
    double median = 0;
    double max = 0;
};

// Median and worst of runs, in milliseconds; prepare runs untimed before each.
Timing timeIt(const std::function<void()>& work, int runs = 5,
              const std::function<void()>& prepare = {}) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        settle();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// A non-empty note is printed after two spaces following the worst time. An empty note adds
// nothing.
void report(const QString& what, const Timing& t, const QString& note = {}) {
    std::printf("%-44s %8.1f ms  (worst %.1f)%s\n", qPrintable(what), t.median, t.max,
                note.isEmpty() ? "" : qPrintable("  " + note));
}

struct Kind {
    const char* name;
    // make returns a new window that the caller owns; main wraps it in a unique_ptr.
    std::function<HistoryWindow*(store::Database&, const CurrentEmployee&)> make;
    // Each pair is a child's object name and the text put into it before a save.
    QList<QPair<const char*, QString>> inputs; // texts that pass the save checks
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    // NUMBER defaults to the value given here when --employee is absent.
    parser.addOption({"employee", "employee number the windows open on", "NUMBER", "050000"});
    parser.addPositionalArgument("PATH", "database file");
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: history_bench [--employee NUMBER] PATH\n");
        return 2;
    }
    // The prompts answer yes to every question, so confirmations such as the one before "全部删除" go
    // ahead without a window. Messages are still printed to standard error.
    bench::QuietPrompts prompts(true);
    Prompts::install(&prompts);
    QTemporaryDir dir;
    // The copy lands in a fresh temporary directory, so QFile::copy has no existing file in its
    // way. The copy is removed together with dir at the end of main.
    const QString copy = dir.filePath("bench.mdb");
    if (!QFile::copy(parser.positionalArguments().first(), copy)) {
        std::fprintf(stderr, "cannot copy the database\n");
        return 1;
    }
    try {
        auto db = store::Database::open(copy);
        auto loaded = store::EmployeeStore(*db).load(parser.value("employee"));
        if (!loaded) {
            std::fprintf(stderr, "no employee %s\n", qPrintable(parser.value("employee")));
            return 1;
        }
        // Every window below opens on this one employee, built from the loaded record's number,
        // name and two department fields.
        const CurrentEmployee employee{loaded->value("employee_id"), loaded->value("employee_name"),
                                       loaded->value("employee_firstdept"),
                                       loaded->value("employee_seconddept")};

        const QList<Kind> kinds = {
            {"family",
             [](store::Database& d, const CurrentEmployee& e) { return new TForm_Family(d, e); },
             {{"Edit2", "张建国"}, {"Edit3", "父亲"}}},
            {"leave",
             [](store::Database& d, const CurrentEmployee& e) { return new TForm_Leave(d, e); },
             {{"ComboBox1", "病假"}, {"Memo1", "看病"}}},
            {"award",
             [](store::Database& d, const CurrentEmployee& e) {
                 return new TForm_AwardAndPenalize(d, e);
             },
             {{"ComboBox1", "奖励"}, {"Edit4", "优秀"}, {"Edit5", "期满"}}},
            {"training",
             [](store::Database& d, const CurrentEmployee& e) { return new TForm_Cultivate(d, e); },
             {{"Edit2", "焊接"}, {"Edit3", "脱产"}, {"Edit4", "培训中心"}}},
            {"moves",
             [](store::Database& d, const CurrentEmployee& e) { return new TForm_MoveTo(d, e); },
             {{"Edit4", "工作需要"}}},
            {"employers",
             [](store::Database& d, const CurrentEmployee& e) { return new TForm_WorkStoy(d, e); },
             {{"Edit2", "某公司"}, {"Edit3", "技术部"}}},
        };

        std::printf("employee %s, %s\n", qPrintable(employee.id), qPrintable(employee.name));
        for (const Kind& k : kinds) {
            const QString name = QString::fromLatin1(k.name);
            report(name + ": open with first paint", timeIt([&] {
                       // A fresh window is made on each run so that opening and the first paint
                       // are measured every time.
                       std::unique_ptr<HistoryWindow> w(k.make(*db, employee));
                       w->show();
                       settle();
                   }));

            // A second window stays open for the save, edit, pick, show-all and jump timings,
            // which build on one another's state.
            std::unique_ptr<HistoryWindow> w(k.make(*db, employee));
            w->show();
            settle();
            auto fill = [&] {
                // Each input is found by object name and filled according to its widget type. A
                // name that matches none of the three types is left untouched.
                for (const auto& [box, text] : k.inputs) {
                    QWidget* input = w->findChild<QWidget*>(QString::fromLatin1(box));
                    if (auto* e = qobject_cast<QLineEdit*>(input))
                        e->setText(text);
                    else if (auto* c = qobject_cast<QComboBox*>(input))
                        c->setEditText(text);
                    else if (auto* m = qobject_cast<QPlainTextEdit*>(input))
                        m->setPlainText(text);
                }
            };
            // fill runs untimed before each of the 5 saves, so every save inserts a new record
            // with texts that pass the checks. The row count is read after the last one.
            const Timing insert = timeIt([&] { w->saveButton->click(); }, 5, fill);
            report(name + ": save (insert, then load step)", insert,
                   QStringLiteral("%1 rows listed").arg(w->list->rowCount()));
            report(name + ": edit record", timeIt([&] { w->editButton->click(); }));
            // Clicking edit before each save, untimed, makes the save an update of the current
            // record rather than an insert.
            report(name + ": save (update, then load step)",
                   timeIt([&] { w->saveButton->click(); }, 5, [&] { w->editButton->click(); }));

            // Picking alternates between two employees so that every pick changes.
            int pick = 0;
            // While this hook is set, any modal dialog that is not the employee picker is
            // rejected. The picker is shown, and row 1000 or 1001 is chosen in turn (pick 0 gives
            // 1000, pick 1 gives 1001), then confirmed with SpeedButton1.
            modal::setHook([&](QDialog& d) {
                auto* picker = qobject_cast<TForm_SelectEmployee*>(&d);
                if (!picker)
                    return int(QDialog::Rejected);
                picker->show();
                settle();
                picker->DBGrid1->setCurrentIndex(
                    picker->ADOQSelectEmployee->index(1000 + (pick++ % 2), 0));
                picker->SpeedButton1->click();
                return picker->result();
            });
            report(name + ": pick (picker, choice, load step)",
                   timeIt([&] { w->selectButton->click(); }));
            // The hook is cleared so that later modal dialogs are not answered by this picker
            // logic.
            modal::setHook({});

            const Timing showAll = timeIt([&] { w->showAllButton->click(); });
            report(name + ": show all with first paint", showAll,
                   QStringLiteral("%1 rows").arg(w->list->rowCount()));
            auto* rng = QRandomGenerator::global();
            // rows is taken after show all, so the random jumps range over 0 to rows - 1 of the
            // full list.
            const int rows = w->list->rowCount();
            report(name + ": jump to a random row and paint",
                   timeIt(
                       [&] {
                           // The repaint is synchronous, so the timed span includes drawing the
                           // rows just scrolled into view.
                           w->grid->scrollTo(w->list->index(int(rng->bounded(rows)), 0));
                           w->grid->viewport()->repaint();
                       },
                       21));
        }

        // Each viewer title is paired with the short name used in the report.
        const QList<QPair<QString, QString>> viewed = {
            {"家庭成员", "family"},   {"请假记录", "leave"}, {"奖惩记录", "award"},
            {"培训记录", "training"}, {"调动记录", "moves"}, {"工作单位", "employers"}};
        for (const auto& [title, name] : viewed) {
            int rows = 0;
            const Timing open = timeIt([&] {
                TForm_ViewRecord v(*db, title);
                v.show();
                settle();
                // rows is overwritten on each run, so the note shows the count from the last
                // opening.
                rows = v.ADOQViewRecord->rowCount();
            });
            report("viewer " + name + ": open with first paint", open,
                   QStringLiteral("%1 rows").arg(rows));
        }
        // One leave viewer stays open for the jump, scroll and delete timings.
        TForm_ViewRecord leave(*db, "请假记录");
        leave.show();
        settle();
        const int rows = leave.ADOQViewRecord->rowCount();
        auto* rng = QRandomGenerator::global();
        report("viewer leave: jump to a random row and paint",
               timeIt(
                   [&] {
                       leave.DBGridViewRecord->scrollTo(
                           leave.ADOQViewRecord->index(int(rng->bounded(rows)), 0));
                       leave.DBGridViewRecord->viewport()->repaint();
                   },
                   21));
        report("viewer leave: scroll a page down and paint",
               timeIt(
                   [&] {
                       QTableView* g = leave.DBGridViewRecord;
                       // Each of the 21 runs moves one more page down. Once the bar reaches its
                       // end, later steps only repaint.
                       g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
                       g->viewport()->repaint();
                   },
                   21));
        // This runs only once, because it empties the list. The reported rows value is the count
        // read before the delete, and the quiet prompts' yes answers its confirmation.
        const Timing deleteAll = timeIt([&] { leave.SBAllDelete->click(); }, 1);
        report("viewer leave: delete all", deleteAll, QStringLiteral("%1 rows").arg(rows));
    } catch (const store::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
