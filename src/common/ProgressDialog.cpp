/*
 * Builds the cancellable progress window and QtProgress, which drives it from Progress::advance.
 * QtProgress waits showAfterMs before it creates the dialog, then updates it at most every
 * PaintEveryMs by running the event loop. Pressing 取消, Esc or closing only sets a flag, which
 * reached() returns as a stop request.
 */
#include "common/ProgressDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

ProgressDialog::ProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(QStringLiteral("青禾人事档案管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);

    ProgressText = new QLabel(this);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    ProgressCount = new QLabel(this);
    ProgressCount->setObjectName(QStringLiteral("ProgressCount"));
    ProgressCancel = new QPushButton(QStringLiteral("取消"), this);
    ProgressCancel->setObjectName(QStringLiteral("ProgressCancel"));
    ProgressCancel->setAutoDefault(false);
    connect(ProgressCancel, &QPushButton::clicked, this, &ProgressDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressCount, 1);
    buttons->addWidget(ProgressCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(ProgressText);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void ProgressDialog::setText(const QString& text) {
    ProgressText->setText(text);
}

void ProgressDialog::setCount(qint64 done, qint64 total, const QString& unit) {
    const QLocale locale(QLocale::Chinese, QLocale::China);
    if (total <= 0) {
        // A 0..0 range makes QProgressBar show a busy indicator when the total is not known.
        ProgressBar->setRange(0, 0);
        ProgressCount->setText(locale.toString(done) + QLatin1Char(' ') + unit);
        return;
    }
    // Per mille: an int range would overflow on very long work.
    ProgressBar->setRange(0, 1000);
    // For example, 12,345 of 1,000,000 gives 12345*1000/1000000 = 12 per mille; the clamp holds
    // counts past the total at 1000.
    ProgressBar->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    ProgressCount->setText(
        QStringLiteral("%1 / %2 %3").arg(locale.toString(done), locale.toString(total), unit));
}

void ProgressDialog::reject() {
    // The work notices at its next step and stops; the dialog goes with it.
    m_cancelled = true;
    ProgressCancel->setEnabled(false);
}

QtProgress::QtProgress(int showAfterMs) : m_showAfterMs(showAfterMs) {}

QtProgress::~QtProgress() {
    delete m_dialog;
}

void QtProgress::started(const QString& text, const QString& unit, qint64 total, QWidget* parent) {
    // A dialog left from an earlier run is removed; through the QPointer the delete does nothing
    // when it is already gone.
    delete m_dialog;
    m_text = text;
    m_unit = unit;
    m_total = total;
    m_parent = parent ? parent : QApplication::activeWindow();
    m_stride = 1;
    m_lastCallMs = 0;
    m_lastPaintMs = 0;
    m_clock.start();
}

bool QtProgress::reached(qint64 done) {
    // Look at the clock every few milliseconds, not at every row: a row of an
    // export takes a few microseconds.
    const qint64 now = m_clock.elapsed();
    const qint64 gap = now - m_lastCallMs;
    m_lastCallMs = now;
    // Calls under 2 ms apart double the stride (1, 2, 4 … up to 65,536), and calls over 8 ms apart
    // halve it, so clock reads settle a few milliseconds apart.
    if (gap < 2 && m_stride < (qint64(1) << 16))
        m_stride *= 2;
    else if (gap > 8 && m_stride > 1)
        m_stride /= 2;
    nextCallAt(done + m_stride);

    if (!m_dialog) {
        if (now < m_showAfterMs)
            return true;
        m_dialog = new ProgressDialog(m_parent);
        m_dialog->setText(m_text);
        m_dialog->setCount(done, m_total, m_unit);
        m_dialog->show();
        m_lastPaintMs = now;
        // Handling events at once lets the new window appear before the work goes on.
        QCoreApplication::processEvents();
    } else if (now - m_lastPaintMs >= PaintEveryMs) {
        m_lastPaintMs = now;
        m_dialog->setCount(done, m_total, m_unit);
        // The windows repaint and a click on 取消 arrives; other windows take no
        // input while the modal dialog is up.
        QCoreApplication::processEvents();
    }
    // Only a shown dialog can cancel; before it appears the work always continues.
    return !(m_dialog && m_dialog->cancelled());
}

void QtProgress::finished() {
    delete m_dialog;
}
