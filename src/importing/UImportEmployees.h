#pragma once

#include "importing/ImportPlan.h"
#include "importing/ImportPreviewModel.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace store {
class Database;
}

// "导入职工": choose a file and a sheet, see how each column is matched to a field
// and change it, see every row with the status it will get, choose what to do
// with existing numbers and unknown departments, then store the accepted rows
// in one go. The refused rows with their reasons can be saved as a workbook.
class TForm_ImportEmployees : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ImportEmployees(store::Database& db, QWidget* parent = nullptr);

    QLineEdit* EditFile = nullptr;
    QPushButton* ButtonFile = nullptr;
    QComboBox* ComboSheet = nullptr;
    QTableWidget* GridMapping = nullptr; // one row per column of the sheet
    QTableView* GridPreview = nullptr;
    QLabel* LabelSummary = nullptr;
    QRadioButton* RadioSkipExisting = nullptr;
    QRadioButton* RadioUpdateExisting = nullptr;
    QRadioButton* RadioRefuseDept = nullptr;
    QRadioButton* RadioCreateDept = nullptr;
    QPushButton* ButtonSaveRefused = nullptr;
    QPushButton* ButtonImport = nullptr;
    QPushButton* ButtonClose = nullptr;

    // Reads the file and shows its first sheet; a file that cannot be read is
    // named in a message. False then.
    bool loadFile(const QString& path);
    void ButtonFileClick();
    void ButtonImportClick();
    void ButtonSaveRefusedClick();

    // The mapping combo of a sheet column (its items: "（不导入）", then the fields).
    QComboBox* mappingBox(int column) const;
    // Whether anything was stored while the window was open.
    bool stored() const { return m_stored; }

private:
    void showSheet(int index);
    void refreshPreview();
    const importing::Sheet* sheet() const;

    store::Database& m_db;
    importing::Workbook m_book;
    int m_sheetIndex = -1;
    importing::ColumnMapping m_mapping;
    importing::ImportPlan m_plan;
    ImportPreviewModel m_preview;
    bool m_filling = false;
    bool m_stored = false;
};
