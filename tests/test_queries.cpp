// The query windows that refill the main list: find, combination query and
// date-range query, driven through the main window's commands.
#include "MainWindowFixture.h"

#include "common/Clock.h"
#include "common/Modal.h"
#include "queries/UCombinationQuery.h"
#include "queries/UFindEmployee.h"
#include "queries/UQueryForDate.h"
#include "store/EmployeeListModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// A company whose names and dates exercise the searches: a name with a blank, one
// with a quote, one with a percent sign.
struct Company : MainWindowFixture {
    // Seven employees in two departments; the fixture's connection is closed before the main
    // window starts, and a failed start aborts the whole run through qFatal, since a constructor
    // cannot use QVERIFY.
    Company() {
        addDept("办公室", true);
        addDept("销售部", true);
        addEmployee("000001", "张三", "男", "办公室", "无", "正式工", "2010-05-01", "1980-03-05");
        addEmployee("000002", "王芳", "女", "销售部", "无", "正式工", "2012-07-16", "1985-04-16");
        addEmployee("000003", "王强", "男", "销售部", "无", "合同工", "2005-04-16", "1990-01-01");
        addEmployee("000004", "张 伟", "男", "办公室", "无", "正式工", "2015-01-01", "1975-12-31");
        addEmployee("000005", "O'Brien", "女", "办公室", "无", "正式工", "2018-09-09",
                    "1988-08-08");
        addEmployee("000006", "百分百%", "女", "销售部", "无", "正式工", "2020-02-02",
                    "1992-02-29");
        addEmployee("000007", "小王_", "女", "办公室", "无", "正式工", "2021-03-03", "1993-03-03");
        // Only 000003 has contract dates, so contract start 2004-01-01 finds it, while a
        // contract-end range ending 2004-12-30 misses its 2004-12-31 by one day.
        t.db().exec("UPDATE employee SET employee_bargainstart = '2004-01-01', "
                    "employee_bargainstop = '2004-12-31' WHERE employee_id = '000003'");
        t.close();
        if (!start())
            qFatal("main window did not start");
    }
    // Reads column 0 of the main list in displayed order, so the tests compare the order as well
    // as the members.
    QStringList ids() const {
        QStringList r;
        const store::EmployeeListModel* list = mainList(*w);
        for (int i = 0; i < list->rowCount(); ++i)
            r << list->text(i, 0);
        return r;
    }
    QString countLine() const { return part<QLabel>(*w, "Label2")->text(); }
    void trigger(const char* action) { w->action(QString::fromLatin1(action))->trigger(); }
    // Takes the last child of the type, which the tests treat as the window the command just
    // opened.
    template <class T> T* newest() {
        const auto all = w->findChildren<T*>();
        return all.isEmpty() ? nullptr : all.last();
    }
};

// Runs the find command, letting act work the window while it is shown.
void find(Company& c, const std::function<void(TForm_FindEmployee&)>& act) {
    bool seen = false;
    modal::setHook([&](QDialog& d) {
        auto* f = qobject_cast<TForm_FindEmployee*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        seen = true;
        f->show();
        act(*f);
        const int result = f->result();
        f->hide();
        return result;
    });
    part<QToolButton>(*c.w, "TBFind")->click();
    QVERIFY(seen);
}

QStringList lines(const QListWidget* list) {
    QStringList r;
    for (int i = 0; i < list->count(); ++i)
        r << list->item(i)->text();
    return r;
}

// Emitting activated copies a user's pick, which setCurrentIndex alone does not emit; field -1
// keeps whatever the combo holds, for a typed caption. SpeedButton3 adds the condition.
void addCondition(TForm_CombinationQuery& q, int field, const QString& op, const QString& value) {
    if (field >= 0) {
        q.ComboBox1->setCurrentIndex(field);
        emit q.ComboBox1->activated(field);
    }
    q.ComboBox2->setEditText(op);
    q.Edit1->setText(value);
    QTest::mouseClick(q.SpeedButton3, Qt::LeftButton);
}

// Clicks the centre of the item inside the viewport, so the selection goes through mouse handling,
// as a user's click does.
void selectLine(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

} // namespace

