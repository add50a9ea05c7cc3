#pragma once

#include <QString>

// Where the program keeps its database and everything else it writes.
//
// Run from the build folder, that is the folder of the executable (data/adjt.mdb
// below it, as ever). Installed, the executable sits in <prefix>/bin, which the
// user cannot write, with its read-only files in <prefix>/share/qinghe; the
// program then keeps its data in the user's data folder instead
// ($XDG_DATA_HOME/qinghe, by default ~/.local/share/qinghe).
namespace ProgramFolder {

QString path();                 // without a trailing separator
void setPath(const QString& p); // tests point it at a temporary folder

QString databasePath(); // <program folder>/data/adjt.mdb
QString backupPath();   // <program folder>/data/adjt.bak

// True for an installed program (not under a folder set by setPath).
bool installed();
// The installed program's read-only files (<prefix>/share/qinghe); empty when
// not installed.
QString sharedPath();

} // namespace ProgramFolder
