// What the viewer's own commands read from and do to the object tree: the layer an item belongs
// to, a layer's fields, showing or hiding a whole subtree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.h"
#include "viewer/tree/object_tree.h"

namespace vx::qt {

// The layer `item` belongs to: its top-level ancestor (itself at the top level); 0 for 0.
ItemId LayerOfItem(const viewer::ObjectTree& tree, ItemId item);
// The first feature or annotation object in the subtree of `item` (pre-order); 0 when none.
ItemId FirstObject(const viewer::ObjectTree& tree, ItemId item);
// The element names of the fields of the features below `layer`: from its "LayerBaseInfo"
// (or its first subgroup's, on an annotated layer), else from the first feature's attribute
// text.
std::vector<std::string> FieldNames(const viewer::ObjectTree& tree, ItemId layer);
// Shows or hides `item` and everything below it; returns the items whose visibility changed.
std::int64_t SetSubtreeVisible(viewer::ObjectTree& tree, ItemId item, bool visible);
// Items in the subtree of `item`, itself included.
std::int64_t SubtreeSize(const viewer::ObjectTree& tree, ItemId item);

}  // namespace vx::qt
