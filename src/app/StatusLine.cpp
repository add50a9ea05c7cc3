/*
 * Builds six label panels in one horizontal row and keeps them in m_panels in creation order, so a
 * panel is addressed by that index (0 to 5). Panels 1 and 3 are 10-pixel gaps between the text
 * panels.
 */
#include "app/StatusLine.h"
#include "common/WindowParts.h"

#include <QHBoxLayout>

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    setFixedHeight(20);
    windowparts::fillBackground(this, windowparts::Face);
    // A skin may give the status line its own background.
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // The first five widths are fixed; the sixth, 50, is only a minimum, and its stretch factor of
    // 1 lets it take the remaining width.
    const int widths[] = {150, 10, 150, 10, 300, 50};
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i < 5)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        layout->addWidget(panel, i == 5 ? 1 : 0);
        m_panels.append(panel);
    }
}

void StatusLine::setPanelText(int panel, const QString& text) {
    // panel must lie in 0..5; m_panels.at() does not check the index in release builds.
    m_panels.at(panel)->setText(text);
}

QString StatusLine::panelText(int panel) const {
    return m_panels.at(panel)->text();
}
