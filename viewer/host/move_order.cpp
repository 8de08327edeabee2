#include "viewer/host/move_order.h"

#include <algorithm>

namespace vx::viewer {

std::optional<bool> MoveOrder::StandsBefore(const ObjectTree& tree, ItemId item, const Run& run) {
  const auto inFrom = [&](ItemId id) { return tree.Exists(id) && tree.Parent(id) == run.from; };
  if ((run.prev != 0 && !inFrom(run.prev)) || (run.next != 0 && !inFrom(run.next))) return {};
  const ItemId afterPrev = run.prev != 0 ? tree.NextSibling(run.prev) : tree.FirstChild(run.from);
  if (afterPrev != run.next) return {};
  if (item == run.prev || run.next == 0) return true;
  if (item == run.next || run.prev == 0) return false;
  // Outwards from the item both ways at once: it stands before the place when `prev` comes
  // after it, and behind it when `next` comes before it. The nearer one decides.
  for (ItemId ahead = item, behind = item;;) {
    if (ahead != 0) ahead = tree.NextSibling(ahead);
    if (ahead == run.prev) return true;
    if (behind != 0) behind = tree.PrevSibling(behind);
    if (behind == run.next) return false;
    if (ahead == 0 && behind == 0) return {};
  }
}

ItemId MoveOrder::Before(const ObjectTree& tree, ItemId item, ItemId target) const {
  const auto run = std::find_if(runs_.begin(), runs_.end(),
                                [target](const Run& r) { return r.used && r.target == target; });
  if (run == runs_.end() || run->moved == item || !tree.Exists(run->moved) ||
      tree.Parent(run->moved) != target || tree.Parent(item) != run->from)
    return 0;
  return StandsBefore(tree, item, *run).value_or(false) ? run->moved : 0;
}

bool MoveOrder::Move(ObjectTree& tree, ItemId item, ItemId target) {
  const Run run{target, item, tree.Parent(item), tree.PrevSibling(item), tree.NextSibling(item),
                true};
  if (!tree.Move(item, target, Before(tree, item, target))) return false;
  auto slot = std::find_if(runs_.begin(), runs_.end(),
                           [target](const Run& r) { return r.used && r.target == target; });
  if (slot == runs_.end()) {
    slot = runs_.begin() + static_cast<std::ptrdiff_t>(oldest_);
    oldest_ = (oldest_ + 1) % kTargets;
  }
  *slot = run;
  return true;
}

}  // namespace vx::viewer
