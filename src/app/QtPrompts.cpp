#include "app/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Message boxes carry the product name in their title bar.
const QString kBoxTitle = QStringLiteral("青禾人事档案管理");

QWidget* ownerOr(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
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
    if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(),
            int(qMax<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

void QtPrompts::message(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, kBoxTitle, text, QMessageBox::Ok, ownerOr(parent));
    box.exec();
}

bool QtPrompts::confirm(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, kBoxTitle, text, QMessageBox::Yes | QMessageBox::No,
                    ownerOr(parent));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtPrompts::error(const QString& text, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, kBoxTitle, text, QMessageBox::Ok, ownerOr(parent));
    box.exec();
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
