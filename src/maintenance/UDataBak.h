#pragma once

#include "store/Connection.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace store {
class Database;
}

// Backup and restore of the database file. The opening command sets the caption and
// Button1's text ("开始备份" or "开始还原"); Button1's text says which of the two the
// window performs. Either way the window closes after Button1.
class TForm_DataBak : public QDialog {
    Q_OBJECT
public:
    // db: the open connection, for a backup; none during a restore, when the
    // connection is closed.
    explicit TForm_DataBak(store::Database* db, QWidget* parent = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Where the database is (by default the program's SQLite file): a server's
    // backup and restore use the server's own tools, with the same messages.
    void setConnection(const store::ConnectionSettings& where) { m_where = where; }

    // The restore failure message, lines as the program has always separated them.
    static QString restoreFailedText();

private:
    void Button1Click();
    void backup();
    void restore();
    void serverBackup();
    void serverRestore();
    void showProgress(qint64 done, qint64 total);

    store::Database* m_db;
    store::ConnectionSettings m_where;
    QElapsedTimer m_lastPaint;
};
