#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of up and down arrows bound to a number box: each arrow moves the number in the
// box by one within [minimum, maximum]. The box stays the place where the number lives.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent = nullptr);

    // The number in the box, clamped to the range; the minimum when the box holds none.
    int position() const;
    void setPosition(int value);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

private:
    void step(int delta);

    QLineEdit* m_associate;
    int m_min;
    int m_max;
    QToolButton* m_up;
    QToolButton* m_down;
};
