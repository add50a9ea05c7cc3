// The login dialog: matching names and passwords, the three-attempt limit, the
// preselected user, and the first-start admin password.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "store/UserStore.h"
#include "users/UFirstPassword.h"
#include "users/UUserLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace {
// Message expected after each wrong password that still leaves the dialog open for another try.
const QString kWrong = QStringLiteral("你输入的密码不正确，请重新输入");
// Message expected on the third counted wrong attempt, after which the dialog is no longer open
// for another try.
const QString kTooMany = QStringLiteral("密码错误次数太多，程序即将中止");
} // namespace

// Each test slot builds its own TestDatabase and ScriptedPrompts, so no test sees users, messages
// or a renamed table left by another.
class TestLogin : public QObject {
    Q_OBJECT

    // Types name and password and presses "确定" once per attempt.
    static void attempt(TForm_UserLogin& dlg, const QString& name, const QString& password) {
        // The combo box is editable, so the name is typed as edit text rather than picked from the
        // list.
        dlg.ComboBox1->setEditText(name);
        dlg.Edit1->setText(password);
        dlg.btOK->click();
    }

    // One step of an attempts row: "name|password" presses "确定"; "<hidden and shown>"
    // hides the dialog and shows it again (a new showing); "<restored>" is the
    // show event the window system sends when the minimised dialog is restored;
    // "<unreadable>" presses "确定" while the users table cannot be read.
    static void step(TestDatabase& t, TForm_UserLogin& dlg, const QString& s) {
        if (s == QLatin1String("<hidden and shown>")) {
            dlg.hide();
            dlg.show();
        } else if (s == QLatin1String("<restored>")) {
            QShowEvent shown;
            // Marking the event spontaneous makes the dialog treat it as coming from the window
            // system, unlike the non-spontaneous show event that show() sends.
            QSpontaneKeyEvent::setSpontaneous(&shown);
            // notify delivers the event straight to the dialog, with no real minimise and restore.
            QApplication::instance()->notify(&dlg, &shown);
        } else if (s == QLatin1String("<unreadable>")) {
            // With the table renamed, any read of TabUser fails; it is renamed back straight after
            // the press so later steps see the users again.
            t.db().exec("ALTER TABLE TabUser RENAME TO TabUserGone");
            attempt(dlg, "admin", "admin");
            t.db().exec("ALTER TABLE TabUserGone RENAME TO TabUser");
        } else {
            // section('|', 1) keeps everything after the first bar, so "empty|" gives an empty
            // password and a password may itself contain a bar.
            attempt(dlg, s.section('|', 0, 0), s.section('|', 1));
        }
    }

private slots:
    // Each row lists the steps, whether the dialog ends accepted, the user it reports, and the
    // messages shown in order.
    void attempts_data() {
        QTest::addColumn<QStringList>("attempts"); // steps, see step()
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right at once")
            << QStringList{"admin|admin"} << true << "admin" << QStringList{};
        // The two blanks on each side of the name are dropped before matching, while the password
        // must match exactly.
        QTest::newRow("blanks around the name")
            << QStringList{"  admin  |admin"} << true << "admin" << QStringList{};
        QTest::newRow("name case counts")
            << QStringList{"Admin|admin"} << false << "" << QStringList{kWrong};
        QTest::newRow("trailing blank in password")
            << QStringList{"admin|admin "} << false << "" << QStringList{kWrong};
        QTest::newRow("unknown name is a wrong password")
            << QStringList{"nobody|admin"} << false << "" << QStringList{kWrong};
        QTest::newRow("two wrong then right") << QStringList{"admin|x", "admin|y", "admin|admin"}
                                              << true << "admin" << QStringList{kWrong, kWrong};
        QTest::newRow("third wrong ends") << QStringList{"admin|x", "admin|y", "admin|z"} << false
                                          << "" << QStringList{kWrong, kWrong, kTooMany};
        QTest::newRow("empty password of a user who has one")
            << QStringList{"empty|"} << true << "empty" << QStringList{};
        // "twin" is stored twice with different passwords; only the first stored row's password is
        // accepted.
        QTest::newRow("duplicate name: first row decides")
            << QStringList{"twin|second"} << false << "" << QStringList{kWrong};
        QTest::newRow("duplicate name: first row's password")
            << QStringList{"twin|first"} << true << "twin" << QStringList{};
        QTest::newRow("restoring the window keeps the count")
            << QStringList{"admin|x", "admin|y", "<restored>", "admin|z"} << false << ""
            << QStringList{kWrong, kWrong, kTooMany};
        // Hiding and showing again resets the count, so the third wrong password gives a plain
        // wrong message rather than the final one.
        QTest::newRow("shown again starts the count afresh")
            << QStringList{"admin|x", "admin|y", "<hidden and shown>", "admin|z"} << false << ""
            << QStringList{kWrong, kWrong, kWrong};
        QTest::newRow("unreadable press is no attempt")
            << QStringList{"<unreadable>", "admin|x", "admin|y"} << false << ""
            << QStringList{"打开用户表错误！", kWrong, kWrong};
    }
    void attempts() {
        QFETCH(QStringList, attempts);
        QFETCH(bool, accepted);
        QFETCH(QString, user);
        QFETCH(QStringList, messages);
        TestDatabase t;
        store::UserStore users(t.db());
        // Added next to the seeded admin user: one user with an empty password and two rows
        // sharing the name "twin", "first" stored before "second".
        users.add("empty", "");
        users.add("twin", "first");
        users.add("twin", "second");
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        for (const QString& s : attempts)
            step(t, dlg, s);
        // The dialog's result and its LoginOK flag must agree for every row.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(dlg.LoginOK, accepted);
        QCOMPARE(dlg.LoginUser, user);
        QCOMPARE(prompts.messages(), messages);
        // Every failure beeps before its message.
        QCOMPARE(prompts.log.count("<beep>"), messages.size());
        // After the final message the dialog is no longer open, so visibility and focus are
        // checked only for failures short of it.
        if (!accepted && !messages.contains(kTooMany)) {
            QVERIFY(dlg.isVisible()); // still open for another try
            // Focus goes back to the password box for the retry.
            QCOMPARE(dlg.focusWidget(), dlg.Edit1);
        }
    }

