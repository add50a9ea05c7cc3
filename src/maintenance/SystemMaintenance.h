#pragma once

class QWidget;

namespace store {
class Database;
}

// The window side of renumbering and initialisation: the messages of a failure, and
// the main window kept painted while the work runs. The question before each, the
// stopwatch and the refresh afterwards are the main window's.
namespace maintenance {

// Renumbers every employee with his records following him, with the progress dialog.
// A failure or a width too small for the number of employees beeps and shows its
// messages; stopped in the dialog, it shows nothing; nothing has changed then. True
// when the renumbering ran through (also when no number changed).
bool repairNumbers(store::Database& db, QWidget* window);

// Empties the database but for the users and resets the settings row; shows
// "初始化成功！" or, with nothing changed, "初始化失败！".
void initialise(store::Database& db, QWidget* window);

} // namespace maintenance
