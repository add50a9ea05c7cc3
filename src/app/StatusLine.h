#pragma once

#include <QLabel>
#include <QVector>
#include <QWidget>

// The main window's status line: six panels of fixed widths, the last one
// reaching to the right edge.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;

private:
    QVector<QLabel*> m_panels;
};
