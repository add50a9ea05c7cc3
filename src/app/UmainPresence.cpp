// The main window among other copies of the program: its entry in the list of
// running copies, and its list following what the others change.
#include "app/Umain.h"
#include "common/ErrorReport.h"
#include "common/Prompts.h"
#include "store/ChangeWatch.h"
#include "store/Database.h"
#include "store/EmployeeListModel.h"
#include "store/Presence.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>

void TForm_Main::joinOthers() {
    try {
        m_presence = std::make_unique<store::presence::Registration>(*m_db, CurrentUser);
    } catch (...) {
        // The program works without its entry; whole-database work then counts
        // every other copy but cannot leave this one out.
        reportCurrentException(this);
    }
    m_watch = new store::ChangeWatch(*m_db, this);
    connect(m_watch, &store::ChangeWatch::changed, this, &TForm_Main::refreshChanged);
    connect(m_watch, &store::ChangeWatch::replaced, this, &TForm_Main::fileReplaced);
}

void TForm_Main::refreshChanged() {
    if (!ADOQDBGrid || !ADOQDBGrid->isOpen())
        return;
    const int before = ADOQDBGrid->rowCount();
    const int column = qMax(0, DBGridEhEmployee->currentIndex().column());
    const int scrolled = DBGridEhEmployee->verticalScrollBar()->value();
    try {
        const int row = store::reopenKeepingRow(*ADOQDBGrid, currentRow());
        if (row >= 0)
            DBGridEhEmployee->setCurrentIndex(ADOQDBGrid->index(row, column));
    } catch (const store::DbError&) {
        // The list reported its failure; the next change tries again.
        return;
    }
    DBGridEhEmployee->verticalScrollBar()->setValue(scrolled);
    // The count line names the list's number: it follows the list. Any other digits
    // in it (a department's name) stay as they are.
    const int after = ADOQDBGrid->rowCount();
    if (m_countShown == before && after != before) {
        static const QString form = QStringLiteral("(?<!\\d)%1(?!\\d)");
        const QRegularExpression number(form.arg(before));
        QString text = Label2->text();
        qsizetype last = -1;
        for (auto it = number.globalMatch(text); it.hasNext();)
            last = it.next().capturedStart();
        if (last >= 0) {
            text.replace(last, QString::number(before).size(), QString::number(after));
            setCountLine(text);
        }
    }
    DBGridEhEmployeeCellClick();
}

void TForm_Main::fileReplaced() {
    Prompts::current().beep();
    Prompts::current().message(
        QStringLiteral("数据库文件已被替换（可能有人还原了备份），本程序打开的仍是原来的文件，"
                       "之后的修改都无法保存。请关闭程序后重新启动。"),
        this);
}
