#pragma once

#include <functional>

class QDialog;

// Every window opened from another window is shown through here, so that tests
// can drive nested dialogs: with a hook installed the hook runs instead of the
// dialog's own modal loop and its answer is returned.
namespace modal {

using Hook = std::function<int(QDialog& dialog)>;

// Shows dialog modally and returns its result (QDialog::Accepted / Rejected or
// the value given to done()).
int run(QDialog& dialog);

// Replaces the modal loop; an empty hook restores it. Returns the previous hook.
Hook setHook(Hook hook);

} // namespace modal
