// The reminders after login: what they list on a fixed clock, once per user and
// day, the detail view on a double-click, the setting and its upgrade.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

#include "common/Clock.h"
#include "common/Modal.h"
#include "common/ProgramFolder.h"
#include "employees/UViewEmployee.h"
#include "queries/UReminder.h"
#include "settings/Usystemset.h"
#include "store/SystemSettings.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Inserts one employee with fixed departments 生产部 and 一车间 and a contract start of 2020-01-01. The
// name is 职工 followed by the id, so the name column can be checked from the id alone. bargainStop
// defaults to an empty QString.
void addEmployee(store::Database& db, const QString& id, const QString& type,
                 const QString& birthday, const QString& bargainStop = {}) {
    db.exec(QStringLiteral("INSERT INTO employee (employee_id, employee_name, employee_firstdept, "
                           "employee_seconddept, employee_type, employee_birthday, "
                           "employee_bargainstart, employee_bargainstop) "
                           "VALUES (?, ?, '生产部', '一车间', ?, ?, '2020-01-01', ?)"),
            {id, QStringLiteral("职工") + id, type, birthday, bargainStop});
}

// Employees around 10 March 2026 and the new year; the number says what each tests.
void addStaff(store::Database& db) {
    // The "b-" rows are birthday cases and the "c-" rows contract cases. Contract rows have an
    // empty birthday and never show up in an expected birthday list.
    addEmployee(db, "b-today", "正式工", "1980-03-10");
    addEmployee(db, "b-in7", "正式工", "1985-03-17");
    addEmployee(db, "b-in8", "正式工", "1990-03-18");
    // The leap-day birthday used by the four 29 February rows of listed_data.
    addEmployee(db, "b-0229", "正式工", "1992-02-29");
    addEmployee(db, "b-0102", "正式工", "1975-01-02");
    // Both departed rows have a birthday on 03-12 and a contract end on 03-12, inside a 7-day
    // window from 03-10. The first row of listed_data still expects neither, so types 辞职 and 离职
    // are left out of both lists.
    addEmployee(db, "resigned", "辞职", "1980-03-12", "2026-03-12");
    addEmployee(db, "left", "离职", "1980-03-12", "2026-03-12");
    addEmployee(db, "c-today", "合同工", "", "2026-03-10");
    addEmployee(db, "c-in7", "合同工", "", "2026-03-17");
    addEmployee(db, "c-in8", "合同工", "", "2026-03-18");
    // Ended 03-09, one day before the fixed date, and no row expects it: a contract end already
    // past is not listed.
    addEmployee(db, "c-ended", "合同工", "", "2026-03-09");
}

// Loads the whole settings record, changes only reminderDays and saves it back, so every other
// setting keeps its stored value.
void setDays(store::Database& db, int days) {
    auto s = store::SystemSettings::load(db);
    s.reminderDays = days;
    s.save(db);
}

// A grid's rows as "number date days-left".
QStringList rows(const QTableView* grid) {
    // Reads columns 0, 4 and 5 (number, date, days left), e.g. "b-in7 2026-03-17 7 天", with 今天 for
    // zero days.
    const QAbstractItemModel& m = *grid->model();
    QStringList r;
    for (int row = 0; row < m.rowCount(); ++row)
        r << QStringLiteral("%1 %2 %3")
                 .arg(m.index(row, 0).data().toString(), m.index(row, 4).data().toString(),
                      m.index(row, 5).data().toString());
    return r;
}

