// The employee card: opening page and label, paging, zoom, printing the current
// row's card, the snapshot file, the three exports and the ways they end.
#include "MainWindowFixture.h"
#include "ScriptedProgress.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "app/Application.h"
#include "common/Clock.h"
#include "common/Modal.h"
#include "employees/CardDocuments.h"
#include "employees/CardLayout.h"
#include "employees/CardPages.h"
#include "employees/CardPdfText.h"
#include "employees/UEmployeeCard.h"
#include "employees/UViewEmployee.h"
#include "output/UOutputFile.h"
#include "store/EmployeeFilters.h"
#include "store/EmployeeListModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>

namespace {

// Ten names in employee-id order, so page N of an unsorted list shows kNames[N - 1]; the tests
// index it that way, for example row 2 opens page 3 and shows kNames[2].
const QStringList kNames = {"赵一鸣", "钱二娃", "孙三丰", "李四海", "周五福",
                            "吴六顺", "郑七星", "冯八达", "陈九龄", "褚十全"};

// Builds a 120×160 single-colour image and encodes it as JPEG in memory; the export test decodes
// the inlined photo and expects this same 120×160 size back.
QByteArray jpegPhoto() {
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Ten employees 000001 … 000010 named as kNames; the third has a photo.
struct CardFixture {
    // Declared before list on purpose: members are built in declaration order, so t.db() already
    // exists when list is initialised from it.
    TestDatabase t;
    // Records every message and dialog the card raises in log, and answers file and printer-setup
    // requests from queues the tests fill beforehand.
    ScriptedPrompts prompts;
    store::EmployeeListModel list{t.db()};

    // Fixes the clock, inserts the ten employees, gives one of them a photo, then opens the list
    // so it sees all ten rows.
    CardFixture() {
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        // Ids are zero-padded to six digits: i = 0 gives "000001" and i = 9 gives "000010"; odd i
        // gets 女 and even i gets 男.
        for (int i = 0; i < kNames.size(); ++i)
            t.db().exec("INSERT INTO employee (employee_id, employee_name, employee_sex, "
                        "employee_firstdept, employee_idcard) VALUES (?, ?, ?, ?, ?)",
                        {QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), kNames[i],
                         i % 2 ? "女" : "男", "技术部", "110101198001010012"});
        // Only 000003, which is row 2, carries a photo, so every export should hold exactly one
        // image.
        t.db().exec("UPDATE employee SET employee_photo = ?, employee_phototype = 'jpg' "
                    "WHERE employee_id = '000003'",
                    {jpegPhoto()});
        list.open(store::filters::all());
    }
    // Clears the modal hook and the fixed clock so that no later test inherits them.
    ~CardFixture() {
        modal::setHook({});
        Clock::setFixed({});
    }

    // The card window on row (0-based) of the list, shown.
    std::unique_ptr<TForm_EmployeeCard> open(int row) {
        // The row is passed through unchanged; -1 stands for a list with no current row.
        auto w = std::make_unique<TForm_EmployeeCard>(t.db(), list, row);
        w->show();
        return w;
    }
    QString file(const QString& name) const { return t.folder() + QLatin1Char('/') + name; }
};

// The name on the card the preview shows.
QString shownName(TForm_EmployeeCard& w) {
    // Walks the preview's rows and returns the value of the first cell labelled 姓名, or an empty
    // string if no cell has that label.
    for (const card::Row& row : w.Preview->content().rows)
        for (const card::Cell& cell : row.cells)
            if (cell.label == QStringLiteral("姓名"))
                return cell.value;
    return {};
}

// Matches on the visible text exactly and returns nullptr when nothing matches; callers trigger
// the result directly, so a renamed item crashes the test.
QAction* popupItem(TForm_EmployeeCard& w, const QString& text) {
    for (QAction* a : w.PopupMenu1->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Text of a PDF through pdftotext, as a reader takes it from the file.
QString pdfText(const QString& path) {
    // Runs pdftotext in layout mode and writes to stdout ("-"). A timeout of 30 s or a non-zero
    // exit returns a marker string, so the contains() checks then fail and print it.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& text) {
    // pdftotext ends every page with a form feed.
    return int(text.count(QLatin1Char('\f')));
}

// Looks the program up on PATH only; nothing is run.
bool hasTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

} // namespace

class TestCard : public QObject {
    Q_OBJECT
private slots:
    // Row -1 has no current row, so the card opens on page 1; in the other rows the page is row +
    // 1.
    void opensAtTheCurrentRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        QTest::newRow("third of ten") << 2 << 3 << "3/10";
        QTest::newRow("last") << 9 << 10 << "10/10";
        QTest::newRow("no current row") << -1 << 1 << "1/10";
    }
    void opensAtTheCurrentRow() {
        QFETCH(int, row);
        QFETCH(int, page);
        QFETCH(QString, label);
        CardFixture f;
        auto w = f.open(row);
        QCOMPARE(w->windowTitle(), QStringLiteral("职工卡"));
        QCOMPARE(w->shownPage(), page);
        QCOMPARE(w->pageCount(), 10);
        QCOMPARE(w->NowPage->text(), QString::number(page));
        QCOMPARE(w->LBPage->text(), label);
        QCOMPARE(shownName(*w), kNames[page - 1]);
        // An empty log means that opening normally shows no message box.
        QVERIFY(f.prompts.log.isEmpty());

        // The snapshot lists the list's employees in its order.
        const card::Snapshot s = card::readSnapshot(TForm_EmployeeCard::snapshotPath());
        // Opening writes the snapshot file at snapshotPath(); it holds one id per list row, in
        // list order.
        QCOMPARE(s.count(), 10);
        QCOMPARE(s.employeeIds.first(), QStringLiteral("000001"));
        QCOMPARE(s.employeeIds.last(), QStringLiteral("000010"));
    }

    // Pages follow the list's order, sorted lists included.
    void pagesFollowTheListOrder() {
        CardFixture f;
        // After this sort 000010 is the first row, so row 0 must show the last name and the
        // snapshot must start with 000010.
        f.list.sort({{QStringLiteral("employee_id"), true}});
        auto w = f.open(0);
        QCOMPARE(shownName(*w), kNames.last());
        QCOMPARE(card::readSnapshot(TForm_EmployeeCard::snapshotPath()).employeeIds.first(),
                 QStringLiteral("000010"));
    }

    // Traces: row 2 opens page 3 and next gives 4; row 9 (page 10) wraps to 1 on next; a typed "7"
    // makes next count from 7 and give 8; Enter clamps "99" to 10 and "0" to 1; text that is not a
    // number raises one message and keeps the opening page, 3.
    void paging_data() {
        QTest::addColumn<int>("row");
        // A single space stands for "nothing typed", because an empty value here means NowPage is
        // left as the card set it.
        QTest::addColumn<QString>("typed"); // NowPage's text before the command; empty: as set
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("next") << 2 << ""
                              << "next" << 4 << QStringList();
        QTest::newRow("next on the last wraps to 1") << 9 << ""
                                                     << "next" << 1 << QStringList();
        QTest::newRow("previous on 1 wraps to the last") << 0 << ""
                                                         << "prev" << 10 << QStringList();
        QTest::newRow("previous") << 4 << ""
                                  << "prev" << 4 << QStringList();
        QTest::newRow("next from a typed page") << 0 << "7"
                                                << "next" << 8 << QStringList();
        QTest::newRow("typed page and Enter") << 0 << "6"
                                              << "enter" << 6 << QStringList();
        QTest::newRow("Enter beyond the last") << 0 << "99"
                                               << "enter" << 10 << QStringList();
        QTest::newRow("Enter on 0") << 4 << "0"
                                    << "enter" << 1 << QStringList();
        QTest::newRow("not a number")
            << 2 << "第五页"
            << "next" << 3 << QStringList{"当前页“第五页”不是页码，请输入数字"};
        QTest::newRow("nothing typed")
            << 2 << " "
            << "prev" << 3 << QStringList{"当前页“ ”不是页码，请输入数字"};
    }
    void paging() {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(int, page);
        QFETCH(QStringList, messages);
        CardFixture f;
        auto w = f.open(row);
        // Only a non-empty value is typed; otherwise the command acts on the page number written
        // at opening.
        if (!typed.isEmpty())
            w->NowPage->setText(typed);
        // "enter" presses Return inside NowPage, which jumps to the typed page without a button.
        if (command == QLatin1String("next"))
            w->BTNextPage->click();
        else if (command == QLatin1String("prev"))
            w->BTPrvPage->click();
        else
            QTest::keyClick(w->NowPage, Qt::Key_Return);
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(w->shownPage(), page);
        // NowPage is rewritten to the page actually shown, even after a clamp or a rejected entry.
        QCOMPARE(w->NowPage->text(), QString::number(page));
        QCOMPARE(shownName(*w), kNames[page - 1]);
        // The label keeps the opening page.
        QCOMPARE(w->LBPage->text(), QStringLiteral("%1/10").arg(row + 1));
    }

    // BitBtn2 lowers the zoom by 10 with a floor of 10: nine clicks take 100 down to 10 and the
    // last three change nothing. BitBtn1 adds 10 and BitBtn3 returns to 100.
    void zoom() {
        CardFixture f;
        auto w = f.open(0);
        const QSize full = w->Preview->size();
        QCOMPARE(w->zoom(), 100);
        for (int i = 0; i < 12; ++i)
            w->BitBtn2->click();
        QCOMPARE(w->zoom(), 10);
        // The preview scales with the zoom: at 10% its width is the full width divided by 10,
        // rounded.
        QCOMPARE(w->Preview->width(), qRound(full.width() / 10.0));
        w->BitBtn1->click();
        QCOMPARE(w->zoom(), 20);
        w->BitBtn3->click();
        QCOMPARE(w->zoom(), 100);
        QCOMPARE(w->Preview->size(), full);
        // The pop-up's 放大 steps up by 10 like BitBtn1: 100 becomes 110.
        popupItem(*w, QStringLiteral("放大"))->trigger();
        QCOMPARE(w->zoom(), 110);
    }

    // Every caption and page number whole at the program's font, with 98,000
    // cards, in the plain look and with a skin's padded buttons.
    void toolsShowTheirContentWhole_data() {
        // The style sheet is applied after the window is open, so the layout must cope with a skin
        // that changes while it is shown.
        QTest::addColumn<QString>("sheet"); // applied while the window is open
        QTest::newRow("plain") << "";
        QTest::newRow("padded buttons")
            << "QPushButton { padding: 3px 10px; border: 1px solid #888; border-radius: 3px; }";
    }
    void toolsShowTheirContentWhole() {
        QFETCH(QString, sheet);
        // Saves the application font, then switches to the program font; the scope guard clears
        // the style sheet and restores the font even when a QCOMPARE returns early.
        const QFont before = QApplication::font();
        QApplication::setFont(Application::programFont());
        const auto restore = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(before);
        });
        CardFixture f;
        // The recursive CTE adds ids 11 to 98000 padded to six digits: for 11, '0000011' has
        // length 7, so substr from 2 gives '000011'; 98000 gives '098000'.
        f.t.db().exec("WITH RECURSIVE n(i) AS (SELECT 11 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 98000) INSERT INTO employee (employee_id, employee_name) "
                      "SELECT substr('00000' || i, length('00000' || i) - 5), '某' FROM n");
        // Reopened so the list holds all 98,000 rows.
        f.list.open(store::filters::all());
        // Row 97998 is page 97999, which gives the widest page label the card can show,
        // "97999/98000".
        auto w = f.open(97998);
        qApp->setStyleSheet(sheet);
        QCOMPARE(w->LBPage->text(), QStringLiteral("97999/98000"));
        QCOMPARE(w->NowPage->text(), QStringLiteral("97999"));

