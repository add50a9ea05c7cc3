#include "app/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QSpacerItem>

namespace {

// Message boxes carry the product name in their title bar.
const QString kBoxTitle = QStringLiteral("青禾人事档案管理");

QWidget* ownerOr(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}

// A window manager elides a title wider than its box ("青禾…理"): keep every box
// wide enough for the product name beside the title bar's icon and buttons.
void keepTitleWhole(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(kBoxTitle) * 3 / 2 + 160;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

int runBox(QMessageBox& box) {
    keepTitleWhole(box);
    return box.exec();
}

Prompts::FileChoice runFileDialog(QFileDialog::AcceptMode mode, const QString& caption,
                                  const QStringList& filters, const QString& initialPath,
                                  int initialFilter, QWidget* parent) {
    QFileDialog dialog(ownerOr(parent), caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (initialFilter >= 0 && initialFilter < filters.size())
        dialog.selectNameFilter(filters[initialFilter]);
    // A folder (ending in a separator, or one that exists) is where the dialog opens,
    // with an empty name box: selecting it as a file would put the folder's own name
    // there.
    if (initialPath.endsWith(QLatin1Char('/')) || QFileInfo(initialPath).isDir())
        dialog.setDirectory(initialPath);
    else if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(),
            int(qMax<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

void QtPrompts::message(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, kBoxTitle, text, QMessageBox::Ok, ownerOr(parent));
    runBox(box);
}

bool QtPrompts::confirm(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, kBoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                    ownerOr(parent));
    box.setDefaultButton(QMessageBox::No);
    return runBox(box) == QMessageBox::Yes;
}

void QtPrompts::error(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, kBoxTitle, text, QMessageBox::Ok, ownerOr(parent));
    runBox(box);
}

void QtPrompts::beep() {
    QApplication::beep();
}

Prompts::FileChoice QtPrompts::openFile(const QString& caption, const QStringList& filters,
                                        const QString& initialPath, int initialFilter,
                                        QWidget* parent) {
    return runFileDialog(QFileDialog::AcceptOpen, caption, filters, initialPath, initialFilter,
                         parent);
}

Prompts::FileChoice QtPrompts::saveFile(const QString& caption, const QStringList& filters,
                                        const QString& initialPath, int initialFilter,
                                        QWidget* parent) {
    return runFileDialog(QFileDialog::AcceptSave, caption, filters, initialPath, initialFilter,
                         parent);
}

bool QtPrompts::printerSetup(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, ownerOr(parent));
    dialog.setWindowTitle(QStringLiteral("打印设置"));
    // Only the printer and its properties: what is printed is the command's choice.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}
