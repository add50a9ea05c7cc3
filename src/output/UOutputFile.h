#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

// Asks which kind of file to produce and answers with the choice: Nothing, or
// the file type. Closing by the title bar's close box answers Html, as the
// dialog sets that when it is shown.
class TForm_OutputFile : public QDialog {
    Q_OBJECT
public:
    enum class OutputChoice { Nothing, Html, Pdf, Rtf };

    explicit TForm_OutputFile(QWidget* parent = nullptr);

    // The answer, read after the dialog has closed.
    OutputChoice outputChoice() const { return m_choice; }

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* RadioGroup1Items = nullptr; // HTML, PDF, RTF as ids 0..2
    QPushButton* BitBtn1 = nullptr;           // 确定
    QPushButton* BitBtn2 = nullptr;           // 取消
    OutputChoice m_choice = OutputChoice::Nothing;
};