        // Every button must use the program font's pixel size; a button with a font of its own
        // would not scale with it.
        const int programPixels = Application::programFont().pixelSize();
        QStringList problems;
        QList<QWidget*> tools;
        // Only direct children are checked, and the window is expected to have exactly nine such
        // buttons.
        for (QPushButton* b : w->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            tools << b;
            if (b->font().pixelSize() != programPixels)
                problems << b->text() + " in another font";
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            // SE_PushButtonContents is the room the current style leaves for text after padding
            // and border; text wider than that is cut off.
            const QRect room =
                b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            if (b->fontMetrics().horizontalAdvance(b->text()) > room.width())
                problems << b->text() + " cut";
        }
        QCOMPARE(tools.size(), 9);
        // Labels have no style padding, so their contents rect is the room their text has.
        for (QLabel* l : {w->Label1, w->LBPage}) {
            tools << l;
            if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
                problems << l->text() + " cut";
        }
        tools << w->NowPage;
        // The frame option is built by hand with the style's default frame width, so
        // subElementRect returns the same text room the line edit itself uses.
        QStyleOptionFrame frame;
        frame.initFrom(w->NowPage);
        frame.lineWidth = w->NowPage->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const QRect boxRoom =
            w->NowPage->style()->subElementRect(QStyle::SE_LineEditContents, &frame, w->NowPage);
        // The line edit keeps two pixels on either side of its text.
        if (w->NowPage->fontMetrics().horizontalAdvance(w->NowPage->text()) > boxRoom.width() - 4)
            problems << "page box cut";
        // Every tool must lie inside the window and overlap no other tool; an overlapping pair is
        // reported from both sides.
        for (QWidget* t : tools) {
            if (!w->rect().contains(t->geometry()))
                problems << t->objectName() + " outside the window";
            for (QWidget* other : tools)
                if (other != t && t->geometry().intersects(other->geometry()))
                    problems << t->objectName() + " overlaps " + other->objectName();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // The minimum width reaches at least to the page label's right edge, so shrinking the
        // window cannot cut the label off.
        QVERIFY(w->minimumWidth() >= w->LBPage->geometry().right());
    }

