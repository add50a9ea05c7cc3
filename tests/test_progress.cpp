// The progress dialog of long work: shown only when the work runs long, the
// count of the total, cancelling, and the windows repainting meanwhile.
#include "common/ProgressDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Scans every top-level widget rather than asking the QtProgress, so a ProgressDialog left visible
// after its run ended would still be caught.
bool anyDialogShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ProgressDialog*>(w) && w->isVisible())
            return true;
    return false;
}

// A window that counts how often it was painted.
class PaintCounter : public QWidget {
public:
    // Compared before and after the dialog first appears, to show that the window kept repainting
    // while the work loop ran.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    // The 200000 steps run without any sleep, so the work ends quickly and is expected never to
    // create a dialog; the check after the block shows that ending the run leaves none either.
    void shortWorkShowsNoDialog() {
        QtProgress progress;
        {
            ProgressRun run("正在导出到 a.txt", "行", 200000, nullptr, progress);
            for (qint64 i = 1; i <= 200000; ++i)
                QVERIFY(run.advance(i));
            QVERIFY(!progress.dialog());
            QVERIFY(!anyDialogShown());
        }
        QVERIFY(!anyDialogShown());
    }

    void longWorkShowsTheCountAndRepaintsTheWindows() {
        PaintCounter window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtProgress progress;
        QElapsedTimer clock;
        clock.start();
        qint64 shownAtMs = -1;
        int paintsBefore = 0;
        {
            // Each of the 900 steps sleeps about 1 ms, so the run lasts at least 900 ms; the
            // dialog must appear partway through.
            ProgressRun run("正在导出到 a.txt", "行", 900, &window, progress);
            for (qint64 i = 1; i <= 900; ++i) {
                QThread::usleep(1000); // work of about a second
                window.update();
                QVERIFY(run.advance(i));
                // Records the time and the paint count at the first step where the dialog exists,
                // so the later checks can bound when it appeared and prove paints happened after
                // that.
                if (progress.dialog() && shownAtMs < 0) {
                    shownAtMs = clock.elapsed();
                    paintsBefore = window.paints;
                }
            }
            QVERIFY(progress.dialog());
            ProgressDialog& dialog = *progress.dialog();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
            QCOMPARE(dialog.ProgressText->text(), QStringLiteral("正在导出到 a.txt"));
            QCOMPARE(dialog.ProgressCancel->text(), QStringLiteral("取消"));
            QVERIFY2(dialog.ProgressCount->text().endsWith(" / 900 行"),
                     qPrintable(dialog.ProgressCount->text()));
            // The bar reads 500 at half of the total (see the count test), so a value above 500
            // after all 900 steps shows it followed the count past the middle.
            QVERIFY(dialog.ProgressBar->value() > 500);
            // Painted while the work ran, not only after it.
            QVERIFY2(window.paints > paintsBefore, qPrintable(QString::number(window.paints)));
        }
        // A dialog that never appeared leaves shownAtMs at -1 and fails this check, as does one
        // shown before the default delay.
        QVERIFY2(shownAtMs >= QtProgress::DefaultShowAfterMs && shownAtMs < 900,
                 qPrintable(QString::number(shownAtMs)));
        QVERIFY(!progress.dialog());
        QVERIFY(!anyDialogShown());
    }

    // A total of 0 shows the count alone; the 64-bit numbers check grouping beyond 32 bits, where
    // 5,000,000,000 of 10,000,000,000 puts the bar at 500.
    void countWithoutATotal() {
        ProgressDialog dialog;
        dialog.setCount(1234567, 0, "字节");
        QCOMPARE(dialog.ProgressCount->text(), QStringLiteral("1,234,567 字节"));
        dialog.setCount(5000000000, 10000000000, "行");
        QCOMPARE(dialog.ProgressCount->text(), QStringLiteral("5,000,000,000 / 10,000,000,000 行"));
        QCOMPARE(dialog.ProgressBar->value(), 500);
    }

    void cancelStopsAtOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << "button";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("close box") << "close";
    }

    void cancelStopsAtOnce() {
        QFETCH(QString, how);
        QtProgress progress(0);
        qint64 cancelledAt = -1;
        qint64 stoppedAt = -1;
        qint64 i = 0;
        {
            ProgressRun run("正在重新编号", "位职工", 1000000, nullptr, progress);
            bool scheduled = false;
            // The loop stops at the first advance that returns false and records that step.
            for (i = 1; i <= 1000000; ++i) {
                if (!run.advance(i)) {
                    stoppedAt = i;
                    break;
                }
                // The flag queues the cancel only once, on the first step where a dialog exists.
                if (progress.dialog() && !scheduled) {
                    scheduled = true;
                    ProgressDialog* dialog = progress.dialog();
                    // Arrives while the dialog lets events through, as a click does.
                    QTimer::singleShot(0, dialog, [&, dialog] {
                        cancelledAt = i;
                        if (how == "button")
                            QTest::mouseClick(dialog->ProgressCancel, Qt::LeftButton);
                        else if (how == "escape")
                            QTest::keyClick(dialog, Qt::Key_Escape);
                        else
                            dialog->close();
                    });
                }
                QThread::usleep(20);
            }
            QVERIFY(cancelledAt > 0);
            // The step during which the click arrived is the last one.
            QCOMPARE(stoppedAt, cancelledAt);
            // Once cancelled, the run keeps refusing further steps.
            QVERIFY(!run.advance(i + 1));
        }
        QVERIFY(!progress.dialog());
    }
};

QTEST_MAIN(TestProgress)
#include "test_progress.moc"
