// The export of the selected rows' objects to a shape file: the save dialog, the temporary
// export group and a record of where the objects are before the driver's row loop; the shape
// export plug-in and the return of every object to its place after it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "actions/export_plan.h"
#include "control/vxsearch.h"
#include "host/kx_shape_exporter.h"
#include "platform/error.h"

namespace vx {

namespace {

constexpr std::string_view kLayerBaseInfo = "LayerBaseInfo";
constexpr std::int16_t kClearAll = 1;
// How often the objects still in the export group are put back before the export gives up
// on them (a host that fails one call in a while lets the next pass finish the work).
constexpr int kReturnPasses = 3;

// The item ID held as decimal text, converted as for every host call.
ItemId ToItemId(std::string_view text) {
  return ToLong(Variant(text));
}

// Runs host calls, keeping the first run-time error they raise.
class Steps {
 public:
  // Runs `call`; false when it raised.
  template <typename Call>
  bool operator()(Call&& call) {
    try {
      call();
      return true;
    } catch (const RuntimeError& e) {
      if (!failure) failure = e;
      return false;
    }
  }
  std::optional<RuntimeError> failure;  // the first error raised
};

// The children of `group`, first to last; `whole` is false when a read failed (the children
// read before it are kept).
std::vector<ItemId> ChildrenOf(KXTree& tree, ItemId group, bool& whole, Steps& steps) {
  std::vector<ItemId> children;
  ItemId child = 0;
  whole = steps([&] { child = tree.GetNextItem(group, kFirstChild); });
  while (whole && child != 0) {
    children.push_back(child);
    whole = steps([&] { child = tree.GetNextItem(child, kNextSibling); });
  }
  return children;
}

// The children of `root` and of every group below it that has any, depth-first.
ExportLayout LayoutBelow(KXTree& tree, ItemId root) {
  ExportLayout layout;
  std::vector<ItemId> pending{root};
  while (!pending.empty()) {
    ExportLayout::Group group{pending.back(), {}};
    pending.pop_back();
    for (ItemId child = tree.GetNextItem(group.id, kFirstChild); child != 0;
         child = tree.GetNextItem(child, kNextSibling)) {
      group.children.push_back(child);
      if (tree.GetNextItem(child, kFirstChild) != 0) pending.push_back(child);
    }
    if (!group.children.empty()) layout.groups.push_back(std::move(group));
  }
  return layout;
}

// The items of a list, each to be taken once, found by ID: a bit per ID over their range when
// they lie close together (as a host numbers the items it makes), else a sorted copy.
class ItemSet {
 public:
  explicit ItemSet(const std::vector<ItemId>& items) {
    if (items.empty()) return;
    const auto [low, high] = std::minmax_element(items.begin(), items.end());
    const auto range = static_cast<std::uint64_t>(std::int64_t{*high} - *low) + 1;
    if (range <= kBitsPerItem * static_cast<std::uint64_t>(items.size()) + kFewBits) {
      first_ = *low;
      bits_.assign(static_cast<std::size_t>((range + 63) / 64), 0);
      for (const ItemId item : items) {
        const auto at = static_cast<std::uint64_t>(std::int64_t{item} - first_);
        bits_[at / 64] |= std::uint64_t{1} << (at % 64);
      }
    } else {
      sorted_.reserve(items.size());
      for (const ItemId item : items)
        sorted_.push_back({item, false});
      std::sort(sorted_.begin(), sorted_.end());
    }
  }
  // Whether `item` is in the set and not taken yet; it is taken from now on.
  bool Take(ItemId item) { return Find(item, true); }
  // Whether `item` is in the set and not taken.
  bool Left(ItemId item) { return Find(item, false); }

 private:
  // A range of up to this many bits per item, or this many in all, is kept as bits.
  static constexpr std::uint64_t kBitsPerItem = 64;
  static constexpr std::uint64_t kFewBits = 1 << 16;

  bool Find(ItemId item, bool take) {
    if (!bits_.empty()) {
      const std::int64_t at = std::int64_t{item} - first_;
      if (at < 0 || at >= static_cast<std::int64_t>(bits_.size() * 64)) return false;
      std::uint64_t& word = bits_[static_cast<std::size_t>(at / 64)];
      const std::uint64_t bit = std::uint64_t{1} << (at % 64);
      if (!(word & bit)) return false;
      if (take) word &= ~bit;
      return true;
    }
    const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair(item, false));
    if (found == sorted_.end() || found->first != item || found->second) return false;
    if (take) found->second = true;
    return true;
  }

  std::int64_t first_ = 0;                       // the lowest ID, with bits
  std::vector<std::uint64_t> bits_;              // by ID - first_: in the set and not taken
  std::vector<std::pair<ItemId, bool>> sorted_;  // without bits: (ID, taken)
};

// "N of the M selected objects were not exported."
std::string NotExported(std::int64_t missing, std::int64_t selected) {
  return std::to_string(missing) + " of the " + std::to_string(selected) + " selected objects " +
         (missing == 1 ? "was" : "were") + " not exported.";
}

}  // namespace

