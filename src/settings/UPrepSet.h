#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace store {
class Database;
}

// The pick lists of preset categories 0 to 7 (employee type … contract type), one group
// each: add an entry (button or Enter), delete the selected one with every equal entry
// of its category.
class TForm_PrepSet : public QDialog {
    Q_OBJECT
public:
    explicit TForm_PrepSet(store::Database& db, QWidget* parent = nullptr);

    static constexpr int GroupCount = 8;

    // Group i (0-based) shows preset category i.
    QGroupBox* GroupBox[GroupCount];
    QListWidget* ListBox[GroupCount];
    QLineEdit* Edit[GroupCount];
    QPushButton* Add[GroupCount];    // add1 … add8
    QPushButton* Delete[GroupCount]; // BitBtn2, BitBtn4 … BitBtn16

    // The same controls under their own names; group n is index n - 1.
    QGroupBox*& GroupBox1 = GroupBox[0];
    QListWidget*& ListBox1 = ListBox[0];
    QLineEdit*& Edit1 = Edit[0];
    QPushButton*& add1 = Add[0];
    QPushButton*& BitBtn2 = Delete[0];
    QGroupBox*& GroupBox2 = GroupBox[1];
    QListWidget*& ListBox2 = ListBox[1];
    QLineEdit*& Edit2 = Edit[1];
    QPushButton*& add2 = Add[1];
    QPushButton*& BitBtn4 = Delete[1];
    QGroupBox*& GroupBox3 = GroupBox[2];
    QListWidget*& ListBox3 = ListBox[2];
    QLineEdit*& Edit3 = Edit[2];
    QPushButton*& add3 = Add[2];
    QPushButton*& BitBtn6 = Delete[2];
    QGroupBox*& GroupBox4 = GroupBox[3];
    QListWidget*& ListBox4 = ListBox[3];
    QLineEdit*& Edit4 = Edit[3];
    QPushButton*& add4 = Add[3];
    QPushButton*& BitBtn8 = Delete[3];
    QGroupBox*& GroupBox5 = GroupBox[4];
    QListWidget*& ListBox5 = ListBox[4];
    QLineEdit*& Edit5 = Edit[4];
    QPushButton*& add5 = Add[4];
    QPushButton*& BitBtn10 = Delete[4];
    QGroupBox*& GroupBox6 = GroupBox[5];
    QListWidget*& ListBox6 = ListBox[5];
    QLineEdit*& Edit6 = Edit[5];
    QPushButton*& add6 = Add[5];
    QPushButton*& BitBtn12 = Delete[5];
    QGroupBox*& GroupBox7 = GroupBox[6];
    QListWidget*& ListBox7 = ListBox[6];
    QLineEdit*& Edit7 = Edit[6];
    QPushButton*& add7 = Add[6];
    QPushButton*& BitBtn14 = Delete[6];
    QGroupBox*& GroupBox8 = GroupBox[7];
    QListWidget*& ListBox8 = ListBox[7];
    QLineEdit*& Edit8 = Edit[7];
    QPushButton*& add8 = Add[7];
    QPushButton*& BitBtn16 = Delete[7];

    void LoadPresetList(int category);
    void InsertPreset(int category, const QString& name);
    void DeletePreset(int category, const QString& name);

private:
    void FormShow();
    void AddClick(int category);
    void DeleteClick(int category);

    store::Database& m_db;
};
