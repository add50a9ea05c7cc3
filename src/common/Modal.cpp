/*
 * Sends every modal dialog through one process-wide hook, and falls back to the dialog's own
 * exec() when none is set.
 */
#include "common/Modal.h"

#include <QDialog>

namespace modal {

namespace {
Hook& hook() {
    static Hook h;
    return h;
}
} // namespace

int run(QDialog& dialog) {
    if (hook())
        return hook()(dialog);
    return dialog.exec();
}

Hook setHook(Hook h) {
    Hook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace modal
