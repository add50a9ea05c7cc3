#pragma once

#include <QDialog>

class QLineEdit;
class QTableView;
class QToolButton;

namespace store {
class Database;
}
namespace queries {
class WorkAgeList;
}

// Employees with their length of service, all of them or those who started
// longer ago than a number of years, months and days; exportable.
class TForm_WorkAge : public QDialog {
    Q_OBJECT
public:
    explicit TForm_WorkAge(store::Database& db, QWidget* parent = nullptr);
    ~TForm_WorkAge() override;

    queries::WorkAgeList* ADOQWorkAge;
    QTableView* DBGridWorkAge;
    QLineEdit* Edit1;          // years
    QLineEdit* Edit2;          // months
    QLineEdit* Edit3;          // days
    QToolButton* SpeedButton1; // 确定
    QToolButton* SpeedButton3; // 显示全部记录
    QToolButton* SpeedButton2; // 导出记录

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void openAll();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    bool m_shown = false;
};