class TestQueries : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    // ---- find ----

    void findNeedsAKindFirst() {
        // Without a kind the edit is disabled and searching only warns; choosing by name enables
        // and focuses it, blanks-only text gives a second warning, and the window stays open both
        // times.
        Company c;
        find(c, [&](TForm_FindEmployee& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("查找职工"));
            QVERIFY(!f.Edit1->isEnabled());
            QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
            QCOMPARE(c.prompts.log, QStringList{"请选择查询方式后输入查询内容"});
            QVERIFY(f.isVisible());
            QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
            QVERIFY(f.Edit1->isEnabled());
            QCOMPARE(f.focusWidget(), f.Edit1);
            f.Edit1->setText("   ");
            QTest::keyClick(f.Edit1, Qt::Key_Return);
            QCOMPARE(c.prompts.log.size(), 2);
            QVERIFY(f.isVisible());
        });
        QCOMPARE(c.ids().size(), 7); // the list untouched
    }

    // A number is trimmed ("  000002 " finds 000002) but must match whole ("2" does not); a name
    // keeps its trailing blank ("张 " finds 张 伟, not 张三). %, _ and quotes are literal, and ASCII
    // letters match in either case; a not-found message shows the text followed by two spaces.
    void findCases_data() {
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("number with blanks")
            << true << "  000002 " << QStringList{"000002"} << QStringList();
        QTest::newRow("number without its zeros")
            << true << "2" << QStringList() << QStringList{"没找到编号为：2  的记录！"};
        QTest::newRow("name part")
            << false << "王" << QStringList{"000002", "000003", "000007"} << QStringList();
        QTest::newRow("name with trailing blank")
            << false << "张 " << QStringList{"000004"} << QStringList();
        QTest::newRow("not found")
            << false << "赵" << QStringList() << QStringList{"没找到姓名为：赵  的记录！"};
        QTest::newRow("quote") << false << "O'B" << QStringList{"000005"} << QStringList();
        QTest::newRow("quote in number")
            << true << "0'1" << QStringList() << QStringList{"没找到编号为：0'1  的记录！"};
        QTest::newRow("percent is literal")
            << false << "%" << QStringList{"000006"} << QStringList();
        QTest::newRow("underscore is literal")
            << false << "_" << QStringList{"000007"} << QStringList();
        QTest::newRow("letters in either case")
            << false << "o'b" << QStringList{"000005"} << QStringList();
    }
    void findCases() {
        QFETCH(bool, byNumber);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, messages);
        Company c;
        TForm_FindEmployee* window = nullptr;
        find(c, [&](TForm_FindEmployee& f) {
            window = &f;
            QTest::mouseClick(byNumber ? f.RadioButton1 : f.RadioButton2, Qt::LeftButton);
            f.Edit1->setText(text);
            // Even when nothing is found the window closes accepted, and the count line then reads
            // 共找到 0条符合条件的记录.
            QTest::keyClick(f.Edit1, Qt::Key_Return); // Enter searches as the button does
            QVERIFY(!f.isVisible());
            QCOMPARE(f.result(), int(QDialog::Accepted));
        });
        QCOMPARE(c.ids(), ids);
        QCOMPARE(c.countLine(), QStringLiteral("共找到 %1条符合条件的记录").arg(ids.size()));
        QCOMPARE(c.prompts.log, messages);
    }

    // ---- combination query ----

    void combinationLinesAndRun() {
        // The window is non-modal and stays on top; FieldListBox holds column names parallel to
        // the 33 captions (index 2, 性别, is employee_sex), and there are two operators, with 等于
        // first.
        Company c;
        c.trigger("MainMenu_CombinationQuery");
        auto* q = c.newest<TForm_CombinationQuery>();
        QVERIFY(q && q->isVisible());
        QVERIFY(q->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!q->isModal());
        QCOMPARE(q->windowTitle(), QStringLiteral("组合查询"));
        QCOMPARE(q->ComboBox1->count(), 33);
        QCOMPARE(q->ComboBox1->currentText(), QStringLiteral("职工编号"));
        QCOMPARE(q->ComboBox1->itemText(32), QStringLiteral("个人备注"));
        QCOMPARE(q->FieldListBox->item(2)->text(), QStringLiteral("employee_sex"));
        QCOMPARE(q->ComboBox2->count(), 2);
        QCOMPARE(q->ComboBox2->currentText(), QStringLiteral("等于"));

        addCondition(*q, 2, "等于", "女");   // 性别
        addCondition(*q, 1, "包含", " 王 "); // 姓名, blanks around the value
        // A display line pads the caption and the operator with 16 blanks and keeps " 王 " as
        // typed, while the SQL line uses the trimmed 王 between % signs.
        const QString pad16(16, ' ');
        QCOMPARE(lines(q->ShowListBox), (QStringList{"性别" + pad16 + "等于" + pad16 + "女",
                                                     "姓名" + pad16 + "包含" + pad16 + " 王 "}));
        QCOMPARE(lines(q->SQLListBox),
                 (QStringList{"employee_sex = '女'", "employee_name like'%王%'"}));
        QCOMPARE(c.prompts.log, QStringList());

        // Running joins the lines with AND after WHERE into Edit3, refills the main list, rewrites
        // the count line and minimises the window.
        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(q->Edit3->text(),
                 QStringLiteral(" WHERE employee_sex = '女' AND employee_name like'%王%'"));
        QCOMPARE(c.ids(), (QStringList{"000002", "000007"}));
        QCOMPARE(c.countLine(), QStringLiteral("共有 2 位符合查询条件的职工"));
        QVERIFY(q->isMinimized());
        QCOMPARE(c.prompts.log, QStringList());

        // Restored, refined and run again: the conditions stayed.
        q->showNormal();
        // The earlier two conditions are still there, so only 000007 (female, 王 in the name, this
        // number) matches all three.
        addCondition(*q, 0, "等于", "000007");
        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.ids(), QStringList{"000007"});
        QCOMPARE(c.countLine(), QStringLiteral("共有 1 位符合查询条件的职工"));
    }

    void combinationValueLimits_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        // The row names count a 王 as two bytes: twelve make the 24-byte limit and one letter more
        // goes over; blanks around a value are not counted, and empty or blanks-only values are
        // refused.
        QTest::newRow("24 bytes") << QString(12, QChar(0x738b)) << true;
        QTest::newRow("25 bytes") << QString(12, QChar(0x738b)) + "a" << false;
        QTest::newRow("24 bytes within blanks") << "  " + QString(24, 'a') + "  " << true;
        QTest::newRow("blanks only") << "    " << false;
        QTest::newRow("empty") << "" << false;
    }
    void combinationValueLimits() {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        Company c;
        c.trigger("N89");
        auto* q = c.newest<TForm_CombinationQuery>();
        addCondition(*q, 1, "包含", value);
        // The two lists grow together, and a refused value adds to neither, beeps, and puts the
        // focus back on Edit1.
        QCOMPARE(q->ShowListBox->count(), accepted ? 1 : 0);
        QCOMPARE(q->SQLListBox->count(), q->ShowListBox->count());
        if (accepted) {
            QCOMPARE(c.prompts.log, QStringList());
        } else {
            QCOMPARE(c.prompts.log, (QStringList{"<beep>", "您输入的条件不正确，请重新输入"}));
            QCOMPARE(q->focusWidget(), q->Edit1);
        }
    }

    void combinationDeleteSecondOfThree() {
        Company c;
        c.trigger("MainMenu_CombinationQuery");
        auto* q = c.newest<TForm_CombinationQuery>();
        // With nothing chosen, deleting warns; running with no lines warns 未添加条件.
        QTest::mouseClick(q->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.prompts.log, (QStringList{"当前没有选中记录", "未添加条件"}));
        c.prompts.clear();

        addCondition(*q, 3, "等于", "办公室");  // 一级部门
        addCondition(*q, 2, "等于", "男");      // 性别: removed below
        addCondition(*q, 1, "包含", "O'Brien"); // a quote is taken literally
        // Selecting a display line also makes the same row current in SQLListBox, so deleting
        // removes the 性别 line from both lists.
        selectLine(q->ShowListBox, 1);
        QCOMPARE(q->SQLListBox->currentRow(), 1);
        QTest::mouseClick(q->SpeedButton1, Qt::LeftButton);
        QCOMPARE(lines(q->SQLListBox),
                 (QStringList{"employee_firstdept = '办公室'", "employee_name like'%O'Brien%'"}));
        QCOMPARE(q->ShowListBox->count(), 2);
        // Nothing stays chosen after a deletion.
        QTest::mouseClick(q->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.prompts.log, QStringList{"当前没有选中记录"});
        QCOMPARE(q->ShowListBox->count(), 2);

        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(q->Edit3->text(), QStringLiteral(" WHERE employee_firstdept = '办公室' AND "
                                                  "employee_name like'%O'Brien%'"));
        // The SQL line shows the quote as typed, yet the run still finds only 000005.
        QCOMPARE(c.ids(), QStringList{"000005"});
        QCOMPARE(c.prompts.log, QStringList{"当前没有选中记录"});
    }

    void combinationTypedCaptionKeepsField() {
        Company c;
        c.trigger("MainMenu_CombinationQuery");
        auto* q = c.newest<TForm_CombinationQuery>();
        // Typed, not picked: the field stays the number, the line shows the typed caption.
        q->ComboBox1->lineEdit()->clear();
        QTest::keyClicks(q->ComboBox1->lineEdit(), "E-Mail"); // a caption of the list
        QTest::keyClick(q->ComboBox1->lineEdit(), Qt::Key_Return);
        addCondition(*q, -1, "等于", "000003");
        QCOMPARE(lines(q->SQLListBox), QStringList{"Employee_id = '000003'"});
        // The caption and the padding together come to 20 if a Chinese character counts as two: 性别
        // takes 4 plus 16 blanks, E-Mail 6 plus 14.
        QVERIFY(q->ShowListBox->item(0)->text().startsWith("E-Mail" + QString(14, ' ') + "等于"));
        // An operator word of its own adds nothing and says nothing.
        addCondition(*q, -1, "大于", "1");
        // 大于 is not one of the two listed operators, so the condition is dropped without a
        // message.
        QCOMPARE(q->ShowListBox->count(), 1);
        QCOMPARE(c.prompts.log, QStringList());
        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.ids(), QStringList{"000003"});
    }

    // "包含" finds the value anywhere in the field, ASCII letters in either case,
    // wildcards taken literally.
    void combinationContains_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("letters in another case") << "o'bRIEN" << QStringList{"000005"};
        QTest::newRow("underscore is literal") << "_" << QStringList{"000007"};
        QTest::newRow("Chinese part") << "王" << QStringList{"000002", "000003", "000007"};
    }
    void combinationContains() {
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        Company c;
        c.trigger("N89");
        auto* q = c.newest<TForm_CombinationQuery>();
        addCondition(*q, 1, "包含", value); // 姓名
        QTest::mouseClick(q->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.ids(), ids);
        QCOMPARE(c.prompts.log, QStringList());
    }

    // Conditions live in one window only: once the first is closed and deleted, N89 opens a fresh
    // one with no lines.
    void combinationWildcardsAndFreshWindows() {
        Company c;
        c.trigger("MainMenu_CombinationQuery");
        auto* first = c.newest<TForm_CombinationQuery>();
        addCondition(*first, 1, "包含", "%");
        QTest::mouseClick(first->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.ids(), QStringList{"000006"});

        QPointer<TForm_CombinationQuery> closed(first);
        first->close();
        // Runs the pending deleteLater now, so the QPointer can show that closing destroyed the
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        c.trigger("N89");
        auto* second = c.newest<TForm_CombinationQuery>();
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->ShowListBox->count(), 0);
    }

    // ---- date-range query ----

    void dateRangeCases_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("ids");
        // Both ends of a range are included (2010-05-01 and 2012-07-16 each match in the
        // start-work row), and a start after the stop finds nothing.
        QTest::newRow("equal dates, birthday")
            << 0 << QDate(1985, 4, 16) << QDate(1985, 4, 16) << QStringList{"000002"};
        QTest::newRow("reversed dates")
            << 0 << QDate(1990, 1, 1) << QDate(1980, 1, 1) << QStringList();
        QTest::newRow("start work, both ends")
            << 1 << QDate(2010, 5, 1) << QDate(2012, 7, 16) << QStringList{"000001", "000002"};
        QTest::newRow("join date across months")
            << 2 << QDate(2015, 1, 1) << QDate(2018, 12, 31) << QStringList{"000004", "000005"};
        QTest::newRow("contract start")
            << 3 << QDate(2004, 1, 1) << QDate(2004, 1, 1) << QStringList{"000003"};
        QTest::newRow("contract end")
            << 4 << QDate(2004, 1, 1) << QDate(2004, 12, 30) << QStringList();
    }
    void dateRangeCases() {
        QFETCH(int, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, ids);
        Company c;
        const QString countLine = c.countLine();
        c.trigger("MainMemu_QueryForDate");
        auto* q = c.newest<TForm_QueryForDate>();
        QVERIFY(q && q->isVisible() && !q->isModal());
        QVERIFY(q->windowFlags() & Qt::WindowStaysOnTopHint);
        // The window opens with both dates at 2005-04-16, not at the pinned clock date.
        QCOMPARE(q->StartDateQuery->date(), QDate(2005, 4, 16));
        QCOMPARE(q->StopDateQuery->date(), QDate(2005, 4, 16));
        q->setItemIndex(kind);
        q->StartDateQuery->setDate(from);
        q->StopDateQuery->setDate(to);
        // Running refills the main list, reports the count in a message with two spaces after the
        // number, and minimises the window.
        QTest::mouseClick(q->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.ids(), ids);
        QCOMPARE(c.prompts.log,
                 QStringList{QStringLiteral("当前查到有 %1  条符合条件记录").arg(ids.size())});
        QVERIFY(q->isMinimized());
        QCOMPARE(c.countLine(), countLine); // this window leaves the count line alone
    }

    void dateRangeNeedsAKind() {
        Company c;
        c.trigger("N88");
        auto* q = c.newest<TForm_QueryForDate>();
        // -1 means no kind is chosen; running then beeps, asks for one, leaves the window
        // unminimised and keeps all seven rows.
        QCOMPARE(q->itemIndex(), -1);
        QTest::mouseClick(q->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.prompts.log, (QStringList{"<beep>", "请选中您要查询的日期种类"}));
        QVERIFY(!q->isMinimized());
        QCOMPARE(c.ids().size(), 7);
    }
};

QTEST_MAIN(TestQueries)
#include "test_queries.moc"
