// User management: the three modes, the protected administrator, hashed passwords.
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "Widgets.h"
#include "common/PasswordHash.h"
#include "store/UserStore.h"
#include "users/UUserSet.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// One TabUser record as read back for assertions; level holds user_leave as text, so the tests
// compare it against "1".
struct Row {
    QString name;
    QString hash;
    QString level;
};
// Rows come back in rowid order, which is insertion order and matches the order of UserList
// entries. Index 0 is the administrator that TestDatabase seeds, so a fresh database gives exactly
// one row.
QList<Row> userRows(store::Database& db) {
    QList<Row> rows;
    QSqlQuery q =
        db.exec("SELECT User_Name, User_PassWord, user_leave FROM TabUser ORDER BY rowid");
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}

// Sets the name, password and confirmation boxes with setText rather than typed keys, so leading
// and trailing blanks arrive exactly as given.
void fill(TForm_UserSet& w, const QString& name, const QString& password,
          const QString& confirmation) {
    w.Edit1->setText(name);
    w.Edit2->setText(password);
    w.Edit3->setText(confirmation);
}

} // namespace

// Each slot builds its own TestDatabase and ScriptedPrompts, so no state carries between cases;
// prompts.log records every message the window shows, with "<beep>" entries for beeps.
class TestUsers : public QObject {
    Q_OBJECT
private slots:
    // A freshly shown window is Idle, lists users in table order and keeps both password boxes
    // disabled. In Idle, BitBtn1 does nothing and BitBtn2 closes the window, whereas
    // cancelReturnsToIdle shows BitBtn2 only cancelling while adding.
    void opensIdle() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore(t.db()).add("bob", "pw");
        TForm_UserSet w(t.db());
        w.show();
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Idle);
        QCOMPARE(texts(w.UserList), (QStringList{"admin", "bob"}));
        QVERIFY(!w.Edit2->isEnabled());
        QVERIFY(!w.Edit3->isEnabled());
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton); // idle: nothing happens
        QVERIFY(w.isVisible());
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton); // idle: closes
        QVERIFY(!w.isVisible());
        QCOMPARE(prompts.log, QStringList());
    }

    // The comparison of password and confirmation is exact, so "abc" against "abc " is a mismatch.
    // A blank-only name or an empty password is refused without any message.
    void addChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("passwords differ")
            << "carol"
            << "abc"
            << "abd" << QStringList{"两次输入的密码不相同，请重新输入密码"};
        QTest::newRow("differ by a blank")
            << "carol"
            << "abc"
            << "abc " << QStringList{"两次输入的密码不相同，请重新输入密码"};
        QTest::newRow("empty name") << "   "
                                    << "abc"
                                    << "abc" << QStringList();
        QTest::newRow("empty password") << "carol"
                                        << ""
                                        << "" << QStringList();
    }
    // Every row leaves the window in Adding with nothing written. Focus moves to the password box
    // only when the mismatch message was shown.
    void addChecks() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, messages);
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserSet w(t.db());
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        fill(w, name, password, confirmation);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, messages);
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Adding);
        // One row means only the seeded administrator is present.
        QCOMPARE(userRows(t.db()).size(), 1);
        if (!messages.isEmpty())
            QCOMPARE(w.focusWidget(), w.Edit2);
    }

    // The name is trimmed but the password is hashed exactly as typed; new users get level "1" and
    // an argon2id-encoded hash checked through password::verify.
    void addStoresHashAndTrimmedName() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserSet w(t.db());
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Adding);
        QVERIFY(w.Edit2->isEnabled());
        // Blanks around both values and an apostrophe in the name, so the write must survive a
        // quote character.
        fill(w, " O'Hara ", " p w ", " p w ");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"增加用户成功"});
        QCOMPARE(texts(w.UserList), (QStringList{"admin", "O'Hara"}));
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Idle);
        QVERIFY(!w.Edit2->isEnabled());
        QCOMPARE(w.Edit1->text(), QString());
        const auto rows = userRows(t.db());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].name, QStringLiteral("O'Hara"));
        QCOMPARE(rows[1].level, QStringLiteral("1"));
        QVERIFY(rows[1].hash.startsWith("$argon2id$"));
        // Verifying the untrimmed text succeeds and the trimmed text fails, which proves the
        // blanks were part of the hashed password.
        QVERIFY(password::verify(" p w ", rows[1].hash)); // not trimmed
        QVERIFY(!password::verify("p w", rows[1].hash));
    }

    // A clicked entry fills the name box without leaving the adding mode.
    void addAfterClickingAddsSecondRow() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserSet w(t.db());
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // Clicking the administrator only copies its name into Edit1. Adding then writes a second
        // "admin" row, because adding refuses neither duplicate names nor the administrator's
        // name.
        clickRow(w.UserList, 0);
        QCOMPARE(w.Edit1->text(), QStringLiteral("admin"));
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Adding);
        w.Edit2->setText("x");
        w.Edit3->setText("x");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(texts(w.UserList), (QStringList{"admin", "admin"}));
        QCOMPARE(userRows(t.db()).size(), 2);
    }

    // Row -1 means no entry is clicked. Row 1 is a second "admin" added by the test, so the
    // refusal goes by name rather than by position.
    void adminAndSelectionRefusals_data() {
        QTest::addColumn<int>("row"); // -1: none selected
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("edit, none") << -1 << true << "请选择要编辑的用户";
        QTest::newRow("delete, none") << -1 << false << "请选择要删除的用户";
        QTest::newRow("edit admin") << 0 << true << "你不能编辑管理员用户";
        QTest::newRow("delete admin") << 0 << false << "你不能删除管理员用户";
        QTest::newRow("edit added admin") << 1 << true << "你不能编辑管理员用户";
        QTest::newRow("delete added admin") << 1 << false << "你不能删除管理员用户";
    }
    void adminAndSelectionRefusals() {
        QFETCH(int, row);
        QFETCH(bool, edit);
        QFETCH(QString, message);
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore(t.db()).add("admin", "second");
        TForm_UserSet w(t.db());
        w.show();
        if (row >= 0)
            clickRow(w.UserList, row);
        // SpeedButton2 starts editing and SpeedButton3 deletes, chosen by the edit column.
        QTest::mouseClick(edit ? w.SpeedButton2 : w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{message});
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Idle);
        QVERIFY(!w.Edit2->isEnabled());
        // Both rows remain: the seeded administrator and its namesake.
        QCOMPARE(userRows(t.db()).size(), 2);
    }

    // The administrator stays as it is on every path: the entry written is the one
    // clicked last, whatever was selected when "编辑" was pressed.
    void adminRowIsNeverWritten_data() {
        // With bob added first, index 0 is the seeded administrator and index 2 the added "admin".
        QTest::addColumn<int>("clickAfterEdit"); // the entry clicked while editing
        QTest::addColumn<QString>("newName");
        QTest::newRow("admin clicked while editing") << 0 << "x";
        QTest::newRow("admin clicked, name kept") << 0 << "admin";
        QTest::newRow("added admin clicked while editing") << 2 << "y";
    }
    // Editing starts on bob, then an administrator entry is clicked, which becomes the target. The
    // submit must be refused, and every row's name and hash must match the snapshot taken before.
    void adminRowIsNeverWritten() {
        QFETCH(int, clickAfterEdit);
        QFETCH(QString, newName);
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore users(t.db());
        users.add("bob", "one");
        users.add("admin", "second");
        const auto before = userRows(t.db());
        TForm_UserSet w(t.db());
        w.show();
        clickRow(w.UserList, 1);
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Editing);
        clickRow(w.UserList, clickAfterEdit);
        fill(w, newName, "pw", "pw");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"你不能编辑管理员用户"});
        const auto after = userRows(t.db());
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].name, before[i].name);
            QCOMPARE(after[i].hash, before[i].hash);
        }
        // The seeded administrator still verifies against TestDatabase::adminPassword, so its hash
        // was never replaced.
        QVERIFY(password::verify(TestDatabase::adminPassword(), after[0].hash));

        // The store refuses too, whatever a window lets through.
        QCOMPARE(users.updateFirst("admin", "x", "pw"), store::UserStore::Update::Administrator);
        QCOMPARE(users.removeAll("admin"), 0);
        QCOMPARE(userRows(t.db()).size(), before.size());
    }

    // The table holds admin, bob ("one"), carol, bob ("two"). Clicking the second bob at index 3
    // still rewrites the first bob by rowid at index 1. The list becomes admin, robert, carol,
    // bob, and the second bob keeps the password "two".
    void editChangesFirstNamesakeOnly() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore users(t.db());
        users.add("bob", "one");
        users.add("carol", "c");
        users.add("bob", "two");
        TForm_UserSet w(t.db());
        w.show();
        clickRow(w.UserList, 3); // the second bob
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Editing);
        QCOMPARE(w.Edit1->text(), QStringLiteral("bob"));
        // Entering Editing focuses the name box, unlike a refused add, which focuses Edit2.
        QCOMPARE(w.focusWidget(), w.Edit1);
        fill(w, " robert ", "new", "new");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList{"编辑用户成功"});
        QCOMPARE(texts(w.UserList), (QStringList{"admin", "robert", "carol", "bob"}));
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Idle);
        const auto rows = userRows(t.db());
        QVERIFY(password::verify("new", rows[1].hash));
        QVERIFY(password::verify("two", rows[3].hash));
        // The edit changes name and hash but leaves the level at "1".
        QCOMPARE(rows[1].level, QStringLiteral("1"));
    }

    // Deleting "bob" removes both rows of that name at once. Nothing passes through prompts, so
    // there is no confirmation and no success message, and the name box is cleared.
    void deleteRemovesEveryNamesake() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore users(t.db());
        users.add("bob", "one");
        users.add("carol", "c");
        users.add("bob", "two");
        TForm_UserSet w(t.db());
        w.show();
        clickRow(w.UserList, 1);
        QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
        QCOMPARE(prompts.log, QStringList()); // no question, no message
        QCOMPARE(texts(w.UserList), (QStringList{"admin", "carol"}));
        QCOMPARE(users.names(), (QStringList{"admin", "carol"}));
        QCOMPARE(w.Edit1->text(), QString());
    }

    // While adding, BitBtn2 cancels instead of closing: the window stays visible, the boxes empty,
    // the password boxes are disabled again and nothing is written.
    void cancelReturnsToIdle() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserSet w(t.db());
        w.show();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        fill(w, "dave", "x", "x");
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Idle);
        QCOMPARE(w.Edit1->text(), QString());
        QCOMPARE(w.Edit2->text(), QString());
        QVERIFY(!w.Edit3->isEnabled());
        QCOMPARE(userRows(t.db()).size(), 1);
    }

    // A trigger that aborts every UPDATE on TabUser makes the edit's write fail. The window beeps,
    // reports failure and stays in Editing with the typed name kept, and the table is unchanged.
    void editFailureIsReported() {
        TestDatabase t;
        ScriptedPrompts prompts;
        store::UserStore(t.db()).add("bob", "one");
        injectFailure(t.db(), "CREATE TRIGGER refuse BEFORE UPDATE ON TabUser "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TForm_UserSet w(t.db());
        w.show();
        clickRow(w.UserList, 1);
        QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
        fill(w, "robert", "x", "x");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, (QStringList{"<beep>", "编辑用户失败"}));
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Editing);
        QCOMPARE(w.Edit1->text(), QStringLiteral("robert"));
        QCOMPARE(store::UserStore(t.db()).names(), (QStringList{"admin", "bob"}));
    }

    void missingTableIsReported() {
        TestDatabase t;
        ScriptedPrompts prompts;
        TForm_UserSet w(t.db());
        // The table is dropped after construction but before show, so the open failure is reported
        // when the window is shown.
        t.db().exec("DROP TABLE TabUser");
        w.show();
        QCOMPARE(prompts.log, (QStringList{"<beep>", "打开用户表失败！"}));
        // Clearing the log makes the next comparison see only the messages from the failed add.
        prompts.clear();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        fill(w, "erin", "x", "x");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(prompts.log, (QStringList{"<beep>", "增加用户失败"}));
        // A failed add keeps Adding mode and the typed name.
        QCOMPARE(w.mode(), TForm_UserSet::Mode::Adding);
        QCOMPARE(w.Edit1->text(), QStringLiteral("erin"));
    }
};

// QTEST_MAIN supplies main and runs every private slot, with each _data slot feeding rows to its
// test; the moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestUsers)
#include "test_users.moc"
