#pragma once

#include <QDialog>
#include <QVector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace store {
class Database;
}

// Every stored detail of one employee on one page of labelled lines, with the
// photo small and enlarged. Changes nothing in the database.
class TForm_ViewEmployee : public QDialog {
    Q_OBJECT
public:
    TForm_ViewEmployee(store::Database& db, const QString& employeeId, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QScrollArea* ScrollBox1;
    QLabel* Image2;
    QLabel* Image1;
    QGroupBox* GroupBox2;
    QPushButton* SB;
    QPushButton* SBCloseImage;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    // The lines Edit1 … Edit32, each also by its own name.
    QVector<QLineEdit*> Edits;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QLineEdit* Edit13;
    QLineEdit* Edit14;
    QLineEdit* Edit15;
    QLineEdit* Edit16;
    QLineEdit* Edit17;
    QLineEdit* Edit18;
    QLineEdit* Edit19;
    QLineEdit* Edit20;
    QLineEdit* Edit21;
    QLineEdit* Edit22;
    QLineEdit* Edit23;
    QLineEdit* Edit24;
    QLineEdit* Edit25;
    QLineEdit* Edit26;
    QLineEdit* Edit27;
    QLineEdit* Edit28;
    QLineEdit* Edit29;
    QLineEdit* Edit30;
    QLineEdit* Edit31;
    QLineEdit* Edit32;
    QPlainTextEdit* Memo1;

signals:
    // "职工卡": asks for the employee card of this employee on top of this window.
    void employeeCardRequested(const QString& employeeId);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormShow();
    void SBClick();
    void SBCloseImageClick();

    store::Database& m_db;
    QString m_employeeId;
    bool m_filled = false;
};
