#pragma once

#include <QIcon>

// The window's image list: small pictures addressed by index, as the tree nodes,
// menu items and tool buttons use them. Pictures come from the Tango icon theme.
namespace IconList {

constexpr int Count = 60;
QIcon icon(int index);

} // namespace IconList
