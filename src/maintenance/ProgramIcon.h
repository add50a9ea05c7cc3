#pragma once

#include <QIcon>

namespace maintenance {

// Makes the pictures and skins carried in the program available (the resources live
// in a static library, so someone has to ask for them). Harmless to call again.
void initResources();

// The program's icon, in every size it is drawn at.
QIcon programIcon();

} // namespace maintenance
