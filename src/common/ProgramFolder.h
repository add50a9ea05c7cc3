#pragma once

#include <QString>

// The folder of the executable; the database and its backup live in data/ below it.
namespace ProgramFolder {

QString path();                 // without a trailing separator
void setPath(const QString& p); // tests point it at a temporary folder

QString databasePath(); // <program folder>/data/adjt.mdb
QString backupPath();   // <program folder>/data/adjt.bak

} // namespace ProgramFolder
