#include "viewer/host/move_order.h"

namespace vx::viewer {

std::size_t MoveOrder::RunOf(ItemId target) const {
  std::size_t i = 0;
  while (i < kTargets && (runs_[i].moved == 0 || runs_[i].target != target))
    ++i;
  return i;
}

ItemId MoveOrder::Before(const ObjectTree& tree, ItemId item, const ObjectTree::Place& place,
                         ItemId target) const {
  const std::size_t i = RunOf(target);
  if (i == kTargets) return 0;
  // The item comes from where the last one came from, which is still in the group, and it
  // did not stand right after that one or anywhere after a first child.
  const Run& run = runs_[i];
  if (run.moved == item || item == run.from.next || run.from.prev == 0 ||
      place.parent != run.from.parent || !tree.Exists(run.moved) ||
      tree.PlaceOf(run.moved).parent != target)
    return 0;
  return tree.StandsBefore(item, run.from).value_or(false) ? run.moved : 0;
}

bool MoveOrder::Move(ObjectTree& tree, ItemId item, ItemId target) {
  const ObjectTree::Place place = tree.PlaceOf(item);
  if (!tree.Move(item, target, Before(tree, item, place, target))) return false;
  std::size_t i = RunOf(target);
  if (i == kTargets) {
    i = oldest_;
    oldest_ = (oldest_ + 1) % kTargets;
  }
  runs_[i] = {target, item, place};
  return true;
}

}  // namespace vx::viewer
