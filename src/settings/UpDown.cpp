/*
 * Two auto-repeating arrow buttons stacked to fill the widget. Each click reads the number from
 * the bound line edit, adds or subtracts one, clamps the result and writes it back, so the widget
 * itself keeps no value.
 */
#include "settings/UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDown::UpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_min(minimum), m_max(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setAutoRepeat(true);
        // The arrows take no focus, so clicking them leaves the caret in the number box.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

int UpDown::position() const {
    bool ok = false;
    // Text that is not a number counts as the minimum: with range 3 to 12 and an empty box,
    // position() is 3 and the up arrow writes 4.
    const int value = m_associate->text().trimmed().toInt(&ok);
    if (!ok)
        return m_min;
    return qBound(m_min, value, m_max);
}

void UpDown::setPosition(int value) {
    // Out-of-range values are clamped before writing: setPosition(15) with range 3 to 12 writes
    // "12".
    m_associate->setText(QString::number(qBound(m_min, value, m_max)));
}

void UpDown::step(int delta) {
    setPosition(position() + delta);
}
