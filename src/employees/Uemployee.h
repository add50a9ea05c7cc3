#pragma once

#include "employees/EmployeePhoto.h"
#include "store/EmployeeStore.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Database;
}

// The one window in which employees are created and changed. In add mode it
// stays open after each save, clears itself and proposes the next number; in
// edit mode it shows one employee and closes after the save.
class TForm_Employee : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    // Shows a combo's text from its first character: a value longer than the box
    // reads from its beginning, not cut at the left.
    static void showStart(QComboBox* combo);

    // Add mode presets the two department boxes with the departments last chosen
    // in the tree (employeeId is not used); edit mode loads the employee with
    // this number (the departments are not used).
    TForm_Employee(store::Database& db, Mode mode, const QString& curFirstDept,
                   const QString& curSecondDept, const QString& employeeId,
                   QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // True when edit mode could not read the employee: its message has been
    // shown and exec() returns Rejected without showing the window.
    bool loadFailed() const { return m_loadFailed; }
    int exec() override;

    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QComboBox* Csex;
    QComboBox* CEmployee_FirstDept;
    QComboBox* CEmployee_SecondDept;
    QComboBox* CEmployee_folk;
    QDateEdit* DateTime1;
    QLineEdit* Edit3;
    QComboBox* CEmployee_polity;
    QComboBox* CEmployee_marriage;
    QComboBox* CEmployee_educate;
    QFrame* Panel1;
    QLabel* Image1;
    QPushButton* Button3;
    QPushButton* Button4;
    QLineEdit* Edit15;
    QComboBox* CEmployee_type;
    QComboBox* CEmployee_post;
    QComboBox* CEmployee_payType;
    QComboBox* CEmployee_bargain;
    QDateEdit* DateTime2;
    QDateEdit* DateTime3;
    QComboBox* CEmployee_duty;
    QComboBox* CEmployee_banktype;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QDateEdit* DateTime4;
    QDateEdit* DateTime5;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QComboBox* CEmployee_city;
    QLineEdit* Edit10;
    QLineEdit* Edit14;
    QComboBox* CEmployee_school;
    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit11;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;

    void LoadPickLists();
    void LoadFirstDepts();
    void LoadSecondDepts(const QString& firstDept);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroup1();
    void buildGroup2();
    void buildGroup3();
    QLabel* label(QWidget* group, const QString& text, int controlX, int y);
    QLineEdit* edit(QWidget* group, const char* name, const QString& caption, int x, int y, int w);
    QComboBox* combo(QWidget* group, const char* name, const QString& caption, int x, int y, int w,
                     const QString& initial = QStringLiteral(" "));
    QDateEdit* datePicker(QWidget* group, const char* name, const QString& caption, int x, int y,
                          int w);

    void proposeNumber();
    bool LoadEmployeeIntoForm(const QString& employeeId);
    store::EmployeeRecord formRecord() const;
    void showPhoto(const QImage& image);

    void Button1Click();
    bool InsertEmployee();
    // False when the save was refused because another user changed the employee.
    bool UpdateEmployee();
    void Button3Click();
    void Button4Click();
    void Edit2Exit();
    void autoSavePresets(const QString& bank, const QString& city, const QString& school);
    // Nothing when the answer could not be read (its message has been shown).
    std::optional<bool> PresetExists(int category, const QString& name);
    void AddPreset(int category, const QString& name);

    store::Database& m_db;
    Mode m_mode;
    bool m_loadFailed = false;
    // The photo to store: for a chosen file its bytes; in edit mode the stored ones.
    EmployeePhoto::Photo m_photo;
    bool m_photoChosen = false;
    // Edit mode: the row the form was filled from and its change counter then, so
    // that the save stores nothing over another user's change.
    qint64 m_rowKey = -1;
    qint64 m_version = -1;
};
