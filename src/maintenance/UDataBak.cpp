/*
 * A backup and restore dialog: one button starts whichever action its text names, and the dialog
 * then closes. File databases are copied with a progress dialog that counts megabytes. Server
 * databases, as m_where reports, go through the store's server routines, whose dialog counts
 * tables and opens at the first callback. Every path also moves this window's own bar through
 * showProgress, which repaints at most every 40 ms. Each path reports success or failure, and says
 * nothing when stopped.
 */
#include "maintenance/UDataBak.h"

#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompts.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/DbError.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <optional>

namespace {

const QString kBackup = QStringLiteral("开始备份");
// The bar counts thousandths: a file may be larger than its int range.
constexpr int kBarRange = 1000;
// Repaint at most this often while copying: often enough to look alive, rarely
// enough to cost nothing.
constexpr int kPaintIntervalMs = 40;
constexpr qint64 kMegabyte = 1 << 20;

// Rounds up to whole megabytes: 0 bytes gives 0, 1 byte gives 1, 1048576 gives 1 and 1048577 gives
// 2.
qint64 megabytes(qint64 bytes) {
    return (bytes + kMegabyte - 1) / kMegabyte;
}

} // namespace

// m_db may be null; a backup then only reports failure.
TForm_DataBak::TForm_DataBak(store::Database* db, QWidget* parent) : QDialog(parent), m_db(db) {
    setObjectName(QStringLiteral("TForm_DataBak"));
    setFixedSize(360, 112);

    Label1 = new QLabel(QStringLiteral("进度："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 22, 48, 20);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(64, 20, 280, 24);
    ProgressBar1->setRange(0, kBarRange);
    ProgressBar1->setValue(0);
    // Button1 starts without text. Button1Click backs up only when its text equals kBackup; any
    // other text restores.
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 68, 84, 28);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(260, 68, 84, 28);

    // Only the file is set here. A file-database restore writes into this path.
    m_where.file = ProgramFolder::databasePath();

    connect(Button1, &QPushButton::clicked, this, &TForm_DataBak::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TForm_DataBak::restoreFailedText() {
    return QStringLiteral(
        "提示:\n\r\r还原失败！\n\r可能原因:当前数据库没有备份!\n\r请及时备份数据库!");
}

void TForm_DataBak::Button1Click() {
    if (Button1->text() == kBackup)
        backup();
    else
        restore();
    // Accepted whatever the outcome, including a failure, a stop or a declined confirmation.
    accept();
}

void TForm_DataBak::backup() {
    // Without a connection there is nothing to copy from.
    if (!m_db) {
        Prompts::current().message(QStringLiteral("备份失败！"), this);
        return;
    }
    if (m_where.isServer()) {
        serverBackup();
        return;
    }
    // complete stays false when the copy is stopped. An exception leaves the function after its
    // message.
    bool complete = false;
    try {
        // The dialog's total is the database file's size in whole megabytes, the same unit as the
        // megabytes(done) passed to advance.
        ProgressRun run(QStringLiteral("正在备份数据"), QStringLiteral("MB"),
                        megabytes(QFileInfo(m_db->path()).size()), this);
        complete = store::backupDatabase(*m_db, ProgramFolder::backupPath(),
                                         [&](qint64 done, qint64 total) {
                                             showProgress(done, total);
                                             // advance's answer goes back to the copy, which is
                                             // how stopping in the dialog reaches it.
                                             return run.advance(megabytes(done));
                                         });
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("备份失败！"), this);
        return;
    }
    // Stopped in the progress dialog: the old backup stands, nothing more is said.
    if (complete)
        Prompts::current().message(QStringLiteral("备份成功！"), this);
}

void TForm_DataBak::restore() {
    // Asked before either kind of restore. Declining returns at once, and the dialog is still
    // accepted.
    if (!Prompts::current().confirm(
            QStringLiteral("确定要还原上次备份的内容吗？你的操作不可恢复！"), this))
        return;
    if (m_where.isServer()) {
        serverRestore();
        return;
    }
    bool complete = false;
    try {
        ProgressRun run(QStringLiteral("正在还原数据"), QStringLiteral("MB"),
                        megabytes(QFileInfo(ProgramFolder::backupPath()).size()), this);
        // Copies the backup file into m_where.file, not into the open connection's path.
        complete = store::restoreDatabase(ProgramFolder::backupPath(), m_where.file,
                                          [&](qint64 done, qint64 total) {
                                              showProgress(done, total);
                                              return run.advance(megabytes(done));
                                          });
    } catch (const store::DbError&) {
        Prompts::current().message(restoreFailedText(), this);
        return;
    }
    if (complete)
        Prompts::current().message(QStringLiteral("数据还原成功"), this);
}

// A server's tools count tables; the dialog starts with the first count, when the
// total is known.
void TForm_DataBak::serverBackup() {
    bool complete = false;
    try {
        std::optional<ProgressRun> run;
        complete = store::backupServerDatabase(
            m_where, ProgramFolder::backupPath(), [&](qint64 done, qint64 total) {
                if (!run)
                    run.emplace(QStringLiteral("正在备份数据"), QStringLiteral("张表"), total,
                                this);
                showProgress(done, total);
                return run->advance(done);
            });
    } catch (const store::DbError&) {
        Prompts::current().message(QStringLiteral("备份失败！"), this);
        return;
    }
    if (complete)
        Prompts::current().message(QStringLiteral("备份成功！"), this);
}

void TForm_DataBak::serverRestore() {
    bool complete = false;
    // A non-empty text after a completed restore means the operation log did not record it. It is
    // told after the success message.
    QString logFailure;
    try {
        std::optional<ProgressRun> run;
        complete = store::restoreServerDatabase(
            ProgramFolder::backupPath(), m_where,
            [&](qint64 done, qint64 total) {
                if (!run)
                    run.emplace(QStringLiteral("正在还原数据"), QStringLiteral("张表"), total,
                                this);
                showProgress(done, total);
                return run->advance(done);
            },
            &logFailure);
    } catch (const store::DbError&) {
        Prompts::current().message(restoreFailedText(), this);
        return;
    }
    // Stopped in the dialog: nothing is said.
    if (!complete)
        return;
    Prompts::current().message(QStringLiteral("数据还原成功"), this);
    if (!logFailure.isEmpty())
        Prompts::current().message(QStringLiteral("操作日志没有记下这次还原：%1").arg(logFailure),
                                   this);
}

void TForm_DataBak::showProgress(qint64 done, qint64 total) {
    // Thousandths of the total: 512 MB done of 2048 gives 512 * 1000 / 2048 = 250. A total of 0
    // fills the bar.
    const int value = total > 0 ? int(done * kBarRange / total) : kBarRange;
    ProgressBar1->setValue(value);
    // Skips the repaint when the last one was under 40 ms ago. Once done reaches total it always
    // repaints, so the final value is drawn.
    if (done < total && m_lastPaint.isValid() && m_lastPaint.elapsed() < kPaintIntervalMs)
        return;
    // On the first call the timer is invalid, so the bar is painted. Restarting the timer here
    // measures the next interval.
    m_lastPaint.start();
    // The bar of this window; the progress dialog keeps the others painted.
    repaint();
}
