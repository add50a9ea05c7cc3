#pragma once

#include "output/FieldChoice.h"

#include <QDialog>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace store {
class Database;
}

// The logged-in user ticks which of the 35 employee fields he wants exported;
// "保存设置" stores the choice in his user row and closes the window. The window
// opens showing the choice it is given; savedChoice() answers what was saved.
class TForm_OutFieldSet : public QDialog {
    Q_OBJECT
public:
    TForm_OutFieldSet(store::Database& db, const QString& userName,
                      const output::FieldChoiceTexts& shown = {}, QWidget* parent = nullptr);

    // The choice "保存设置" took (and stored when the user row is there); none
    // when the window was closed without it.
    const std::optional<output::FieldChoiceTexts>& savedChoice() const { return m_saved; }

    void FormShow();
    void FieldNameListClickCheck(int index);
    void AllYesClick();
    void AllNoClick();
    void SelectOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAll(bool ticked);

    QLabel* Label1 = nullptr;
    QListWidget* FieldNameList = nullptr; // captions, coloured by tick
    QListWidget* FieldList = nullptr;     // hidden; field names, same ticks
    QPushButton* AllYes = nullptr;
    QPushButton* AllNo = nullptr;
    QPushButton* SelectOk = nullptr;

    store::Database& m_db;
    const QString m_userName;
    const output::FieldChoiceTexts m_shown;
    std::optional<output::FieldChoiceTexts> m_saved;
};

namespace output {

// The settings menu's hidden command "导出字段设置": opens the window for
// currentUser with the main window's remembered copies, and takes the saved
// choice back into them when its flag string differs.
void runOutFieldSet(store::Database& db, const QString& currentUser, QString& outFieldList,
                    QString& outFieldSql, QWidget* parent);

} // namespace output
