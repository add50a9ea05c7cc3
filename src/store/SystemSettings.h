#pragma once

#include <QString>

namespace store {

class Database;

// The one row of systemSet.
struct SystemSettings {
    QString systemName;
    QString corpName;
    int employeeNumberWidth = 6; // Employee_number
    qint64 endEmployeeId = 0;    // EndEmployee_id
    bool showOutEmployee = false;
    // Stored in show_login and autoset respectively: the column names say
    // otherwise, but the file keeps them as they are.
    bool newEmployeeInCurrentDept = false;
    bool showLoginAtStart = false;
    // Days ahead the reminders after login look (today and the next reminderDays
    // days); 0 switches them off.
    int reminderDays = 7;

    // Reads the first row. Throws DbError when the table cannot be read or is empty.
    static SystemSettings load(const Database& db);
    // Writes every field into the first row and logs the fields that changed.
    void save(Database& db) const;
    // The same without log rows, for bulk work that logs its own summary.
    void saveWithoutLog(const Database& db) const;
};

} // namespace store
