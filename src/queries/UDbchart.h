#pragma once

#include "store/ChartCounts.h"

#include <QDialog>
#include <QList>

class QBarCategoryAxis;
class QBarSeries;
class ChartColumnLegend;
class QChartView;
class QLabel;
class QListWidget;
class QPieSeries;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QValueAxis;

namespace store {
class Database;
}

// How the employees are distributed over the values of one field, or over the
// years and months of joining and the years of birth, as a pie and as bars.
class TForm_DBChart : public QDialog {
    Q_OBJECT
public:
    // kind: the list entry the opening command selects (0 … 13).
    TForm_DBChart(store::Database& db, int kind, QWidget* parent = nullptr);

    QLabel* Label1;
    QPushButton* modifetitle;
    QPushButton* SavePicture;
    QLabel* Label2;
    QListWidget* CountListBox;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QChartView* DBChart1;
    QChartView* DBChart2;
    QScrollArea* BarScroll; // holds DBChart2, which grows past it for many bars
    QPieSeries* Series1;
    QBarSeries* Series2;

    // The legend lines beside each chart.
    ChartColumnLegend* legendOf(QChartView* chart) const {
        return chart == DBChart1 ? m_legend1 : m_legend2;
    }
    // The groups the charts show, in the order the count returned them.
    const QList<store::ChartGroup>& groups() const { return m_groups; }
    // The title as typed or given by the kind (the charts draw it as plain text).
    QString title() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void CountListBoxClick();
    void modifetitleClick();
    void SavePictureClick();
    void selectKind(int kind);
    void setTitles(const QString& title);
    void redraw();
    void fitBarChart();

    ChartColumnLegend* m_legend1;
    ChartColumnLegend* m_legend2;
    QBarCategoryAxis* m_categories;
    QValueAxis* m_values;
    store::Database& m_db;
    int m_openingKind;
    QString m_legendKey;
    QString m_title;
    QList<store::ChartGroup> m_groups;
    bool m_shown = false;
};
