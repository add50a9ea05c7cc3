#pragma once

#include <QString>

class QWidget;
class SkinEngine;

namespace maintenance {

// The items of the "外观选择" menu by their names: N45 switches the skins off,
// WinXP1, Mac1 and Lunix1 load the built-in skins 0 to 2, N23 lets the operator pick
// a skin file in the skins folder below programFolder. Any other name does nothing.
void runSkinItem(SkinEngine& engine, const QString& item, const QString& programFolder,
                 QWidget* parent);

} // namespace maintenance
