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

    void LoadPresetList(int category);
    void InsertPreset(int category, const QString& name);
    void DeletePreset(int category, const QString& name);

private:
    void FormShow();
    void AddClick(int category);
    void DeleteClick(int category);

    store::Database& m_db;
};
