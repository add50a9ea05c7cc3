#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace store {
class Database;
class RecordListModel;
} // namespace store

// Reminders: employees whose birthday falls between two days of the year, and
// employees whose contract runs over a span of dates. The visible page's list
// follows the two dates; it can be exported.
class TForm_AtTerm : public QDialog {
    Q_OBJECT
public:
    enum class Page { Birthday = 0, Bargain = 1 };
    TForm_AtTerm(store::Database& db, Page page, QWidget* parent = nullptr);
    ~TForm_AtTerm() override;

    Page page() const;

    // One list for both pages; each page's grid shows its own columns of it.
    store::RecordListModel* ADOQAtTerm;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QTableView* DBGrid_Birthday;
    QTableView* DBGrid_bargain;
    QDateEdit* StartDateTime;
    QLineEdit* Edit1;
    QDateEdit* StopDateTime;
    QLineEdit* Edit2;
    QToolButton* SpeedButton1;  // 确 定
    QToolButton* SBOutputExcel; // 导出记录

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runQuery();
    void writeDateText(QDateEdit* picker, QLineEdit* box);
    void SBOutputExcelClick();

    bool m_shown = false;
};