    void enterKeys() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        // Key clicks need an active window, so the test waits for it first.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.Edit1->setText("admin");
        dlg.ComboBox1->setFocus();
        QTest::keyClick(dlg.ComboBox1, Qt::Key_Return);
        // TryCount still at 0 shows that Enter in the name box made no attempt.
        QCOMPARE(dlg.TryCount, 0); // Enter in the name box does nothing
        QVERIFY(dlg.isVisible());
        // The list still holds only the seeded admin.
        QCOMPARE(dlg.ComboBox1->count(), 1); // and adds nothing to the list
        // Enter in the password box counts as one attempt and, with admin/admin, accepts with no
        // prompt or beep.
        QTest::keyClick(dlg.Edit1, Qt::Key_Return);
        QCOMPARE(dlg.TryCount, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(prompts.log.isEmpty());
    }

    void nameListShowsLastUser() {
        TestDatabase t;
        store::UserStore(t.db()).add("zhang", "1");
        store::UserStore(t.db()).add("li", "2");
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        // Three names: the seeded admin first, then zhang and li; "li", the last one added, is
        // preselected.
        QCOMPARE(dlg.ComboBox1->count(), 3);
        QCOMPARE(dlg.ComboBox1->itemText(0), QStringLiteral("admin"));
        QCOMPARE(dlg.ComboBox1->currentText(), QStringLiteral("li"));
        QCOMPARE(dlg.Edit1->echoMode(), QLineEdit::Password);
    }

    // The database line is set smaller than the dialog's font, whether that font
    // is given in points or, as some skins and platforms do, in pixels.
    void databaseLineIsSmaller() {
        TestDatabase t;
        ScriptedPrompts prompts;
        const QFont before = QApplication::font();
        // Both expected sizes are 85% of the set size: 15 pt gives 12.75 pt and 20 px gives 17 px.
        for (const bool pixels : {false, true}) {
            QFont f = before;
            if (pixels)
                f.setPixelSize(20);
            else
                f.setPointSizeF(15);
            // Set before the dialog is built so the dialog takes this font.
            QApplication::setFont(f);
            TForm_UserLogin dlg(t.db());
            const QFont line = dlg.LabelDatabase->font();
            if (pixels)
                QCOMPARE(line.pixelSize(), 17);
            else
                QCOMPARE(line.pointSizeF(), 12.75);
        }
        // Restores the application font so later tests see the usual size.
        QApplication::setFont(before);
    }

