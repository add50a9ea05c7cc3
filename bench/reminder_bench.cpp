// Times the reminders after login on a copy of a database (e.g. one filled by
// qinghe_gen): the real main window is created (login answered) and shown, and
// the time from its first paint to the first paint of the reminder window is
// taken, several runs, median reported. Also times the reminder query alone.
//
//   reminder_bench [--runs N] [--today yyyy-mm-dd] [--days N] [--shot FILE] PATH
//
// With --shot, the screen with the last run's windows is saved as a PNG file.
// PATH is copied into a temporary folder first; the copy is the one opened.
#include "BenchLogin.h"
#include "BenchSupport.h"
#include "app/Umain.h"
#include "common/Clock.h"
#include "common/Modal.h"
#include "common/PasswordHash.h"
#include "common/ProgramFolder.h"
#include "common/Prompts.h"
#include "maintenance/SkinEngine.h"
#include "queries/Reminders.h"
#include "queries/UReminder.h"
#include "store/Database.h"
#include "store/SystemSettings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Notes when the main window and the reminder window are on screen: the end of
// each one's first paint (a zero timer started from the paint event runs once
// the paint is done).
class PaintClock : public QObject {
public:
    QElapsedTimer timer;
    qint64 mainPainted = -1;
    qint64 reminderPainted = -1;
    bool mainSeen = false;
    bool reminderSeen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (!mainSeen && qobject_cast<TForm_Main*>(watched)) {
                mainSeen = true;
                QTimer::singleShot(0, this, [this] { mainPainted = timer.elapsed(); });
            }
            if (!reminderSeen && qobject_cast<TForm_Reminder*>(watched)) {
                reminderSeen = true;
                QTimer::singleShot(0, this, [this] { reminderPainted = timer.elapsed(); });
            }
        }
        return false;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    QCommandLineOption runsOption("runs", "Runs (default 7).", "N", "7");
    QCommandLineOption todayOption("today", "Today's date (default: the clock's).", "DATE");
    QCommandLineOption daysOption("days", "Days ahead (default 7).", "N", "7");
    QCommandLineOption shotOption("shot", "Save the screen after the last run.", "FILE");
    parser.addOptions({runsOption, todayOption, daysOption, shotOption});
    parser.addPositionalArgument("path", "Database file.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const int runs = parser.value(runsOption).toInt();
    const int days = parser.value(daysOption).toInt();
    if (parser.isSet(todayOption))
        Clock::setFixed(
            QDateTime(QDate::fromString(parser.value(todayOption), Qt::ISODate), QTime(8, 30)));

    QTemporaryDir folder;
    QDir(folder.path()).mkpath("data");
    ProgramFolder::setPath(folder.path());
    QElapsedTimer copying;
    copying.start();
    if (!QFile::copy(parser.positionalArguments().first(), ProgramFolder::databasePath())) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(parser.positionalArguments().first()));
        return 1;
    }
    std::printf("copied in %lld ms\n", static_cast<long long>(copying.elapsed()));
    bench::QuietPrompts prompts(true);
    Prompts::install(&prompts);
    {
        auto db = store::Database::open(ProgramFolder::databasePath()); // adds the column
        db->exec("UPDATE TabUser SET User_PassWord = ? WHERE User_Name = 'admin'",
                 {password::hash("bench")});
        auto s = store::SystemSettings::load(*db);
        s.reminderDays = days;
        s.save(*db);
        std::vector<double> query;
        qsizetype birthdays = 0, contracts = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const auto r = queries::dueReminders(*db, Clock::today(), days);
            query.push_back(t.nsecsElapsed() / 1e6);
            birthdays = r.birthdays.size();
            contracts = r.contracts.size();
        }
        std::printf("reminder query alone: median %.1f ms (%lld birthdays, %lld contracts)\n",
                    median(query), static_cast<long long>(birthdays),
                    static_cast<long long>(contracts));
    }

    modal::setHook([](QDialog& d) { return bench::logInAsAdmin(d, QStringLiteral("bench")); });

    std::vector<double> showToMain, mainToReminder;
    PaintClock clock;
    app.installEventFilter(&clock);
    for (int i = 0; i < runs; ++i) {
        QFile::remove(ProgramFolder::path() + "/data/reminders.ini");
        TForm_Main main;
        main.skinEngine()->startUp();
        if (!main.Create()) {
            std::fprintf(stderr, "the main window did not start\n");
            return 1;
        }
        clock.mainPainted = clock.reminderPainted = -1;
        clock.mainSeen = clock.reminderSeen = false;
        clock.timer.start();
        TForm_Reminder::showAfterFirstPaint(main.db(), main.currentUser(), &main);
        main.showMaximized();
        QElapsedTimer limit;
        limit.start();
        while (clock.reminderPainted < 0 && limit.elapsed() < 20000)
            app.processEvents(QEventLoop::AllEvents, 10);
        if (clock.reminderPainted < 0) {
            std::fprintf(stderr, "no reminder window within 20 s\n");
            return 1;
        }
        showToMain.push_back(double(clock.mainPainted));
        mainToReminder.push_back(double(clock.reminderPainted - clock.mainPainted));
        std::printf("run %d: main window painted %lld ms after show, reminders %lld ms after "
                    "that\n",
                    i + 1, static_cast<long long>(clock.mainPainted),
                    static_cast<long long>(clock.reminderPainted - clock.mainPainted));
        if (i == runs - 1 && parser.isSet(shotOption)) {
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 1000)
                app.processEvents(QEventLoop::AllEvents, 50);
            QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value(shotOption));
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TForm_Reminder*>(w))
                w->close();
        app.processEvents();
    }
    std::printf("median: main window painted %.0f ms after show; reminder window painted %.0f "
                "ms after the main window (%d runs)\n",
                median(showToMain), median(mainToReminder), runs);
    return 0;
}
