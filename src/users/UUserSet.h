#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace store {
class Database;
}

// User accounts: list, add, edit, delete. The account named exactly "admin" can be
// neither edited nor deleted here. Passwords are stored as salted hashes only.
class TForm_UserSet : public QDialog {
    Q_OBJECT
public:
    explicit TForm_UserSet(store::Database& db, QWidget* parent = nullptr);

    enum class Mode { Idle, Adding, Editing };
    Mode mode() const { return m_mode; }

    QToolButton* SpeedButton1; // 新增
    QToolButton* SpeedButton2; // 编辑
    QToolButton* SpeedButton3; // 删除
    QListWidget* UserList;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 取消
    // Who is connected now: every running copy of the program (user, computer,
    // since when), read when the window is shown and by "刷新".
    QTreeWidget* ConnectedList;
    QPushButton* BtnRefreshConnected;

    // This copy's entry among the running copies, marked as "本机" in the list.
    void setOwnCopy(qint64 id) { m_ownCopy = id; }
    void FillConnectedList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FillUserList();
    void UserListClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void toIdle();

    store::Database& m_db;
    Mode m_mode = Mode::Idle;
    int m_clickedRow = -1; // position of the list entry clicked last
    qint64 m_ownCopy = 0;
};
