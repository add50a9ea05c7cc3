#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace store {
class Database;
class RecordListModel;
struct Table;
} // namespace store

// Every record of one history kind, of all employees, with Chinese column
// titles. The title chosen by the opening command ("家庭成员", "请假记录",
// "奖惩记录", "培训记录", "调动记录" or "工作单位") selects the kind.
class TForm_ViewRecord : public QDialog {
    Q_OBJECT
public:
    TForm_ViewRecord(store::Database& db, const QString& title, QWidget* parent = nullptr);

    QTableView* DBGridViewRecord;
    QPushButton* SpeedButton1; // 调整列宽
    QPushButton* SBOutput;
    QPushButton* SBAllDelete;
    QPushButton* SBDelete;
    QPushButton* SBClose;
    // The kind's list; null for a title that names no kind.
    store::RecordListModel* ADOQViewRecord = nullptr;

    // The table "全部删除" empties, set by the load step; null before it and for
    // a title that names no kind.
    const store::Table* deleteTable() const { return m_deleteTable; }

    void FormShow();
    void SpeedButton1Click();
    void SBOutputClick();
    void SBAllDeleteClick();
    void SBDeleteClick();
    void SBCloseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A closed list (after "全部删除" or a failed load) counts as empty.
    bool hasRows() const;
    void deleteSelected(bool askedByGrid);

    store::Database& m_db;
    const store::Table* m_kindTable = nullptr;
    QString m_failedMessage;
    const store::Table* m_deleteTable = nullptr;
};