    // Separators are recorded as "-" so the expected list also fixes where the groups split.
    void popupMenu() {
        CardFixture f;
        auto w = f.open(0);
        QStringList items;
        for (QAction* a : w->PopupMenu1->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"上一页", "下一页", "-", "打印设置", "打印当前页", "全部打印",
                                     "-", "放大", "缩小", "实际大小", "-", "导出到网页HTML",
                                     "导出到PDF文件", "导出到RTF文本"}));
        QCOMPARE(w->ScrollBox1->toolTip(), QStringLiteral("点鼠标右键显示功能菜单"));
        // 上一页 from page 1 wraps to the last page, 10, just as the button does.
        popupItem(*w, QStringLiteral("上一页"))->trigger();
        QCOMPARE(w->shownPage(), 10);
    }

    // "打印" prints the current row's card whichever page is shown; "全部打印" all.
    void printing() {
        // A missing pdftotext fails the test instead of skipping it, so a machine without it
        // cannot pass in silence.
        if (!hasTool("pdftotext"))
            QFAIL("pdftotext is missing: scripts/install-deps.sh installs poppler-utils");
        CardFixture f;
        // The card opens at row 2 (page 3); two next clicks show page 5, yet printing must still
        // use row 2's card.
        auto w = f.open(2);
        w->BTNextPage->click();
        w->BTNextPage->click();
        QCOMPARE(shownName(*w), kNames[4]);
        // Printing to a PDF file lets the printed text be read back without a real printer.
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(f.file("one.pdf"));
        w->BTPrinting->click();
        QString text = pdfText(f.file("one.pdf"));
        // A single page holding row 2's name and not the shown name proves that 打印 prints the
        // current row and not the shown page.
        QCOMPARE(pdfPages(text), 1);
        QVERIFY2(text.contains(kNames[2]), qPrintable(text));
        QVERIFY(!text.contains(kNames[4]));

        // A file of that name is replaced.
        QFile old(f.file("all.pdf"));
        // A file already at the output name must be replaced by the ten-page print, not appended
        // to or kept.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier file");
        old.close();
        w->printer().setOutputFileName(f.file("all.pdf"));
        w->BitBtn4->click();
        text = pdfText(f.file("all.pdf"));
        QCOMPARE(pdfPages(text), 10);
        for (const QString& name : kNames)
            QVERIFY2(text.contains(name), qPrintable(name));
        QVERIFY(f.prompts.log.isEmpty());

        // The queued false answers the printer-setup dialog as cancelled; the log shows the dialog
        // was asked for exactly once.
        f.prompts.printerSetupAnswers.enqueue(false);
        w->BTPinterSet->click();
        QCOMPARE(f.prompts.log, QStringList{"<printer setup>"});
    }

    // Long work reports each card and stops when asked, leaving nothing behind:
    // no file, and a file already there under the chosen name as it was.
    void stoppedWork_data() {
        // Four commands, each with and without an older file under the chosen name, give eight
        // rows.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("existing");
        const struct {
            const char* command;
            const char* file;
            const char* text;
        } commands[] = {{"导出到PDF文件", "c.pdf", "正在导出到 c.pdf"},
                        {"导出到网页HTML", "c.html", "正在导出到 c.html"},
                        {"导出到RTF文本", "c.rtf", "正在导出到 c.rtf"},
                        {"全部打印", "printed.pdf", "正在打印职工卡"}};
        for (const auto& c : commands)
            for (const bool existing : {false, true})
                QTest::addRow("%s, %s", c.file, existing ? "file there" : "no file")
                    << QString::fromUtf8(c.command) << QString::fromUtf8(c.file)
                    << QString::fromUtf8(c.text) << existing;
    }
    void stoppedWork() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(bool, existing);
        // 全部打印 writes to the printer's own output file; the three exports instead ask for a file
        // name through the prompts.
        const bool printing = command == QStringLiteral("全部打印");
        CardFixture f;
        // A separate temporary folder, so the file listing sees only what the stopped command
        // leaves there.
        QTemporaryDir out;
        const QString path = out.filePath(file);
        const QByteArray before = "an earlier file of that name";
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(before);
        }
        ScriptedProgress progress;
        // The scripted progress asks to stop after the third card, so the run must end at 3 of 10.
        progress.stopAfter = 3;
        auto w = f.open(0);
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        // For exports the printer points elsewhere, so a stray print could not land in the checked
        // folder.
        w->printer().setOutputFileName(printing ? path : f.file("unused.pdf"));
        if (!printing)
            f.prompts.fileAnswers.enqueue({path, 0});
        popupItem(*w, command)->trigger();

        // One progress run that shows the command's own text, counts in 张 out of 10, stops at 3
        // and is marked ended.
        QCOMPARE(progress.runs.size(), 1);
        QCOMPARE(progress.runs[0].text, text);
        QCOMPARE(progress.runs[0].unit, QStringLiteral("张"));
        QCOMPARE(progress.runs[0].total, 10);
        QCOMPARE(progress.runs[0].done, 3);
        QVERIFY(progress.runs[0].ended);
        QVERIFY(f.prompts.messages().isEmpty());
        // The queued file answer has been used, so the export did ask for its name before it
        // started.
        QVERIFY(f.prompts.fileAnswers.isEmpty());
        // Hidden files are listed too, so any leftover partial or temporary file would show up
        // here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{file} : QStringList());
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), before);
        }
        // After stopping, the printer keeps the chosen output file and is no longer active, so the
        // next print can use it.
        if (printing) {
            // The printer still prints to the chosen file, and is free again.
            QCOMPARE(w->printer().outputFileName(), path);
            QVERIFY(w->printer().printerState() != QPrinter::Active);
        }
    }

    // On a machine without printers printing says so instead of failing silently.
    void printingWithoutPrinter() {
        // Runs only where no printer exists, since that is the only case in which the message can
        // appear.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("this machine has a printer");
        CardFixture f;
        auto w = f.open(0);
        // Each of the two print commands reports the same failure once.
        w->BTPrinting->click();
        w->BitBtn4->click();
        QCOMPARE(f.prompts.messages(),
                 QStringList({"打印失败：没有可用的打印机", "打印失败：没有可用的打印机"}));
    }

    // How an export is asked for, and what each way of ending it leaves behind.
    void exports_data() {
        // "choice N" goes through 导出至文件 and picks radio item N - 1; choice 0 cancels that dialog.
        QTest::addColumn<QString>("via"); // a pop-up item, or "choice N" of 导出至文件
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("chosen"); // empty: save dialog cancelled; "-": never asked
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("messages");
        // The filter list each file type offers in the save dialog; the test compares it exactly.
        const QStringList html{"*.HTML (*.html)", "*.HTML (*.html)"};
        const QStringList pdf{"*.pdf (*.pdf)"};
        const QStringList rtf{"rtf文件 (*.rtf)"};
        QTest::newRow("html item") << "导出到网页HTML" << html << "cards.html"
                                   << "cards.html" << QStringList{"保存成功！"};
        // A name without an extension gets the chosen type's extension: "cards" becomes
        // cards.html, and "c" later becomes c.rtf.
        QTest::newRow("html, extension added") << "choice 1" << html << "cards"
                                               << "cards.html" << QStringList{"保存成功！"};
        QTest::newRow("pdf choice") << "choice 2" << pdf << "cards"
                                    << "cards.pdf" << QStringList{"保存成功！"};
        QTest::newRow("pdf item") << "导出到PDF文件" << pdf << "c.pdf"
                                  << "c.pdf" << QStringList{"保存成功！"};
        QTest::newRow("rtf choice") << "choice 3" << rtf << "cards.rtf"
                                    << "cards.rtf" << QStringList{"保存成功！"};
        QTest::newRow("rtf item") << "导出到RTF文本" << rtf << "c"
                                  << "c.rtf" << QStringList{"保存成功！"};
        // Cancelling the type dialog must end the export before any save dialog, so no file answer
        // is queued ("-").
        QTest::newRow("type dialog cancelled") << "choice 0" << QStringList() << "-"
                                               << "" << QStringList();
        // An empty answer stands for a cancelled save dialog: nothing is written and no message
        // appears.
        QTest::newRow("save dialog cancelled") << "choice 2" << pdf << ""
                                               << "" << QStringList();
        // A folder that does not exist makes the write fail; that gives 保存失败！ and leaves no file.
        QTest::newRow("folder missing") << "导出到RTF文本" << rtf << "none/c.rtf"
                                        << "" << QStringList{"保存失败！"};
    }
    void exports() {
        QFETCH(QString, via);
        QFETCH(QStringList, filters);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QStringList, messages);
        CardFixture f;
        QTemporaryDir out;
        auto w = f.open(0);
        // For "-" nothing is queued, so any file request would find an empty queue.
        if (chosen != QLatin1String("-"))
            f.prompts.fileAnswers.enqueue(
                {chosen.isEmpty() ? QString() : out.path() + QLatin1Char('/') + chosen, 0});
        if (via.startsWith(QLatin1String("choice "))) {
            // mid(7) skips the seven characters of "choice ", leaving N.
            const int choice = via.mid(7).toInt();
            // The hook runs in place of a dialog's exec. It drives only the output-file dialog and
            // rejects every other dialog. It returns dialog->result(), so the card sees what a
            // real exec would report.
            modal::setHook([choice](QDialog& d) {
                auto* dialog = qobject_cast<TForm_OutputFile*>(&d);
                if (!dialog)
                    return int(QDialog::Rejected);
                dialog->show();
                if (choice == 0) {
                    dialog->findChild<QPushButton*>("BitBtn2")->click();
                } else {
                    // Radio items are named from 0, so choice N clicks item N - 1 before BitBtn1
                    // confirms.
                    dialog->findChild<QRadioButton*>(QString("RadioGroup1Item%1").arg(choice - 1))
                        ->click();
                    dialog->findChild<QPushButton*>("BitBtn1")->click();
                }
                return dialog->result();
            });
            // BBOutToFile opens the type dialog, which the hook above answers.
            w->BBOutToFile->click();
        } else {
            popupItem(*w, via)->trigger();
        }
        QCOMPARE(f.prompts.messages(), messages);
        if (chosen == QLatin1String("-")) {
            QVERIFY(f.prompts.fileRequests.isEmpty());
        } else {
            // Each asked export must ask once, offer its type's filters and start in the test
            // database's folder.
            QCOMPARE(f.prompts.fileRequests.size(), 1);
            QCOMPARE(f.prompts.fileRequests[0].filters, filters);
            QCOMPARE(QDir(f.prompts.fileRequests[0].initialPath).absolutePath(),
                     QDir(f.t.folder()).absolutePath());
        }
        // Only files are listed, so a directory would not count as written output.
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    }

    // Every card is in the file, the Chinese readable, the photo with it.
    void exportedFilesHoldEveryCard() {
        CardFixture f;
        // In SQL the address is C:\dir with one backslash; the exports must carry it through each
        // format's escaping.
        f.t.db().exec("UPDATE employee SET employee_nowaddress = 'C:\\dir' "
                      "WHERE employee_id = '000001'");
        auto w = f.open(0);
        // Answers are queued in the same order as the three triggers below.
        for (const char* name : {"c.html", "c.pdf", "c.rtf"})
            f.prompts.fileAnswers.enqueue({f.file(QString::fromLatin1(name)), 0});
        popupItem(*w, QStringLiteral("导出到网页HTML"))->trigger();
        popupItem(*w, QStringLiteral("导出到PDF文件"))->trigger();
        popupItem(*w, QStringLiteral("导出到RTF文本"))->trigger();
        QCOMPARE(f.prompts.messages(), QStringList({"保存成功！", "保存成功！", "保存成功！"}));

        QFile html(f.file("c.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(html.readAll());
        // The page declares UTF-8, so the Chinese reads correctly in a browser.
        QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        for (const QString& name : kNames)
            QVERIFY2(page.contains(QStringLiteral("<td>%1</td>").arg(name)), qPrintable(name));
        // In HTML the address appears as written, in a cell spanning five columns.
        QVERIFY(page.contains(QStringLiteral("<td colspan=\"5\">C:\\dir</td>")));
        // Captures the base64 data of an inlined JPEG. Decoding it and checking for 120×160 ties
        // it to the photo stored for 000003.
        const QRegularExpression inline_("src=\"data:image/jpeg;base64,([A-Za-z0-9+/=]+)\"");
        auto photos = inline_.globalMatch(page);
        QVERIFY(photos.hasNext());
        const QImage photo =
            QImage::fromData(QByteArray::fromBase64(photos.next().captured(1).toLatin1()), "JPG");
        QCOMPARE(photo.size(), QSize(120, 160));
        QVERIFY(!photos.hasNext()); // the one employee with a photo

        QFile rtf(f.file("c.rtf"));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        const QByteArray rtfBytes = rtf.readAll();
        // The RTF starts with its header, and balanced braces mean every group that opens is
        // closed.
        QVERIFY(rtfBytes.startsWith("{\\rtf1"));
        QCOMPARE(rtfBytes.count('{'), rtfBytes.count('}'));
        // 褚十全, 褚 beyond U+7FFF as a negative number.
        QVERIFY(rtfBytes.contains("\\pard\\plain\\intbl\\ql\\f0\\fs20 C:\\\\dir\\cell\n"));
        QVERIFY(rtfBytes.contains("\\u-30438?\\u21313?\\u20840?"));
        // There is exactly one picture group, for the one employee with a photo.
        QCOMPARE(rtfBytes.count("\\pict\\jpegblip"), 1);
        // Nine \pagebb page breaks: one before each card from the second to the tenth.
        QCOMPARE(rtfBytes.count("\\pagebb"), 9);

        if (!hasTool("pdftotext"))
            QFAIL("pdftotext is missing: scripts/install-deps.sh installs poppler-utils");
        const QString text = pdfText(f.file("c.pdf"));
        QCOMPARE(pdfPages(text), 10);
        for (const QString& name : kNames)
            QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("110101198001010012")));

        // Every font is embedded, so any reader shows the Chinese.
        QProcess fonts;
        // pdffonts prints two header lines, which mid(2) skips; each font line must then read
        // "yes" in the embedded column, followed by the sub and uni columns and an object number.
        fonts.start(QStringLiteral("pdffonts"), {f.file("c.pdf")});
        QVERIFY(fonts.waitForFinished(30000));
        const QStringList lines = QString::fromLatin1(fonts.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(line.contains(QRegularExpression(
                         QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))),
                     qPrintable(line));
    }

    // RTF text written by hand: the characters RTF gives a meaning escaped,
    // line breaks and tabs as control words, the rest as signed 16-bit \u.
    void rtfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("backslash") << "C:\\dir" << QByteArray("C:\\\\dir");
        QTest::newRow("braces") << "{a}" << QByteArray("\\{a\\}");
        // \r\n counts as one line break, not two; each control word ends with a space before the
        // text goes on.
        QTest::newRow("line breaks") << "a\r\nb\nc" << QByteArray("a\\line b\\line c");
        QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
        // The literal is split after \x1f because "\x1fb" would be read as one hex escape that
        // takes in the b.
        QTest::newRow("control characters dropped") << "a\x01\x1f"
                                                       "b"
                                                    << QByteArray("ab");
        QTest::newRow("below U+8000") << "生" << QByteArray("\\u29983?");
        QTest::newRow("above U+7FFF") << "鸣" << QByteArray("\\u-25053?");
        QTest::newRow("mixed") << "D:\\王{1}" << QByteArray("D:\\\\\\u29579?\\{1\\}");
    }
    void rtfText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, rtf);
        QCOMPARE(card::rtfText(text), rtf);
    }

    // Each label shows its own field: every field holds a value of its own.
    void everyLabelShowsItsOwnField() {
        // Pairs of card label and column, all written onto employee 000004 with a different value
        // each.
        const QList<std::pair<const char*, const char*>> fields = {
            {"姓名", "employee_name"},
            {"性别", "employee_sex"},
            {"职工编号", "employee_id"},
            {"民族", "employee_folk"},
            {"出生日期", "employee_birthday"},
            {"婚姻状况", "employee_marriage"},
            {"政治面貌", "employee_polity"},
            {"教育程度", "employee_educate"},
            {"身份证号", "employee_idcard"},
            {"毕业院校", "employee_school"},
            {"籍贯", "employee_city"},
            {"现住址", "employee_nowaddress"},
            {"一级部门", "employee_firstdept"},
            {"二级部门", "employee_seconddept"},
            {"职工类型", "employee_type"},
            {"职称", "employee_post"},
            {"职务", "employee_duty"},
            {"工资类型", "employee_paytype"},
            {"开始工作日期", "employee_startworkdate"},
            {"入本单位日期", "employee_joindate"},
            {"基本收入", "employee_number"},
            {"合同类型", "employee_bargain"},
            {"合同开始日期", "employee_bargainstart"},
            {"合同结束日期", "employee_bargainstop"},
            {"银行类型", "employee_banktype"},
            {"银行账号", "employee_banknumber"},
            {"养老保险账号", "employee_endowment"},
            {"医疗保险账号", "employee_medicare"},
            {"电话", "employee_tel"},
            {"手机", "employee_moblie"},
            {"其它电话", "employee_othertel"},
            {"E-Mail", "employee_email"},
            {"个人主页", "employee_homepage"},
            {"本人长项", "employee_text"},
            {"个人备注", "employee_memo"},
        };
        CardFixture f;
        QHash<QString, QString> expected;
        for (const auto& [label, column] : fields) {
            // Values are 值1, 值2 … in list order, so a label that showed another field's value
            // would not match.
            const QString value = QStringLiteral("值%1").arg(expected.size() + 1);
            expected.insert(QString::fromUtf8(label), value);
            // employee_id is left unchanged so that the row stays 000004 at row 3; the expected
            // value for 职工编号 is replaced just below.
            if (qstrcmp(column, "employee_id") != 0)
                f.t.db().exec(QStringLiteral("UPDATE employee SET %1 = ? WHERE employee_id = "
                                             "'000004'")
                                  .arg(QString::fromLatin1(column)),
                              {value});
        }
        expected.insert(QStringLiteral("职工编号"), QStringLiteral("000004"));
        // Row 3 of the id-ordered list is 000004.
        auto w = f.open(3);
        QStringList wrong;
        QSet<QString> seen;
        for (const card::Row& row : w->Preview->content().rows)
            for (const card::Cell& cell : row.cells) {
                seen.insert(cell.label);
                // A label with no expected value gets a placeholder that no cell holds, so an
                // extra label is also reported.
                if (cell.value != expected.value(cell.label, QStringLiteral("<no such label>")))
                    wrong << cell.label + "=" + cell.value;
            }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // With no mismatches, equal sizes mean that every expected label appears on the card.
        QCOMPARE(seen.size(), expected.size());
    }

    // Text taken from the card PDFs, exported or printed to a file, is the text
    // shown: characters whose glyph the font shares with a radical (工 ⼯,
    // 生 ⽣, 长 ⻓, 龙 ⻰ …) or an older look-alike (〈 U+2329) come back as
    // themselves.
    void pdfTextIsTheTextShown() {
        if (!hasTool("pdftotext"))
            QFAIL("pdftotext is missing: scripts/install-deps.sh installs poppler-utils");
        // Names built from characters such as 长, 生, 工 and 龙, which the existing comment lists, so
        // that mending can be seen in the extracted text.
        const QStringList names = {"陈长生", "王工",   "马小龙", "高见山", "金玉门",
                                   "鲁里车", "贝一鸣", "龟田",   "黄大力", "周言"};
        CardFixture f;
        for (int i = 0; i < names.size(); ++i)
            f.t.db().exec("UPDATE employee SET employee_name = ? WHERE employee_id = ?",
                          {names[i], QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
        f.t.db().exec("UPDATE employee SET employee_memo = '〈工作笔记〉' "
                      "WHERE employee_id = '000001'");
        auto w = f.open(0);
        f.prompts.fileAnswers.enqueue({f.file("exported.pdf"), 0});
        popupItem(*w, QStringLiteral("导出到PDF文件"))->trigger();
        // 全部打印 to a PDF file adds no message; the single 保存成功！ comes from the export.
        w->printer().setOutputFormat(QPrinter::PdfFormat);
        w->printer().setOutputFileName(f.file("printed.pdf"));
        w->BitBtn4->click();
        QCOMPARE(f.prompts.messages(), QStringList{"保存成功！"});

        for (const char* file : {"exported.pdf", "printed.pdf"}) {
            const QString text = pdfText(f.file(QString::fromLatin1(file)));
            QCOMPARE(pdfPages(text), 10);
            QStringList missing;
            for (const QString& name : names + QStringList{"工作情况", "身份证号", "〈工作笔记〉"})
                if (!text.contains(name))
                    missing << name;
            QString radicals;
            // Collects every code point between U+2E80 and U+2FDF; any such character means a
            // radical came back in place of the character shown.
            for (const QChar c : text)
                if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF && !radicals.contains(c))
                    radicals += c;
            QVERIFY2(missing.isEmpty() && radicals.isEmpty(),
                     qPrintable(QStringLiteral("%1: missing %2; radicals %3")
                                    .arg(QString::fromLatin1(file), missing.join(' '), radicals)));
        }
    }

    // The text maps in each form a PDF may give them: single mappings, ranges of
    // one glyph and lists are mended, a run of consecutive code points and
    // everything outside the maps are left, and the file keeps its length.
    // Radicals are mended in every map, other look-alikes only in the map of a
    // font that draws ideographs.
    void pdfTextMapsMendedInPlace() {
        // The <2F63> in the head lies outside any map and must stay as it is.
        const QByteArray head = "%PDF-1.4\n<2F63> stays outside a map\n";
        // Traces: bfchar 2F63 becomes 751F; single range 2f2f becomes 5DE5; in the list 2ED3
        // becomes 957F while 0041 and 4E00 stay; the ten-code-point run from 2F00 and the
        // two-code-point value 2F2F5DE5 stay; 2329 becomes 3008.
        const QByteArray map = "/CIDInit /ProcSet findresource begin\nbegincmap\n"
                               "1 beginbfchar\n<0003> <2F63>\nendbfchar\n"
                               "4 beginbfrange\n<0004> <0004> <2f2f>\n"
                               "<0005> <0007> [<2ED3> <0041> <4E00>]\n"
                               "<0010> <0019> <2F00>\n<0020> <0020> <2F2F5DE5>\n"
                               "<0021> <0021> <2329>\nendbfrange\nendcmap\n";
        // A Latin font's map: its U+2329 is its own glyph.
        const QByteArray latin = "begincmap\n1 beginbfrange\n<0001> <0002> [<2329> <2F2F>]\n"
                                 "endbfrange\nendcmap\n";
        const QByteArray mended = "/CIDInit /ProcSet findresource begin\nbegincmap\n"
                                  "1 beginbfchar\n<0003> <751F>\nendbfchar\n"
                                  "4 beginbfrange\n<0004> <0004> <5DE5>\n"
                                  "<0005> <0007> [<957F> <0041> <4E00>]\n"
                                  "<0010> <0019> <2F00>\n<0020> <0020> <2F2F5DE5>\n"
                                  "<0021> <0021> <3008>\nendbfrange\nendcmap\n";
        // In the Latin map 2329 stays and only the radical 2F2F is mended.
        const QByteArray latinMended = "begincmap\n1 beginbfrange\n<0001> <0002> [<2329> <5DE5>]\n"
                                       "endbfrange\nendcmap\n";
        QTemporaryDir dir;
        QFile file(dir.filePath("maps.pdf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The map appears twice around the Latin one, so mending must cover every map in the file.
        file.write(head + map + latin + map);
        file.close();
        // Nine replacements: four in each copy of map plus one in latin. Each value keeps its four
        // hex digits, so the file length does not change.
        QCOMPARE(card::mendPdfTextMaps(file.fileName()), 9);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), head + mended + latinMended + mended);
    }

    // LibreOffice reads the RTF: every name comes back as text.
    void rtfOpensInLibreOffice() {
        // This check is skipped, not failed, without LibreOffice, unlike the pdftotext checks
        // above.
        if (!hasTool("soffice"))
            QSKIP("LibreOffice is not installed");
        CardFixture f;
        auto w = f.open(0);
        f.prompts.fileAnswers.enqueue({f.file("c.rtf"), 0});
        popupItem(*w, QStringLiteral("导出到RTF文本"))->trigger();
        QProcess soffice;
        // A private user profile under the test folder keeps the headless conversion apart from
        // any installed profile; the text lands in txt/c.txt.
        soffice.start(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=file://") + f.file("lo"),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                       QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
                       f.file("txt"), f.file("c.rtf")});
        QVERIFY(soffice.waitForFinished(120000));
        QFile text(f.file("txt/c.txt"));
        // If no text file appears, LibreOffice's stderr is shown as the reason.
        QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(soffice.readAllStandardError()));
        const QString content = QString::fromUtf8(text.readAll());
        for (const QString& name : kNames)
            QVERIFY2(content.contains(name), qPrintable(name));
        QVERIFY(content.contains(QStringLiteral("身份证号")));
    }

    void emptyListClosesWithAMessage() {
        CardFixture f;
        // No employee has the number "nobody", so the list is empty.
        f.list.open(store::filters::byNumber(QStringLiteral("nobody")));
        auto w = f.open(-1);
        QCOMPARE(f.prompts.log, QStringList{"当前没有职工记录，无法生成职工卡"});
        // The window closes only after the message, so the check waits for the event loop.
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(!QFile::exists(TForm_EmployeeCard::snapshotPath()));
        // Nothing to act on: the commands do nothing.
        w->BTNextPage->click();
        w->BTPrinting->click();
        // The log stays at one entry: neither command raises anything on the empty card.
        QCOMPARE(f.prompts.log.size(), 1);
    }

    void unwritableSnapshotIsReported() {
        CardFixture f;
        // A folder at the snapshot path makes writing the file fail.
        QVERIFY(QDir().mkpath(TForm_EmployeeCard::snapshotPath())); // a folder in its place
        auto w = f.open(1);
        // The failure shows one message, yet the card stays open on row 1's card.
        QCOMPARE(f.prompts.log.size(), 1);
        QVERIFY2(f.prompts.log[0].startsWith(QStringLiteral("职工卡快照文件 ")),
                 qPrintable(f.prompts.log[0]));
        QVERIFY(w->isVisible());
        QCOMPARE(shownName(*w), kNames[1]);
    }

    // The main window's commands and the detail view's button open the cards at
    // the list's current row.
    void openedFromTheMainWindowAndTheDetailView() {
        // Four employees; selecting row 1 makes 钱二娃 current, so every card must open at 2/4.
        MainWindowFixture f;
        for (int i = 0; i < 4; ++i)
            f.addEmployee(QStringLiteral("00000%1").arg(i + 1), kNames[i], "男", "技术部", "无");
        QVERIFY(f.start());
        clickRow(*f.w, 1);
        QStringList opened;
        // The hook opens the card from inside the detail view with SpeedButton1. For each card it
        // records the parent's class, the page label and the shown name, then rejects it.
        modal::setHook([&](QDialog& d) {
            if (auto* view = qobject_cast<TForm_ViewEmployee*>(&d)) {
                view->show();
                view->SpeedButton1->click();
                return int(QDialog::Accepted);
            }
            if (auto* card = qobject_cast<TForm_EmployeeCard*>(&d)) {
                card->show();
                opened << QStringLiteral("%1 %2 %3")
                              .arg(card->parentWidget()
                                       ? card->parentWidget()->metaObject()->className()
                                       : "none",
                                   card->LBPage->text(), shownName(*card));
            }
            return int(QDialog::Rejected);
        });
        // The first two actions open the card from the main window; the third opens it through the
        // detail view, so its parent is that view.
        f.w->action(QStringLiteral("EmployeeCard"))->trigger();
        f.w->action(QStringLiteral("N85"))->trigger();
        f.w->action(QStringLiteral("MainMenu_ViewRecord1"))->trigger();
        QCOMPARE(opened, QStringList({"TForm_Main 2/4 钱二娃", "TForm_Main 2/4 钱二娃",
                                      "TForm_ViewEmployee 2/4 钱二娃"}));
        QVERIFY(f.prompts.log.isEmpty());
    }
};

// The class is declared in this .cpp file, so its moc output must be included here.
QTEST_MAIN(TestCard)
#include "test_card.moc"
