#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The value editor: lets the operator change one text value of at most 50 GBK bytes.
//
// There is no cancel result. Whichever way the window closes ("确定", Enter, its close
// box, Escape), the caller reads Edit1: either a text that passed the check (trimmed, not
// empty, at most 50 bytes; handed over untrimmed, as typed) or, when the text fails the
// check at closing, the value the window was shown with. So closing with a valid changed
// text hands over the change.
class TForm_Edit : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Edit(QWidget* parent = nullptr);

    // Shows the editor modally with value in Edit1 and returns what Edit1 holds afterwards.
    static QString editValue(const QString& value, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;

    // The text Edit1 held when the window was shown.
    QString initialValue() const { return m_initial; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();

    QString m_initial;
};
