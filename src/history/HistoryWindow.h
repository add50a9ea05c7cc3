#pragma once

#include "common/CurrentEmployee.h"
#include "history/HistoryKind.h"
#include "store/HistoryStore.h"

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QSet>
#include <QString>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TForm_SelectEmployee;

namespace store {
class Database;
class RecordListModel;
} // namespace store

// The history window: the records of one kind for one employee. On the left the
// employee number (Edit1) with its "选择" button, the inputs of one record and the
// save button; on the right the grid of the employee's records and the commands
// under it. This base owns the shared controls and runs every step (load, pick,
// edit, delete, save, reset, show all, export) from the kind's description
// (history::Kind); each kind's window adds its inputs, as fields, and the few
// steps only it has.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    ~HistoryWindow() override;

    QGroupBox* GroupBox1;
    QLineEdit* Edit1; // the window employee number
    // The shared controls; each kind's window also names them as it calls them.
    QPushButton* selectButton;
    QPushButton* saveButton;
    QPushButton* resetButton = nullptr; // none for kinds without a reset
    QPushButton* editButton;
    QPushButton* deleteButton;
    QPushButton* showAllButton;
    QPushButton* outputButton;
    QTableView* grid;
    store::RecordListModel* list;

    const history::Kind& kind() const { return m_kind; }
    bool isUpdateMode() const { return m_update; }

    // The steps, as the buttons run them.
    void FormShow(); // the load step
    void SelectEmployeeClick();
    void EditRecordClick();
    void DeleteRecordClick();
    void SaveClick();
    void ResetClick();
    void ShowAllClick();
    void OutputClick();

protected:
    // One input of a record: the column it shows and writes (named without the
    // table's prefix: "Name" for Family_Name), and how.
    struct Field {
        enum Clear {
            OnLoad = 1,    // the load step empties it
            OnReset = 2,   // the reset empties it
            AfterSave = 4, // a save empties it before its load step
        };
        Field(const QString& column, QWidget* input, int clear = 0)
            : column(column), input(input), clear(clear) {}
        // Written as it is, not trimmed.
        Field& untrimmed() {
            trim = false;
            return *this;
        }
        // Written only when storable() within maxBytes; otherwise refused is shown
        // (nothing when empty) and the column is left alone.
        Field& onlyWhen(int maxBytes, const QString& refusedMessage = {}) {
            storeMax = maxBytes;
            refused = refusedMessage;
            return *this;
        }
        // A date picker the load step sets to today plus days.
        Field& daysAhead(int days) {
            daysAfterToday = days;
            return *this;
        }

        QString column;
        QWidget* input; // QLineEdit, QComboBox, QPlainTextEdit or QDateEdit
        int clear;
        bool trim = true; // written trimmed of characters with codes 32 or less
        int storeMax = 0;
        QString refused;
        int daysAfterToday = 0;
    };

    // list: the grid's list; null for a plain read-only one of kind.grid's columns.
    HistoryWindow(store::Database& db, const history::Kind& kind, const CurrentEmployee& employee,
                  QWidget* parent, store::RecordListModel* list = nullptr);

    // Building the panel: rows of a label and its controls, top to bottom, then
    // anything else, then finishPanel() puts the save (and reset) buttons under them.
    void addRow(const QString& label, const QList<QWidget*>& controls);
    // Inputs for the panel, with the object names the kind's window gives them.
    QLineEdit* lineEdit(const char* name, const QString& text = {});
    QComboBox* dropDown(const char* name); // typed text, the list as a suggestion
    QDateEdit* datePicker(const char* name);
    void addToPanel(QWidget* widget);
    void finishPanel();
    // The fields in the order "编辑记录" copies them; the save writes them in the
    // same order. The first is Edit1.
    void setFields(const QList<Field>& fields);

    // Kind steps: inputs the load step fills before listing, and after listing.
    virtual void loadInputs() {}
    virtual void afterListOpened() {}
    // After a pick, before the load step.
    virtual void picked(TForm_SelectEmployee& picker) { Q_UNUSED(picker); }
    // Ends edits made in the grid before a command; false stops the command.
    virtual bool leaveGridEdits() { return true; }
    // Ctrl+Delete in the grid: deletes the selected row after the grid's own question.
    virtual void GridCtrlDelete();

    void say(const history::Message& message);
    void setUpdateMode(bool update);
    // Reads the list again with the same query, keeping the position near row.
    void dropRow(int row);
    static void setItemsKeepText(QComboBox* box, const QStringList& items);

    store::Database& m_db;

    void showEvent(QShowEvent* event) override;

private:
    // Another copy changed the database: the grid reads its rows again, keeping the
    // current record and the order (not while a cell is being edited).
    void refreshChanged();
    QString textOf(const QWidget* input) const;
    void setTextOf(QWidget* input, const QString& text);
    // Empties an input; a drop-down list loses its entries too when entriesToo.
    void clearInput(QWidget* input, bool entriesToo = true);
    QString fieldText(const Field& field) const;
    // The values to write, showing the message of each value refused.
    QList<store::ColumnValue> collect();
    void insertRecord();
    // False when a failed update leaves everything as it is.
    bool updateRecord();
    void afterSave();
    void copyFailed(const QString& why);

    const history::Kind& m_kind;
    QList<Field> m_fields;
    QGridLayout* m_rows;
    int m_rowCount = 0;
    bool m_update = false;
    qint64 m_loadedKey = -1;     // the record "编辑记录" loaded
    qint64 m_loadedVersion = -1; // its change counter then: the update is checked against it
    QSet<qint64> m_deletedHere;  // records this window deleted itself
};
