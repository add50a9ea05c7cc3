#pragma once

#include "queries/ConditionLines.h"
#include "queries/MainList.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// The combination query: conditions on employee fields, each "等于" or
// "包含", joined by AND and run on the main list. Not modal, stays on top; each
// command opens a fresh window, which is destroyed when it is closed.
class TForm_CombinationQuery : public QDialog {
    Q_OBJECT
public:
    explicit TForm_CombinationQuery(queries::MainList mainList, QWidget* parent = nullptr);

    // The conditions, in list order, as the store takes them.
    const QList<queries::ConditionEntry>& conditions() const { return m_conditions; }

    QGroupBox* GroupBox1;
    QListWidget* ShowListBox;
    QToolButton* SpeedButton1; // 删除
    QLabel* Label2;
    QComboBox* ComboBox1;      // field caption
    QComboBox* ComboBox2;      // operator
    QLineEdit* Edit1;          // value
    QToolButton* SpeedButton3; // 增加
    QToolButton* SpeedButton2; // 确定
    // Hidden: the clauses, the field names, the field last picked, the WHERE text.
    QListWidget* SQLListBox;
    QListWidget* FieldListBox;
    QLineEdit* edit2;
    QLineEdit* Edit3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ComboBox1Select(int index);
    void ShowListBoxClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();

    queries::MainList m_main;
    QList<queries::ConditionEntry> m_conditions;
    bool m_shown = false;
};
