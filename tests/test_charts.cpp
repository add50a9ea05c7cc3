// The distribution charts: the fourteen counts, their legend lines, the window's
// title change and picture saving, and the main window's commands that open it.
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "common/Modal.h"
#include "queries/ChartColumnLegend.h"
#include "queries/ChartKinds.h"
#include "queries/UDbchart.h"
#include "settings/Ueditform.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Six employees covering an empty text, missing values, dates that are no
// dates, a one-digit month and shared years.
void addChartEmployees(store::Database& db) {
    // Fields follow the inserted columns in order; employee_name is filled from id as well, so
    // each row's name equals its number.
    struct Row {
        const char* id;
        const char* sex;
        const char* dept; // nullptr: NULL
        const char* polity;
        const char* join;
        const char* birth;
    };
    // Traced for the grouped tests: department 技术部 rows 1, 2 and 6 give 3, 财务部 rows 3 and 5 give
    // 2, and the NULL in row 4 gives 1. Join years: the empty text of row 4 and the NULL of row 5
    // both count as missing, so 2. Birthday "无" of row 5 is no date and falls into the missing
    // group too.
    static const Row rows[] = {
        {"0001", "男", "技术部", "群众", "2019-03-10", "1980-05-01"},
        {"0002", "女", "技术部", "", "2019-11-02", "1990-07-07"},
        {"0003", "男", "财务部", nullptr, "2020-03-15", "1980-12-31"},
        {"0004", "女", nullptr, "中共党员", "", "1975-02-02"},
        {"0005", "男", "财务部", "群众", nullptr, "无"},
        {"0006", "女", "技术部", "群众", "2019-3-5", "1990-01-01"},
    };
    // A null pointer becomes a null QVariant typed as a string, so the bound parameter is SQL
    // NULL. An empty C string stays an empty, non-null text, which is how row 0002's polity
    // differs from row 0003's.
    auto value = [](const char* text) {
        return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
    };
    // One parameterised insert per row; the id is bound twice, once for employee_id and once for
    // employee_name.
    for (const Row& r : rows)
        db.exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                "employee_firstdept, employee_polity, employee_joindate, employee_birthday) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {value(r.id), value(r.id), value(r.sex), value(r.dept), value(r.polity),
                 value(r.join), value(r.birth)});
}

// The fields the kinds 0 to 10 count, in the order of the kind list.
const char* const kValueColumns[] = {
    "Employee_FirstDept", "Employee_Sex",     "Employee_Folk",   "Employee_Polity",
    "Employee_Marriage",  "Employee_Educate", "Employee_Type",   "Employee_Post",
    "Employee_Duty",      "Employee_PayType", "Employee_School",
};

// The window for kind, shown (which counts and draws).
std::unique_ptr<TForm_DBChart> shownChart(store::Database& db, int kind) {
    auto w = std::make_unique<TForm_DBChart>(db, kind);
    w->show();
    // The caller owns the window, so it is destroyed when the test function returns.
    return w;
}

} // namespace

