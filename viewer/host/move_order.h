// Where the host's MoveItem puts an item among its new parent's children: after the last of
// them, except that items moved one after another into a group from one parent keep the order
// they stood in there. Whoever moves a group's items into another one by one, from the last to
// the first (as the panel's actions visit their rows) or from the first to the last, finds them
// there in the order they had.
#pragma once

#include <array>
#include <cstddef>

#include "host/types.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

class MoveOrder {
 public:
  // Moves `item` into `target` (0: the top level) in that order; false, and nothing changes,
  // when the tree refuses the move (into the item itself or below it).
  bool Move(ObjectTree& tree, ItemId item, ItemId target);

 private:
  // The last move into a group: the item moved and where it stood.
  struct Run {
    ItemId target = 0;       // the group it went into
    ItemId moved = 0;        // the item (0: no move kept)
    ObjectTree::Place from;  // where it stood before
  };
  // Groups whose last move is kept (the actions move objects and their annotations into two).
  static constexpr std::size_t kTargets = 4;

  // The child of `target` that `item`, standing at `place`, goes before (0: the end).
  ItemId Before(const ObjectTree& tree, ItemId item, const ObjectTree::Place& place,
                ItemId target) const;
  // The index of the run kept for `target`; kTargets when none.
  std::size_t RunOf(ItemId target) const;

  std::array<Run, kTargets> runs_{};
  std::size_t oldest_ = 0;  // the entry a group not kept yet replaces
};

}  // namespace vx::viewer
