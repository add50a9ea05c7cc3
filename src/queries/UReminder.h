#pragma once

#include "queries/Reminders.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace store {
class Database;
}

// The reminders after login: birthdays and contracts falling due in the next
// days, on two pages with their counts. Not modal, so the main window stays
// usable; a double-click on a row shows that employee's details.
class TForm_Reminder : public QDialog {
    Q_OBJECT
public:
    TForm_Reminder(store::Database& db, const queries::Reminders& reminders, int days,
                   QWidget* parent = nullptr);

    QLabel* Label1;
    QTabWidget* PageControl1;
    QTableView* DBGrid_Birthday;
    QTableView* DBGrid_Bargain;
    QPushButton* BtnClose;

    // Shows the reminders for user if the settings ask for them, the user has not
    // seen them today and something falls due; returns the window shown (deleted
    // when closed), or nullptr. Database failures reach the error report.
    static TForm_Reminder* showFor(store::Database& db, const QString& user, QWidget* parent);
    // Runs showFor once the main window has been painted for the first time, so
    // that looking for reminders never holds up the main window.
    static void showAfterFirstPaint(store::Database& db, const QString& user, QWidget* mainWindow);

private:
    void openEmployee(const QString& employeeId);

    store::Database& m_db;
};
