// Which file each of the tree's top-level items was loaded from, so that a dialog saving what
// a layer holds can start beside the layer's file.
#pragma once

#include <QString>
#include <span>
#include <unordered_map>

#include "host/types.h"
#include "viewer/tree/object_tree.h"

namespace vx::qt {

class LayerSources {
 public:
  // The top-level items `added` came from `path` (kept only when it is a file).
  void Add(std::span<const ItemId> added, const QString& path);
  // The file the top-level item holding `item` came from; empty when not known.
  QString FileOf(const viewer::ObjectTree& tree, ItemId item) const;

 private:
  std::unordered_map<ItemId, QString> files_;  // by top-level item
};

}  // namespace vx::qt
