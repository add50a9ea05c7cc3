#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks which kind of file to produce. Its answer, the output choice, is 0
// (nothing), 1 (HTML), 2 (PDF) or 3 (RTF); closing by the title bar's close box
// answers 1, as the dialog sets that when it is shown.
class TForm_OutputFile : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OutputFile(QWidget* parent = nullptr);

    // The output choice, read after the dialog has closed.
    int outputChoice() const;

    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr; // ids 0..2 in item order
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLineEdit* Edit1 = nullptr; // hidden; carries the output choice

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