// Each test builds its own TestDatabase and ScriptedPrompts, so no data or prompt log carries from
// one test to the next. Only the modal hook is process-wide, and cleanup resets it.
class TestCharts : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs cleanup after every test function. Clearing the hook here keeps a lambda that
    // captured a finished test's locals from intercepting the next test's dialogs.
    void cleanup() { modal::setHook({}); }

    // Every slice and bar: one per group in the count's order, labelled in the
    // legend by its group, valued by its count.
    void groupsOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("counts");
        // Each expected label is the group text plus two blanks. The test appends three more
        // before the count, matching the five blanks of a legend line such as "男     7   70 %".
        // The missing group is listed first.
        QTest::newRow("departments, a null group counted")
            << 0 << QStringList{"（空）  ", "技术部  ", "财务部  "} << QList<int>{1, 3, 2};
        QTest::newRow("sex") << 1 << QStringList{"女  ", "男  "} << QList<int>{3, 3};
        QTest::newRow("ethnic group, nothing entered for anyone")
            << 2 << QStringList{"（空）  "} << QList<int>{6};
        // Row 0002's empty polity forms its own group, whose label is only blanks. Row 0003's NULL
        // is the separate "（空）" group. 群众 comes from rows 1, 5 and 6, giving 3.
        QTest::newRow("political status, empty text and null apart")
            << 3 << QStringList{"（空）  ", "  ", "中共党员  ", "群众  "} << QList<int>{1, 1, 1, 3};
        // 2019-03-10, 2019-11-02 and 2019-3-5 all give 2019, so 3. Row 4's empty join text and row
        // 5's NULL merge into the one missing group, giving 2, unlike the polity case above.
        QTest::newRow("join years")
            << 11 << QStringList{"（空）  ", "2019年入本单位  ", "2020年入本单位  "}
            << QList<int>{2, 3, 1};
        // 2019-03-10, 2020-03-15 and the one-digit 2019-3-5 all give month 3, so years and
        // zero-padding do not split a month.
        QTest::newRow("join months, all years together")
            << 12 << QStringList{"（空）  ", "3月  ", "11月  "} << QList<int>{2, 3, 1};
        // 1980-05-01 and 1980-12-31 give 1980 twice. "无" cannot be read as a date and lands in the
        // missing group with count 1.
        QTest::newRow("birth years")
            << 13 << QStringList{"（空）  ", "1975年出生  ", "1980年出生  ", "1990年出生  "}
            << QList<int>{1, 1, 2, 2};
    }
    void groupsOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, counts);
        TestDatabase t;
        ScriptedPrompts prompts;
        addChartEmployees(t.db());
        auto w = shownChart(t.db(), kind);

        // The window opens with the list row equal to the kind it was built with, and both charts
        // take that kind's title.
        QCOMPARE(w->CountListBox->currentRow(), kind);
        QCOMPARE(w->DBChart1->chart()->title(), charts::kinds()[kind].title);
        QCOMPARE(w->DBChart2->chart()->title(), charts::kinds()[kind].title);
        // Series1 holds the pie's slices and Series2 the bar sets. Each group is one bar set whose
        // single value sits at index 0.
        const QList<QPieSlice*> slices = w->Series1->slices();
        const QList<QBarSet*> bars = w->Series2->barSets();
        QCOMPARE(slices.size(), labels.size());
        QCOMPARE(bars.size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            const QString where = QStringLiteral(" (item %1)").arg(i);
            // Only the prefix is checked: the group, then five blanks. The count and share that
            // follow are compared through value() and at(0) instead.
            QVERIFY2(slices[i]->label().startsWith(labels[i] + QStringLiteral("   ")),
                     qPrintable(slices[i]->label() + where));
            QVERIFY2(bars[i]->label().startsWith(labels[i] + QStringLiteral("   ")),
                     qPrintable(bars[i]->label() + where));
            QCOMPARE(slices[i]->value(), double(counts[i]));
            QCOMPARE(bars[i]->at(0), double(counts[i]));
        }
        // An empty log means no beep and no message came up while counting.
        QVERIFY(prompts.log.isEmpty());
    }

    // Each kind counts its own column: on one employee whose charted fields all
    // differ, every kind shows the one group its own field gives.
    void eachKindCountsItsOwnColumn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("label");
        // Kinds 0 to 10 each get a row named after their column. The expected group is that
        // column's own value, so a kind reading the wrong column would show another column's name.
        for (int kind = 0; kind < int(std::size(kValueColumns)); ++kind)
            QTest::newRow(kValueColumns[kind])
                << kind << QString::fromLatin1(kValueColumns[kind]) + QStringLiteral("值  ");
        // The join date 2001-02-03 gives year 2001 for kind 11 and month 2 for kind 12. The
        // birthday 1970-05-06 gives 1970 for kind 13.
        QTest::newRow("join year") << 11 << "2001年入本单位  ";
        QTest::newRow("join month") << 12 << "2月  ";
        QTest::newRow("birth year") << 13 << "1970年出生  ";
    }
    void eachKindCountsItsOwnColumn() {
        QFETCH(int, kind);
        QFETCH(QString, label);
        TestDatabase t;
        ScriptedPrompts prompts;
        // Builds the column list and value list side by side. The other date columns get distinct
        // years and months, so a date kind reading the wrong column would show a different group.
        QStringList columns{"employee_id"};
        QVariantList values{"0001"};
        for (const char* column : kValueColumns) {
            columns << QString::fromLatin1(column);
            values << QString::fromLatin1(column) + QStringLiteral("值");
        }
        // Every date of a different year and month.
        columns << "employee_joindate"
                << "employee_birthday"
                << "employee_startworkdate"
                << "employee_bargainstart"
                << "employee_bargainstop";
        values << "2001-02-03"
               << "1970-05-06"
               << "1990-07-08"
               << "2002-09-10"
               << "2005-11-12";
        // One "?" is written per column: 1 id, 11 value columns and 5 dates give 17 placeholders,
        // bound in order to the 17 values.
        t.db().exec(QStringLiteral("INSERT INTO employee (%1) VALUES (%2)")
                        .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                    values);
        auto w = shownChart(t.db(), kind);
        QCOMPARE(w->Series1->count(), 1);
        // On the pie the count is followed by three blanks before the share. On the bars, checked
        // below, it is followed by two, as in legendLines.
        QVERIFY2(w->Series1->slices()[0]->label().startsWith(label + QStringLiteral("   1   ")),
                 qPrintable(w->Series1->slices()[0]->label()));
        QCOMPARE(w->Series2->count(), 1);
        QVERIFY2(w->Series2->barSets()[0]->label().startsWith(label + QStringLiteral("   1  ")),
                 qPrintable(w->Series2->barSets()[0]->label()));
        QVERIFY(prompts.log.isEmpty());
    }

    void legendLines_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("group");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("pie");
        QTest::addColumn<QString>("line");
        // 7 of 10 gives 70 %. The pie puts three blanks between count and share, the bars two; the
        // five blanks after the group are the same for both.
        QTest::newRow("text on the pie")
            << "Employee_Sex" << QVariant("男") << 7 << 10 << true << "男     7   70 %";
        QTest::newRow("text on the bars")
            << "Employee_Sex" << QVariant("男") << 7 << 10 << false << "男     7  70 %";
        QTest::newRow("whole share") << "Employee_FirstDept" << QVariant("技术部") << 3 << 3 << true
                                     << "技术部     3   100 %";
        // 2 of 3 shows as 66.67 %, so shares keep at most two decimals. 1 of 8 shows as 12.5 % and
        // 3 of 3 as 100 %, with no trailing zeros. The key decides the group's wording: JoinInYear
        // adds 年入本单位, JoinInMonth adds 月, and WorkAge adds 年出生.
        QTest::newRow("join year")
            << "JoinInYear" << QVariant(2019) << 2 << 3 << false << "2019年入本单位     2  66.67 %";
        QTest::newRow("join month")
            << "JoinInMonth" << QVariant(3) << 1 << 3 << true << "3月     1   33.33 %";
        QTest::newRow("birth year")
            << "WorkAge" << QVariant(1980) << 1 << 8 << true << "1980年出生     1   12.5 %";
        // An empty text keeps an empty group name, while a null value, including a missing year,
        // is written as （空）.
        QTest::newRow("empty text")
            << "Employee_Polity" << QVariant(QString("")) << 1 << 6 << true << "     1   16.67 %";
        QTest::newRow("missing value")
            << "Employee_Polity" << QVariant() << 1 << 6 << true << "（空）     1   16.67 %";
        QTest::newRow("missing year")
            << "JoinInYear" << QVariant() << 2 << 6 << false << "（空）     2  33.33 %";
    }
    void legendLines() {
        QFETCH(QString, key);
        QFETCH(QVariant, group);
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(bool, pie);
        QFETCH(QString, line);
        // legendLine is called directly, with no database: the key, the group and its count as a
        // pair, the total for the share, and the style that picks the blanks before the share.
        QCOMPARE(charts::legendLine(key, {group, count}, total,
                                    pie ? charts::ChartStyle::Pie : charts::ChartStyle::Bar),
                 line);
    }

    // The legend makes room for every line of a long list of groups.
    void legendShowsEveryGroup() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // 60 employees, one per year from 1960 to 2019, give 60 one-member groups.
        for (int i = 0; i < 60; ++i)
            t.db().exec("INSERT INTO employee (employee_id, employee_joindate) VALUES (?, ?)",
                        {QString::number(i), QStringLiteral("%1-01-01").arg(1960 + i)});
        auto w = shownChart(t.db(), 11);
        w->resize(900, 600);
        // Both pages are checked. Selecting a page and processing events lets that chart lay out
        // before its legend is read.
        for (int page = 0; page < 2; ++page) {
            w->PageControl1->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QChartView* view = page == 0 ? w->DBChart1 : w->DBChart2;
            const QStringList shown = w->legendOf(view)->shownLines();
            // All 60 lines are shown, not a truncated list, running from the earliest year to the
            // latest.
            QCOMPARE(shown.size(), 60);
            QVERIFY(shown.first().startsWith(QStringLiteral("1960年入本单位     1  ")));
            QVERIFY(shown.last().startsWith(QStringLiteral("2019年入本单位     1  ")));
            // Inside the chart, clear of its title.
            const QRectF legend =
                w->legendOf(view)->mapRectToScene(w->legendOf(view)->boundingRect());
            // The legend's rectangle, mapped into scene coordinates, must lie inside the chart's
            // rectangle. On failure its position and size are printed.
            QVERIFY2(view->chart()->rect().contains(legend),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(legend.x())
                                    .arg(legend.y())
                                    .arg(legend.width())
                                    .arg(legend.height())));
        }
    }

    // A hundred bars stay legible: each keeps room for its upright count, the legend
    // lists every group below the bars, and the chart scrolls sideways rather than
    // squeezing them.
    void hundredBarsStayLegible() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // All 100 inserts run inside one transaction. The years run from 1927 to 2026, one
        // employee each.
        t.db().transaction([&] {
            for (int i = 0; i < 100; ++i)
                t.db().exec("INSERT INTO employee (employee_id, employee_joindate) VALUES (?, ?)",
                            {QString::number(i), QStringLiteral("%1-06-01").arg(1927 + i)});
        });
        auto w = shownChart(t.db(), 11);
        w->resize(900, 600);
        w->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QChart* chart = w->DBChart2->chart();
        const QRectF plot = chart->plotArea();
        const QList<QBarSet*> bars = w->Series2->barSets();
        QCOMPARE(bars.size(), 100);
        // Upright counts side by side: each bar as wide as a line of their font.
        QCOMPARE(w->Series2->labelsAngle(), -90.0);
        const qreal lineHeight = QFontMetricsF(bars[0]->labelFont()).height();
        // Each of the 100 bars needs at least one label line plus 2 px. With a 16 px line that is
        // 1800 px of plot, wider than the 900 px window, which is why the page scrolls.
        QVERIFY2(plot.width() / 100 >= lineHeight + 2,
                 qPrintable(QStringLiteral("%1 px a bar").arg(plot.width() / 100)));
        QVERIFY2(plot.height() >= 200, qPrintable(QString::number(plot.height())));
        // The chart exactly fills its view, so any extra width comes from the view growing inside
        // the scroll area, not from the chart overflowing it.
        QCOMPARE(chart->size(), QSizeF(w->DBChart2->size())); // nothing beyond its view
        // The legend: every line, inside the chart, clear of the bars.
        ChartColumnLegend* legend = w->legendOf(w->DBChart2);
        QCOMPARE(legend->shownLines().size(), 100);
        QVERIFY(legend->shownLines().last().startsWith(QStringLiteral("2026年入本单位     1  ")));
        const QRectF lines = legend->mapRectToScene(legend->boundingRect());
        QVERIFY(chart->rect().contains(lines));
        // The legend's top lies below the plot's bottom, so the lines sit under the bars rather
        // than over them.
        QVERIFY2(lines.top() > plot.bottom(),
                 qPrintable(QStringLiteral("%1 %2").arg(lines.top()).arg(plot.bottom())));
        // The page scrolls to what it cannot show at once.
        QScrollArea* scroll = w->BarScroll;
        QCOMPARE(scroll->widget(), w->DBChart2);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        // The scroll range equals the view's width minus the visible viewport's width, so
        // scrolling reaches exactly the hidden part of the chart.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(),
                 w->DBChart2->width() - scroll->viewport()->width());
    }

    // A changed title holds until another kind is chosen, which brings its own.
    void changedTitleGivesWayToTheNextKind() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addChartEmployees(t.db());
        auto w = shownChart(t.db(), 0);
        QString shownToEditor;
        // The hook answers modal dialogs in place of the user. Any dialog other than the title
        // editor is rejected. For the editor it records the prefilled text, types a new title,
        // clicks Button1 and returns the editor's own result.
        modal::setHook([&](QDialog& d) {
            auto* editor = qobject_cast<TForm_Edit*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            shownToEditor = editor->Edit1->text();
            editor->Edit1->setText(QStringLiteral("二〇二四年部门人数"));
            editor->Button1->click();
            return editor->result();
        });
        w->modifetitle->click();
        // The editor opens holding the current kind's title, and the accepted text then replaces
        // the title on both charts.
        QCOMPARE(shownToEditor, QStringLiteral("部门职工数量对比图"));
        QCOMPARE(w->DBChart1->chart()->title(), QStringLiteral("二〇二四年部门人数"));
        QCOMPARE(w->DBChart2->chart()->title(), QStringLiteral("二〇二四年部门人数"));

        // Choosing another row recounts and replaces the typed title with that kind's own title;
        // sex gives two groups.
        w->CountListBox->setCurrentRow(1);
        QCOMPARE(w->DBChart1->chart()->title(), QStringLiteral("职工性别对比图"));
        QCOMPARE(w->DBChart2->chart()->title(), QStringLiteral("职工性别对比图"));
        QCOMPARE(w->Series1->count(), 2);
        QVERIFY(prompts.log.isEmpty());
    }

    // A typed title is plain text: tags, ampersands and blanks are drawn as typed on
    // both charts, and the editor gets the title back as typed.
    void typedTitleIsPlainText_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("tags") << "<b>X</b>";
        QTest::newRow("entity and ampersand") << "&lt; R&D";
        QTest::newRow("blanks kept") << "2024  年";
    }
    void typedTitleIsPlainText() {
        QFETCH(QString, typed);
        TestDatabase t;
        ScriptedPrompts prompts;
        addChartEmployees(t.db());
        auto w = shownChart(t.db(), 0);
        w->resize(900, 600);
        QString shownToEditor;
        modal::setHook([&](QDialog& d) {
            auto* editor = qobject_cast<TForm_Edit*>(&d);
            if (!editor)
                return int(QDialog::Rejected);
            shownToEditor = editor->Edit1->text();
            editor->Edit1->setText(typed);
            editor->Button1->click();
            return editor->result();
        });
        w->modifetitle->click();
        // For each chart, its page is selected and the title laid out. Then every visible text
        // item in the title font is collected. Exactly one such item with the typed text shows
        // that tags, entities and double blanks were neither interpreted nor collapsed.
        for (QChartView* view : {w->DBChart1, w->DBChart2}) {
            w->PageControl1->setCurrentIndex(view == w->DBChart1 ? 0 : 1);
            QTest::qWait(50);  // the chart lays its title out
            QStringList drawn; // the texts in the chart's title font
            for (QGraphicsItem* item : view->scene()->items())
                if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                    if (text->font() == view->chart()->titleFont() && text->isVisible())
                        drawn << text->toPlainText();
            QCOMPARE(drawn, QStringList{typed});
        }
        // A second click reopens the editor. The hook records its prefilled text before retyping,
        // so shownToEditor holds the stored title as typed.
        w->modifetitle->click();
        QCOMPARE(shownToEditor, typed);
        QVERIFY(prompts.log.isEmpty());
    }

    void savePicture_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("chosen"); // relative to a temporary folder; empty: cancel
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("fails");
        QTest::newRow("pie") << 0 << "pie.bmp"
                             << "pie.bmp" << false;
        QTest::newRow("bars, extension added") << 1 << "bars"
                                               << "bars.bmp" << false;
        QTest::newRow("cancelled") << 0 << ""
                                   << "" << false;
        QTest::newRow("folder missing") << 0 << "missing/pie.bmp"
                                        << "" << true;
    }
    void savePicture() {
        QFETCH(int, page);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(bool, fails);
        TestDatabase t;
        ScriptedPrompts prompts;
        addChartEmployees(t.db());
        QTemporaryDir out;
        auto w = shownChart(t.db(), 1);
        w->resize(800, 560);
        w->PageControl1->setCurrentIndex(page);
        QChartView* view = page == 0 ? w->DBChart1 : w->DBChart2;
        QCoreApplication::processEvents();

        // An empty choice enqueues a null path, which answers the save dialog as cancelled.
        // Otherwise the answer is an absolute path inside the temporary folder.
        prompts.fileAnswers.enqueue(
            {chosen.isEmpty() ? QString() : out.path() + QLatin1Char('/') + chosen, 0});
        w->SavePicture->click();
        QCOMPARE(prompts.fileRequests.size(), 1);
        // Exactly one file dialog is asked for, offering bitmaps only.
        QCOMPARE(prompts.fileRequests[0].filters, QStringList{"Bitmaps (*.bmp)"});

        // A failed save gives exactly one message: the prefix followed by at least one more
        // character.
        if (fails) {
            QCOMPARE(prompts.messages().size(), 1);
            const QString message = prompts.messages()[0];
            const QString prefix = QStringLiteral("图片保存失败：");
            QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(),
                     qPrintable(message));
        } else {
            QVERIFY(prompts.log.isEmpty());
        }
        // Only files directly in the folder are listed. Cancelling, or saving into a missing
        // subfolder, leaves it empty.
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        if (written.isEmpty()) {
            QVERIFY2(files.isEmpty(), qPrintable(files.join(',')));
            return;
        }
        QCOMPARE(files, QStringList{written});
        QFile file(out.path() + QLatin1Char('/') + written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A written picture starts with the BMP signature "BM". It has the shown view's size and a
        // white top-left pixel.
        QCOMPARE(file.read(2), QByteArray("BM"));
        const QImage picture(file.fileName(), "BMP");
        QCOMPARE(picture.size(), view->size());
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
    }

    void employeeTableMissingClosesTheWindow() {
        TestDatabase t;
        ScriptedPrompts prompts;
        // With the table renamed, opening the employee table fails before any kind is counted.
        t.db().exec("ALTER TABLE employee RENAME TO employee_gone");
        auto w = shownChart(t.db(), 3);
        // A beep precedes the message. QTRY_VERIFY polls, so the window may hide after show
        // returns; it ends as rejected.
        QCOMPARE(prompts.log, QStringList({"<beep>", "打开职工表失败，请检查数据库文件是否存在"}));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    void failedKindLeavesTheChartsEmpty() {
        TestDatabase t;
        ScriptedPrompts prompts;
        addChartEmployees(t.db());
        // Only the polity column is renamed. Kind 0 still counts its three groups; kind 3 then
        // fails.
        t.db().exec("ALTER TABLE employee RENAME COLUMN employee_polity TO polity_gone");
        auto w = shownChart(t.db(), 0);
        QCOMPARE(w->Series1->count(), 3);
        w->CountListBox->setCurrentRow(3);
        // The failed kind shows one message, empties both series and still sets its title, and the
        // window stays open for another choice.
        QCOMPARE(prompts.log, QStringList{"打开图型查询出错"});
        QCOMPARE(w->Series1->count(), 0);
        QCOMPARE(w->Series2->count(), 0);
        QCOMPARE(w->DBChart1->chart()->title(), QStringLiteral("职工政治面貌对比图"));
        QVERIFY(w->isVisible());
    }

    // Each chart command of the menu and the drop-down selects its kind; the
    // tool button itself selects political status.
    void commandsSelectTheirKind() {
        // The hook shows each chart window the main window opens, records its selected row and pie
        // title, then rejects it so the next command can run.
        MainWindowFixture f;
        QVERIFY(f.start());
        int shownKind = -1;
        QString shownTitle;
        modal::setHook([&](QDialog& d) {
            auto* chart = qobject_cast<TForm_DBChart*>(&d);
            if (!chart)
                return int(QDialog::Rejected);
            chart->show();
            shownKind = chart->CountListBox->currentRow();
            shownTitle = chart->DBChart1->chart()->title();
            return int(QDialog::Rejected);
        });
        // Each kind from 0 to 13 appears twice, under two different action names.
        const QList<QPair<const char*, int>> commands = {
            {"N25", 0}, {"N26", 1}, {"N27", 2}, {"N33", 3},  {"N34", 4},  {"N35", 5},  {"N36", 6},
            {"N37", 7}, {"N38", 8}, {"N39", 9}, {"N40", 10}, {"N41", 11}, {"N42", 12}, {"N43", 13},
            {"N49", 0}, {"N51", 1}, {"N52", 2}, {"N53", 3},  {"N54", 4},  {"N55", 5},  {"N56", 6},
            {"N57", 7}, {"N58", 8}, {"N59", 9}, {"N60", 10}, {"N61", 11}, {"N62", 12}, {"N65", 13},
        };
        for (const auto& [name, kind] : commands) {
            // Resetting to -1 makes a command that opens no chart fail instead of passing on the
            // previous command's kind.
            shownKind = -1;
            f.w->action(QString::fromLatin1(name))->trigger();
            QVERIFY2(shownKind == kind, name);
            QCOMPARE(shownTitle, charts::kinds()[kind].title);
        }
        shownKind = -1;
        // ToolButton20 is looked up by object name; clicking it must open kind 3.
        f.w->findChild<QToolButton*>("ToolButton20")->click();
        QCOMPARE(shownKind, 3);
        QCOMPARE(shownTitle, QStringLiteral("职工政治面貌对比图"));
        QVERIFY(f.prompts.log.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCharts)
#include "test_charts.moc"
