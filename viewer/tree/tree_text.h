// The object tree as text, for the programs' output and the host's driving interface.
#pragma once

#include <string>

#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// One line per item in pre-order: depth (0 for top-level items) TAB item ID TAB kind (group,
// feature, label, polygon, item) TAB name (the object ID for features and labels) TAB 1 or 0
// for visible; a polygon adds TAB and its vertices as "x,y" pairs separated by blanks. Names
// are escaped as the line output escapes them.
std::string TreeText(const ObjectTree& tree);

}  // namespace vx::viewer
