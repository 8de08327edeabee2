// What an object tree tells whoever keeps a record of its changes (the viewer's undo journal):
// each change of structure, visibility and client data, before the tree forgets what was there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/types.h"

namespace vx::viewer {

class TreeRecorder {
 public:
  virtual ~TreeRecorder() = default;
  // Item `id` was added (as the last child of its parent).
  virtual void Added(ItemId id) = 0;
  // Item `id` is about to move; it stood under `oldParent`, before `oldNext` (0: last).
  virtual void Moved(ItemId id, ItemId oldParent, ItemId oldNext) = 0;
  // Item `id` and its subtree were removed and are kept detached (see ObjectTree::Detach); it
  // stood under `oldParent`, before `oldNext` (0: last).
  virtual void Detached(ItemId id, ItemId oldParent, ItemId oldNext) = 0;
  // The visibility of `id` is about to change from `wasVisible`.
  virtual void VisibilityChanged(ItemId id, bool wasVisible) = 0;
  // The client data of `id` under `key` is about to change from `old` (nullopt: none) to `text`.
  virtual void ClientDataChanged(ItemId id, std::string_view key,
                                 const std::optional<std::string>& old, std::string_view text) = 0;
};

}  // namespace vx::viewer