std::optional<ExportPlan> VXSearch::PrepareExport() {
  ExportPlan plan;
  // A cancelled dialog, an empty name or a failure to read it: nothing is created.
  try {
    CommonDialog1.SetFileName(ui_.ShowSaveDialog(CommonDialog1));
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  plan.fileName = CommonDialog1.FileName();
  if (plan.fileName.empty()) return std::nullopt;

  // Where every object of the layer is, so that each goes back to its group and its place
  // among its siblings. Without it the objects are not taken out: the host's error is shown
  // and nothing has been created or changed.
  try {
    plan.layout = LayoutBelow(*KXTreeRef, ToItemId(LayerID));
  } catch (const RuntimeError& e) {
    ShowError(e);
    return std::nullopt;
  }

  // From here each failing call is skipped; the first failure is kept for the report.
  const auto skipping = [&plan](auto&& call) {
    try {
      call();
    } catch (const RuntimeError& e) {
      if (!plan.failure) plan.failure = e;
    }
  };
  skipping([&] { plan.tempGroup = KXTreeRef->CreateGroup(kExportTempGroup, 0); });
  std::string layerInfo;
  skipping([&] { layerInfo = KXTreeRef->GetClientData(ToItemId(LayerID), kLayerBaseInfo); });
  plan.exportGroup = plan.tempGroup;
  if (HasAnnotations)
    skipping([&] { plan.exportGroup = KXTreeRef->CreateSubGroup("Shape", plan.tempGroup); });
  skipping([&] { KXTreeRef->SetClientData(plan.exportGroup, kLayerBaseInfo, layerInfo); });
  return plan;
}

ExportOutcome VXSearch::ExportGroup(const ExportPlan& plan) {
  // Without an export group nothing was gathered and there is nothing to export: the failure
  // that prevented the group is the export's.
  if (plan.exportGroup == 0) {
    if (plan.failure) throw *plan.failure;
    throw RuntimeError(err::kInvalidProcedureCall, "The export group could not be created",
                       std::string(kPanelErrorSource));
  }
  std::int64_t selected = 0;
  for (std::int64_t row = 1; row <= ListView1.RowCount(); ++row)
    selected += ListView1.Selected(row) ? 1 : 0;

  // What reached the export group. Unless it is known, nothing is exported.
  Steps reading;
  bool whole = true;
  const std::vector<ItemId> gathered = ChildrenOf(*KXTreeRef, plan.exportGroup, whole, reading);
  ExportOutcome outcome;
  if (!whole || gathered.empty()) {
    // Nothing to hand to the plug-in: the empty group goes, the rows keep their selection.
    ReturnExportedObjects(plan);
    if (reading.failure) throw *reading.failure;
    outcome.notice = "Nothing was exported: none of the selected objects could be gathered.";
    return outcome;
  }

  std::optional<RuntimeError> failure;
  try {
    const auto exporter = registry_.CreateAs<KXShapeExporter>(kShapePluginProgId);
    exporter->Export(plan.exportGroup, "<FileName>" + plan.fileName + "</FileName>");
  } catch (const RuntimeError& e) {
    failure = e;
  }
  // The objects go back whether or not the export succeeded; after a failure the rows keep
  // their selection.
  try {
    ReturnExportedObjects(plan);
  } catch (const RuntimeError& e) {
    if (!failure) failure = e;
  }
  if (failure) throw *failure;
  ApplySelection(kClearAll);
  outcome.exported = true;
  const auto exported = static_cast<std::int64_t>(gathered.size());
  if (selected > exported) outcome.notice = NotExported(selected - exported, selected);
  return outcome;
}

void VXSearch::ReturnExportedObjects(const ExportPlan& plan) {
  if (plan.exportGroup == 0) return;
  KXTree& tree = *KXTreeRef;
  const ItemId layer = ToItemId(LayerID);
  const std::vector<ExportLayout::Group>& groups = plan.layout.groups;
  Steps steps;
  // Per group of the layout, the first child to move again because a move failed.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> redo(groups.size(), kNone);
  bool empty = false;
  for (int pass = 0;; ++pass) {
    bool whole = true;
    std::vector<ItemId> left = ChildrenOf(tree, plan.exportGroup, whole, steps);
    empty = whole && left.empty();
    if ((empty &&
         std::all_of(redo.begin(), redo.end(), [](std::size_t r) { return r == kNone; })) ||
        pass == kReturnPasses)
      break;
    ItemSet unplaced(left);
    // A group whose children left it gets them back by moving every child from the first one
    // that left to its end, in the recorded order: the host appends a moved item to a group's
    // children, and this is how each ends up at its own place again.
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::vector<ItemId>& children = groups[g].children;
      std::size_t from = redo[g];
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (!unplaced.Take(children[i])) continue;
        from = std::min(from, i);
      }
      redo[g] = kNone;
      if (from == kNone) continue;
      for (std::size_t i = from; i < children.size(); ++i)
        if (!steps([&] { tree.MoveItem(children[i], groups[g].id); }))
          redo[g] = std::min(redo[g], i);
    }
    // An object the layout does not know goes to the end of the layer's group.
    for (const ItemId item : left)
      if (unplaced.Left(item)) steps([&] { tree.MoveItem(item, layer); });
  }
  const bool restored =
      empty && std::all_of(redo.begin(), redo.end(), [](std::size_t r) { return r == kNone; });
  // The group this export created goes, by its ID (another group of the same name may hold
  // objects an earlier export could not put back), once nothing is left in it; a host failure
  // the later passes made good is not reported.
  if (restored) {
    if (plan.tempGroup != 0) tree.DeleteItem(plan.tempGroup);
    return;
  }
  if (steps.failure) throw *steps.failure;
  if (!empty)
    throw RuntimeError(err::kInvalidProcedureCall,
                       "Some exported objects could not be put back; they are in the group " +
                           std::string(kExportTempGroup),
                       std::string(kPanelErrorSource));
}

}  // namespace vx
