#pragma once

#include <memory>

class QWidget;

namespace store {
class Database;
namespace presence {
class Registration;
class WholeHold;
} // namespace presence
} // namespace store

// The window side of renumbering and initialisation: the messages of a failure, and
// the main window kept painted while the work runs. The question before each, the
// stopwatch and the refresh afterwards are the main window's.
namespace maintenance {

// Takes the database for whole-database work of this copy (own: its entry). When
// other copies are connected (or another copy's whole-database work holds it), beeps,
// shows why ("还有 N 位用户在使用数据库：…，请他们退出后再试。") and returns nothing.
std::unique_ptr<store::presence::WholeHold>
holdWholeDatabase(store::Database& db, const store::presence::Registration* own, QWidget* window);

// Renumbers every employee with his records following him, with the progress dialog.
// A failure or a width too small for the number of employees beeps and shows its
// messages; stopped in the dialog, it shows nothing; nothing has changed then. True
// when the renumbering ran through (also when no number changed).
bool repairNumbers(store::Database& db, QWidget* window);

// Empties the database but for the users and resets the settings row; shows
// "初始化成功！" or, with nothing changed, "初始化失败！".
void initialise(store::Database& db, QWidget* window);

} // namespace maintenance
