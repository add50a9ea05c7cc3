#pragma once

#include "common/Progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The window of long work: what is being done, a bar, "12,345 / 1,000,000 行"
// and "取消". Closing it or pressing Esc cancels as well.
class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    // done of total units; total 0 shows a busy bar and the count alone.
    void setCount(qint64 done, qint64 total, const QString& unit);
    bool cancelled() const { return m_cancelled; }

    QLabel* ProgressText = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* ProgressCount = nullptr;
    QPushButton* ProgressCancel = nullptr;

public slots:
    void reject() override;

private:
    bool m_cancelled = false;
};

// The Progress of the running program. Short work shows nothing; work that runs
// longer than showAfterMs gets the dialog, which is updated and lets the
// program's windows repaint ten times a second: often enough to look live,
// seldom enough to cost the work little (on a 1,000,000-row export the
// updates took 1-2 % of the export's CPU time).
// The dialog is application-modal, so nothing else can be clicked while the
// work runs.
class QtProgress : public Progress {
public:
    static constexpr int DefaultShowAfterMs = 500;
    static constexpr int PaintEveryMs = 100;

    explicit QtProgress(int showAfterMs = DefaultShowAfterMs);
    ~QtProgress() override;

    // The dialog while it is shown, else null.
    ProgressDialog* dialog() const { return m_dialog; }

protected:
    void started(const QString& text, const QString& unit, qint64 total, QWidget* parent) override;
    bool reached(qint64 done) override;
    void finished() override;

private:
    void paint(qint64 done);

    int m_showAfterMs;
    QString m_text;
    QString m_unit;
    qint64 m_total = 0;
    QPointer<QWidget> m_parent;
    QPointer<ProgressDialog> m_dialog;
    QElapsedTimer m_clock;
    qint64 m_lastCallMs = 0;
    qint64 m_lastPaintMs = 0;
    // advance() calls between two looks at the clock; adapts to the pace of the work.
    qint64 m_stride = 1;
};