void fixClock(const QDate& day) {
    // Pins the program clock at 08:30 on the given day; cleanup() undoes this with an empty
    // QDateTime.
    Clock::setFixed(QDateTime(day, QTime(8, 30)));
}

} // namespace

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a later test neither sees a fixed date nor has its
    // dialogs swallowed by an old hook.
    void cleanup() {
        Clock::setFixed({});
        modal::setHook({});
    }

    void listed_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("birthdays"); // empty and no contracts: no window
        QTest::addColumn<QStringList>("contracts");
        // With 7 days from 03-10, 03-17 is in and 03-18 (b-in8, c-in8) is out: the window runs
        // from today through today plus N inclusive.
        QTest::newRow("today and in N days, not N+1; departed left out")
            << QDate(2026, 3, 10) << 7
            << QStringList{"b-today 2026-03-10 今天", "b-in7 2026-03-17 7 天"}
            << QStringList{"c-today 2026-03-10 今天", "c-in7 2026-03-17 7 天"};
        QTest::newRow("one day") << QDate(2026, 3, 10) << 1
                                 << QStringList{"b-today 2026-03-10 今天"}
                                 << QStringList{"c-today 2026-03-10 今天"};
        // 12-28 plus 5 days is 2027-01-02, so a birthday already past this year is looked for in
        // the next year.
        QTest::newRow("over the new year")
            << QDate(2026, 12, 28) << 7 << QStringList{"b-0102 2027-01-02 5 天"} << QStringList{};
        // 2027 is a common year, so the 29 February birthday falls on 02-28, and 02-21 plus 7
        // reaches exactly 02-28.
        QTest::newRow("29 February kept on 28 February of a common year")
            << QDate(2027, 2, 21) << 7 << QStringList{"b-0229 2027-02-28 7 天"} << QStringList{};
        // Once 28 February has passed, the same birthday is still listed on 1 March as due today.
        QTest::newRow("29 February kept on 1 March of a common year")
            << QDate(2027, 3, 1) << 3 << QStringList{"b-0229 2027-03-01 今天"} << QStringList{};
        QTest::newRow("29 February in a leap year")
            << QDate(2028, 2, 22) << 7 << QStringList{"b-0229 2028-02-29 7 天"} << QStringList{};
        // 02-20 plus 7 is 02-27, one day short of 02-28, so nothing is listed.
        QTest::newRow("no 29 February before 28 February")
            << QDate(2027, 2, 20) << 7 << QStringList{} << QStringList{};
        // With zero days not even b-today, due that very day, is listed, and no window is made.
        QTest::newRow("N = 0 switches them off")
            << QDate(2026, 3, 10) << 0 << QStringList{} << QStringList{};
        QTest::newRow("nothing due") << QDate(2026, 6, 1) << 7 << QStringList{} << QStringList{};
    }
    void listed() {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QStringList, birthdays);
        QFETCH(QStringList, contracts);
        TestDatabase t;
        ScriptedPrompts prompts;
        addStaff(t.db());
        setDays(t.db(), days);
        fixClock(today);
        QMainWindow main;
        // A null result means no window was made; the QPointer also goes null once the window is
        // deleted.
        QPointer<TForm_Reminder> w = TForm_Reminder::showFor(t.db(), "admin", &main);
        // Showing reminders must not raise any message box.
        QCOMPARE(prompts.log, QStringList());
        if (birthdays.isEmpty() && contracts.isEmpty()) {
            QVERIFY(!w);
            return;
        }
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(rows(w->DBGrid_Birthday), birthdays);
        QCOMPARE(rows(w->DBGrid_Bargain), contracts);
        // Each tab title carries the count of rows on that page.
        QCOMPARE(w->PageControl1->tabText(0), QStringLiteral("生日（%1）").arg(birthdays.size()));
        QCOMPARE(w->PageControl1->tabText(1),
                 QStringLiteral("合同到期（%1）").arg(contracts.size()));
        // The page with something on it comes first.
        QCOMPARE(w->PageControl1->currentIndex(), birthdays.isEmpty() ? 1 : 0);
        w->close();
        QTRY_VERIFY(!w); // deleted when closed
    }

    void namesDepartmentsAndAge() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addStaff(t.db());
        fixClock(QDate(2026, 3, 10));
        // No parent window is given, so the test owns the result and deletes it itself.
        QPointer<TForm_Reminder> w = TForm_Reminder::showFor(t.db(), "admin", nullptr);
        QVERIFY(w);
        const QAbstractItemModel& m = *w->DBGrid_Birthday->model();
        QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("职工b-today"));
        // The two department names are joined with a full-width dash.
        QCOMPARE(m.index(0, 2).data().toString(), QStringLiteral("生产部－一车间"));
        // 2026 minus 1980 gives the age 46 on its birthday.
        QCOMPARE(m.index(0, 3).data().toString(), QStringLiteral("46 岁生日"));
        QCOMPARE(w->DBGrid_Bargain->model()->index(0, 3).data().toString(),
                 QStringLiteral("合同到期"));
        delete w;
    }

    void oncePerUserAndDay() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addStaff(t.db());
        fixClock(QDate(2026, 3, 10));
        const auto shown = [&](const QString& user) {
            // The unique_ptr deletes a shown window as soon as the lambda returns; only whether
            // one was made is kept.
            std::unique_ptr<TForm_Reminder> w(TForm_Reminder::showFor(t.db(), user, nullptr));
            return bool(w);
        };
        QVERIFY(shown("admin"));
        // The memory is keyed by user and day: the same user the same day gets nothing, another
        // user still does.
        QVERIFY(!shown("admin")); // a second login the same day
        QVERIFY(shown("clerk"));  // another user
        // Kept in the data folder, for a server database as for a file.
        QVERIFY(QFileInfo::exists(ProgramFolder::path() + "/data/reminders.ini"));
        // The memory outlives the connection, as it does a restart of the program.
        t.close();
        // The second connection still finds the first login of the day.
        auto again = t.openAgain();
        QVERIFY(
            !std::unique_ptr<TForm_Reminder>(TForm_Reminder::showFor(*again, "admin", nullptr)));
        fixClock(QDate(2026, 3, 11)); // a new day
        QVERIFY(std::unique_ptr<TForm_Reminder>(TForm_Reminder::showFor(*again, "admin", nullptr)));
    }

    void nothingDueLeavesTheDayOpen() {
        // Reminders are remembered only when shown: a contract entered later the
        // same day still reminds at the next login.
        TestDatabase t;
        ScriptedPrompts prompts;
        fixClock(QDate(2026, 3, 10));
        // With nothing due nothing is stored for the day, so the contract added next is still
        // reminded.
        QVERIFY(!TForm_Reminder::showFor(t.db(), "admin", nullptr));
        addEmployee(t.db(), "c-today", "合同工", "", "2026-03-10");
        QVERIFY(std::unique_ptr<TForm_Reminder>(TForm_Reminder::showFor(t.db(), "admin", nullptr)));
    }

    void doubleClickOpensDetails() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addStaff(t.db());
        fixClock(QDate(2026, 3, 10));
        std::unique_ptr<TForm_Reminder> w(TForm_Reminder::showFor(t.db(), "admin", nullptr));
        QVERIFY(w);
        // The contract page is brought to the front so its grid can take mouse clicks.
        w->PageControl1->setCurrentIndex(1);
        QStringList opened;
        // The hook stands in for every modal dialog and answers Rejected, so no real dialog blocks
        // the test.
        modal::setHook([&](QDialog& d) {
            // The detail view is titled with the employee's name.
            if (qobject_cast<TForm_ViewEmployee*>(&d))
                opened << d.windowTitle();
            return int(QDialog::Rejected);
        });
        QTableView* grid = w->DBGrid_Bargain;
        // Row 1 of the contract grid is c-in7, since row 0 is c-today.
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        // The press and release of the first click, then the second.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(opened, QStringList{QStringLiteral("职工c-in7")});
    }

    void shownAfterTheMainWindowIsPainted() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addStaff(t.db());
        fixClock(QDate(2026, 3, 10));
        QMainWindow main;
        main.resize(400, 300);
        TForm_Reminder::showAfterFirstPaint(t.db(), "admin", &main);
        // Events are processed before the main window is shown, so a reminder made too early would
        // be found here.
        QCoreApplication::processEvents();
        QVERIFY(!main.findChild<TForm_Reminder*>()); // nothing before the main window
        main.show();
        // Waits until the shown main window has painted and the deferred reminder has appeared.
        QTRY_VERIFY(main.findChild<TForm_Reminder*>());
        QVERIFY(main.findChild<TForm_Reminder*>()->isVisible());
    }

    void settingsWindowKeepsTheDays() {
        TestDatabase t;
        ScriptedPrompts prompts;
        {
            TForm_Systemset w(t.db());
            QCOMPARE(w.Edit4->text(), QStringLiteral("7")); // a new database's default
            // 100 is outside 0 to 99, so saving is refused with a message and the stored 7 is
            // kept.
            w.Edit4->setText("100");
            w.Button2->click();
            QCOMPARE(prompts.messages(),
                     QStringList{QStringLiteral("到期提醒天数限定在 0 至 99 天之间")});
            QCOMPARE(store::SystemSettings::load(t.db()).reminderDays, 7);
            // 0 is the lowest allowed value and is saved; it switches reminders off.
            w.Edit4->setText("0");
            w.Button2->click();
            QCOMPARE(store::SystemSettings::load(t.db()).reminderDays, 0);
        }
        // A fresh window reads the value back from the database.
        TForm_Systemset w(t.db());
        QCOMPARE(w.Edit4->text(), QStringLiteral("0"));
        w.Button1->click(); // 默认
        QCOMPARE(w.Edit4->text(), QStringLiteral("7"));
    }

    void olderFileGetsTheColumn() {
        TestDatabase t;
        auto s = store::SystemSettings::load(t.db());
        // A company name is stored first, so the upgrade can be shown to keep the other columns.
        s.corpName = QStringLiteral("青禾公司");
        s.save(t.db());
        // Dropping the column makes the table look like one from an older file.
        t.db().exec("ALTER TABLE systemSet DROP COLUMN reminder_days");
        t.close();
        auto db = t.openAgain();
        const auto upgraded = store::SystemSettings::load(*db);
        QCOMPARE(upgraded.reminderDays, 7);
        QCOMPARE(upgraded.corpName, QStringLiteral("青禾公司"));
        // The upgraded connection is closed before the file is opened a third time.
        db.reset();
        QVERIFY(t.openAgain()); // a second opening leaves it as it is
    }
};

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(TestReminders)
#include "test_reminders.moc"
