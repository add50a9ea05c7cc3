#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace store {
class Database;
class RecordListModel;
} // namespace store

// "操作日志": the change log, newest first, filtered by date range, user, employee
// number and action; exported through the shared grid export; "校验日志" walks the
// hash chain, and the administrator may remove the rows before the first date.
class TForm_ChangeLog : public QDialog {
    Q_OBJECT
public:
    // employee: an employee number to filter by from the start (the main list's
    // "修改记录"); empty lists every row.
    TForm_ChangeLog(store::Database& db, const QString& employee = {}, QWidget* parent = nullptr);

    QCheckBox* CBDate;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QComboBox* CBUser;
    QLineEdit* EditEmployee;
    QComboBox* CBAction;
    QPushButton* BtnQuery;
    QTableView* DBGridLog;
    QLabel* LabelCount;
    QPushButton* BtnVerify;
    QPushButton* BtnPurge;
    QPushButton* BtnExport;
    QPushButton* BtnClose;
    store::RecordListModel* ADOQLog;

    // Lists the rows the filters select.
    void BtnQueryClick();
    void BtnVerifyClick();
    void BtnPurgeClick();
    void BtnExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Database& m_db;
    bool m_shown = false;
};
