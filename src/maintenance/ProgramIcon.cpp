/*
 * Registers the maintenance resources only on the first call, through a function-local static, and
 * builds the program icon from seven sizes of PNG resource.
 */
#include "maintenance/ProgramIcon.h"

static void initMaintenanceResources() {
    Q_INIT_RESOURCE(maintenance);
}

namespace maintenance {

void initResources() {
    static const bool done = [] {
        initMaintenanceResources();
        return true;
    }();
    Q_UNUSED(done);
}

QIcon programIcon() {
    initResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/qinghe-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace maintenance
