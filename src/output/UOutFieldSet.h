#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Database;
}

// The logged-in user ticks which of the 35 employee fields he wants exported;
// "保存设置" stores the choice in his user row. The caller hands in the flag
// string, the field list and the user name through the hidden edit boxes and
// reads the first two back afterwards.
class TForm_OutFieldSet : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OutFieldSet(store::Database& db, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* FieldNameList = nullptr; // captions, coloured by tick
    QListWidget* FieldList = nullptr;     // hidden; field names, same ticks
    QPushButton* AllYes = nullptr;
    QPushButton* AllNo = nullptr;
    QPushButton* SelectOk = nullptr;
    QLineEdit* SelectNumber = nullptr; // flag string
    QLineEdit* SelectSQL = nullptr;    // field list
    QLineEdit* EdUserName = nullptr;

    void FormShow();
    void FieldNameListClickCheck(int index);
    void AllYesClick();
    void AllNoClick();
    void SelectOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAll(bool ticked);
    store::Database& m_db;
};

namespace output {

// The settings menu's hidden command "导出字段设置": opens the window for
// currentUser with the main window's remembered copies, and takes the window's
// values back into them when the flag string changed.
void runOutFieldSet(store::Database& db, const QString& currentUser, QString& outFieldList,
                    QString& outFieldSql, QWidget* parent);

} // namespace output