    void noUsersEveryAttemptFails() {
        TestDatabase t;
        // Removes every user, the seeded admin included, so no name or password can match.
        t.db().exec("DELETE FROM TabUser");
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        QCOMPARE(dlg.ComboBox1->count(), 0);
        QCOMPARE(dlg.ComboBox1->currentText(), QString());
        for (int i = 0; i < 3; ++i)
            attempt(dlg, "admin", "admin");
        // With no users at all, each attempt still counts and the third ends the dialog.
        QCOMPARE(prompts.messages(), (QStringList{kWrong, kWrong, kTooMany}));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void unreadableTable() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        t.db().exec("ALTER TABLE TabUser RENAME TO TabUserGone");
        // Three presses that could not check anything do not end the program,
        // and do not use up attempts.
        for (int i = 0; i < 3; ++i)
            attempt(dlg, "admin", "admin");
        // QStringList(3, ...) is three copies of the table-read error, one per press; none of
        // these is followed by the final message.
        QCOMPARE(prompts.messages(), QStringList(3, QStringLiteral("打开用户表错误！")));
        QVERIFY(dlg.isVisible());
        t.db().exec("ALTER TABLE TabUserGone RENAME TO TabUser");
        // One wrong and one right attempt after the table returns still succeed, showing the three
        // earlier presses used up no attempts.
        attempt(dlg, "admin", "x");
        attempt(dlg, "admin", "admin");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        t.db().exec("ALTER TABLE TabUser RENAME TO TabUserGone");
        // Cleared so only the messages of the second dialog are compared.
        prompts.clear();
        TForm_UserLogin again(t.db());
        again.show();
        // When the table is already missing as the dialog is shown, filling the name list fails
        // with a beep and a different message, and the list stays empty.
        QCOMPARE(prompts.log, (QStringList{"<beep>", "打开用户表失败！"}));
        QCOMPARE(again.ComboBox1->count(), 0);
    }

    void closeButtonRejects() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserLogin dlg(t.db());
        dlg.show();
        dlg.btCancel->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.LoginOK);
    }

    void firstStartChoosesAdminPassword() {
        TestDatabase t;
        // A NULL password on every row is the state in which needed() reports that a first
        // password must be chosen.
        t.db().exec("UPDATE TabUser SET User_PassWord = NULL");
        QVERIFY(TForm_FirstPassword::needed(t.db()));
        ScriptedPrompts prompts;
        TForm_FirstPassword dlg(t.db());
        dlg.show();
        // The first press has both boxes empty.
        dlg.BitBtn1->click();
        // An empty password is refused as empty, even when the confirmation differs.
        dlg.Edit2->setText("new pass");
        dlg.Edit2->setFocus();
        dlg.BitBtn1->click();
        // With the first box still empty, the press refuses it and moves focus to that box.
        QCOMPARE(dlg.focusWidget(), dlg.Edit1);
        dlg.Edit1->setText("new pass");
        dlg.Edit2->setText("new pas");
        dlg.BitBtn1->click();
        QCOMPARE(prompts.messages(), (QStringList{"密码不能为空", "密码不能为空",
                                                  "两次输入的密码不相同，请重新输入密码"}));
        // Nothing refused is stored, so a first password is still needed.
        QVERIFY(TForm_FirstPassword::needed(t.db()));
        dlg.Edit2->setText("new pass");
        dlg.BitBtn1->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Once accepted, the password is stored and needed() turns false.
        QVERIFY(!TForm_FirstPassword::needed(t.db()));

        TForm_UserLogin login(t.db());
        login.show();
        // The login dialog accepts the password chosen above for admin.
        attempt(login, "admin", "new pass");
        QCOMPARE(login.LoginUser, QStringLiteral("admin"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot, once per data row for the
// tests that have a _data slot.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
