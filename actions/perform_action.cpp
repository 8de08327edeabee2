// The Perform menu's actions: the driver that maps every affected row to host tree items and
// shows, hides, groups, exports, edits or deletes them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_guards.h"
#include "control/busy.h"
#include "control/vxsearch.h"
#include "platform/error.h"

namespace vx {

namespace {

// Action codes, the positions of the Perform menu's entries.
enum ActionCode : std::int16_t {
  kShowExclusive = 0,
  kHideExclusive = 1,
  kCopyCollection = 2,
  kMoveCollection = 3,
  kExportResult = 4,
  kEdit = 5,
  kEditAnnotations = 6,
  kDelete = 7,
};

constexpr std::string_view kResultGroupPrefix = "AttributeResult_";
constexpr std::string_view kLayerBaseInfo = "LayerBaseInfo";
constexpr std::int32_t kResultGroupParam = 5300;
constexpr std::string_view kMoveTitle = "Move Objects";
constexpr std::string_view kMoveText = "Are you sure you want to move selected items to new group?";
constexpr std::string_view kDeleteTitle = "Delete Objects";
constexpr std::string_view kDeleteText = "Are you sure you want to delete selected items ?";

// Runs `call`; a run-time error it raises is skipped. Returns whether it succeeded.
template <typename Call>
bool Skipping(Call&& call) {
  try {
    call();
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

// The item ID held as decimal text, converted as for every host call.
ItemId ToItemId(std::string_view text) {
  return ToLong(Variant(text));
}

// Where Group Selected moves the objects and their annotations; 0 for a group that could not
// be created, with the failure that prevented it.
struct ResultTargets {
  ItemId objects = 0;
  ItemId annotations = 0;
  std::optional<RuntimeError> objectsFailure;
  std::optional<RuntimeError> annotationsFailure;
};

// The error for a target group that is missing: the host's failure that prevented it, or one of
// the panel's own when the host gave no group without reporting one.
RuntimeError MissingGroup(const std::optional<RuntimeError>& failure) {
  if (failure) return *failure;
  return RuntimeError(err::kInvalidProcedureCall, "The result group could not be created",
                      std::string(kPanelErrorSource));
}

// Runs `call`; a run-time error it raises is skipped and kept in `failure`.
template <typename Call>
void Keeping(std::optional<RuntimeError>& failure, Call&& call) {
  try {
    call();
  } catch (const RuntimeError& e) {
    failure = e;
  }
}

}  // namespace

bool VXSearch::Confirm(std::string_view title, std::string_view text) {
  return ui_.MessageBox(text, kMsgYesNo, title) == kAnswerYes;
}

void VXSearch::PerformAction(std::int16_t code) {
  // 1. Nothing selected: nothing at all happens.
  if (SelectedCount <= 0) return;

  // 2. Showing or hiding exclusively raises parameter 500 until the end.
  std::optional<ActionParamGuard> actionParam;
  if (code == kShowExclusive || code == kHideExclusive) actionParam.emplace(*KXRenderRef, true);

  // 3. Group Selected: the result group, each failing call skipped.
  ResultTargets targets;
  if (code == kMoveCollection) {
    if (!Confirm(kMoveTitle, kMoveText)) return;
    ItemId group = 0;
    std::string layerInfo;
    Keeping(targets.objectsFailure, [&] {
      group = KXTreeRef->CreateGroup(std::string(kResultGroupPrefix) + LastQuery, 0);
    });
    Skipping([&] { layerInfo = KXTreeRef->GetClientData(ToItemId(BaseLayerID), kLayerBaseInfo); });
    Skipping([&] { KXTreeRef->SetClientData(group, kLayerBaseInfo, layerInfo); });
    targets.objects = group;
    if (HasAnnotations) {
      // Without "Shape" the objects go into the result group itself.
      Skipping([&] { targets.objects = KXTreeRef->CreateSubGroup("Shape", group); });
      Keeping(targets.annotationsFailure,
              [&] { targets.annotations = KXTreeRef->CreateSubGroup("Annotations", group); });
    }
    std::shared_ptr<KXItem> layer;
    Skipping([&] { layer = KXTreeRef->GetLayer(ToItemId(BaseLayerID)); });
    Skipping([&] {
      if (!layer) Raise(err::kObjectNotSet);
      layer->SetParam(kResultGroupParam, Variant(group));
    });
  }

  // 4. Export: the file and the export group.
  std::optional<ExportPlan> plan;
  if (code == kExportResult) {
    plan = PrepareExport();
    if (!plan) return;
  }
  // Should the action be left by an error before the export runs, whatever was gathered for
  // it goes back to the layer and the temporary group goes.
  UnlessDismissed restoreExport([this, &plan] {
    if (!plan) return;
    try {
      ReturnExportedObjects(*plan);
    } catch (const RuntimeError&) {  // the error that unwinds is the one to report
    }
  });

  // 5. Edit: a list as long as the table, filled from index 0.
  Variant::Array editList;
  std::size_t collected = 0;
  if (code == kEdit || code == kEditAnnotations)
    editList.resize(static_cast<std::size_t>(ListView1.RowCount()));

  // 6. Delete asks first.
  if (code == kDelete && !Confirm(kDeleteTitle, kDeleteText)) return;

  // 7. Busy: tree updates suspended, rendering locked, hourglass.
  TreeUpdatesGuard treeUpdates(*KXTreeRef);
  RenderLockGuard renderLock(*KXRenderRef);
  PointerGuard hourglass(ui_, kPointerHourglass);
  if (!actionParam) actionParam.emplace(*KXRenderRef, false);

  // 8. The rows from the last to the first, every failing call skipped. Rows leave the table
  // in one pass after the loop: removing row i never moves the rows 1 to i - 1 still to be
  // visited, so the result is that of removing each row as it is visited.
  const std::int64_t rows = ListView1.RowCount();
  const bool removesRows = code == kMoveCollection || code == kDelete;
  std::vector<bool> removed(removesRows ? static_cast<std::size_t>(rows) : 0);
  bool anyRemoved = false;
  std::optional<RuntimeError> missingTarget;  // why Group Selected left items where they were
  const ItemId exportGroup = plan ? plan->exportGroup : 0;
  // The selected rows' texts are scattered over the table's memory: each is fetched a few
  // rows before its turn.
  constexpr std::int64_t kFetchAhead = 32;
  for (std::int64_t row = rows; row >= 1; --row) {
    ListView1.PrefetchIfSelected(row - kFetchAhead);
    bool skipped = false;
    bool annotated = HasAnnotations;
    ItemId object = 0;
    ItemId annotation = 0;
    const bool selected = ListView1.Selected(row);
    if (selected || code == kShowExclusive || code == kHideExclusive) {
      if (!Skipping([&] { object = KXCreatorRef->ObjectIDToItemID(ListView1.RowText(row)); }))
        skipped = true;
      if (annotated) {
        std::string_view annotationId;
        if (!Skipping([&] { annotationId = ListView1.SubItem(row, 1); }) || annotationId.empty())
          annotated = false;
        else if (!Skipping([&] { annotation = KXCreatorRef->ObjectIDToItemID(annotationId); }))
          annotated = false;
      }
    } else {
      skipped = true;
    }
    if (skipped) continue;

    switch (code) {
      case kShowExclusive:
      case kHideExclusive: {
        const bool show = ListView1.Selected(row) == (code == kShowExclusive);
        Skipping([&] { KXTreeRef->SetVisibility(object, show ? 1 : 0); });
        if (annotated) Skipping([&] { KXTreeRef->SetVisibility(annotation, show ? 1 : 0); });
        break;
      }
      case kMoveCollection:
        // A move into item 0 would put the item at the top of the tree: without its target
        // group the object stays, and so does its row; an annotation stays beside the layer.
        if (targets.objects == 0) {
          missingTarget = MissingGroup(targets.objectsFailure);
          break;
        }
        Skipping([&] { KXTreeRef->MoveItem(object, targets.objects); });
        if (annotated && targets.annotations == 0 && !missingTarget)
          missingTarget = MissingGroup(targets.annotationsFailure);
        if (annotated && targets.annotations != 0)
          Skipping([&] { KXTreeRef->MoveItem(annotation, targets.annotations); });
        removed[static_cast<std::size_t>(row - 1)] = anyRemoved = true;
        break;
      case kExportResult:
        // Without an export group there is nowhere to gather the object: a move into item 0
        // would put it at the top of the tree, where nothing moves it back.
        if (exportGroup != 0) Skipping([&] { KXTreeRef->MoveItem(object, exportGroup); });
        break;
      case kEdit:
        editList[collected++] = Variant(object);
        break;
      case kEditAnnotations:
        if (annotated) editList[collected++] = Variant(annotation);
        break;
      case kDelete:
        Skipping([&] { KXTreeRef->DeleteItem(object); });
        if (annotated) Skipping([&] { KXTreeRef->DeleteItem(annotation); });
        removed[static_cast<std::size_t>(row - 1)] = anyRemoved = true;
        break;
      default:  // Copy Selected and unknown codes have no effect of their own
        break;
    }
  }
  if (anyRemoved) Skipping([&] { ListView1.RemoveRows(removed); });

  // 9 to 11. From here failures are no longer skipped: the first one ends these steps and is
  // shown once everything the action suspended is restored.
  std::optional<RuntimeError> failure;
  ExportOutcome exported;
  try {
    if (code == kExportResult) {
      restoreExport.Dismiss();
      exported = ExportGroup(*plan);
    }
    if ((code == kEdit || code == kEditAnnotations) && collected > 0) {
      editList.resize(collected);
      collected = 0;
      KXTreeRef->EditItems(Variant(std::move(editList)));
    }
    // Rows that stayed for want of a result group keep their selection and the count.
    if (code == kMoveCollection && targets.objects == 0 && missingTarget) throw *missingTarget;
    if (code == kMoveCollection || exported.exported || code == kDelete) {
      SelectedCount = 0;
      FoundObjects.SetCaption("0 Objects selected");
    }
    if (missingTarget) throw *missingTarget;
  } catch (const RuntimeError& e) {
    failure = e;
  }

  // 12. Everything restored in this order, each step tried even when one before it failed.
  const auto step = [&failure](auto&& undo) {
    try {
      undo();
    } catch (const RuntimeError& e) {
      if (!failure) failure = e;
    }
  };
  step([&] { renderLock.Release(); });
  step([&] { treeUpdates.Release(); });
  step([&] { actionParam->Release(); });
  hourglass.Release();
  ListView1.SetFocus();
  if (failure)
    ShowError(*failure);
  else if (!exported.notice.empty())
    ui_.MessageBox(exported.notice, kMsgOkOnly, CommonDialog1.DialogTitle());
}

void VXSearch::PerformMenuEntry_Click(int code) {
  if (code < kShowExclusive || code > kDelete) return;
  PerformAction(static_cast<std::int16_t>(code));
}

void VXSearch::ShowExclusive_Click() {
  PerformAction(kShowExclusive);
}

void VXSearch::HideExclusive_Click() {
  PerformAction(kHideExclusive);
}

void VXSearch::CopyCollection_Click() {
  PerformAction(kCopyCollection);
}

void VXSearch::MoveCollection_Click() {
  PerformAction(kMoveCollection);
}

void VXSearch::ExportResult_Click() {
  PerformAction(kExportResult);
}

void VXSearch::Edit_Click() {
  PerformAction(kEdit);
}

void VXSearch::EditAnnotations_Click() {
  PerformAction(kEditAnnotations);
}

void VXSearch::Delete_Click() {
  PerformAction(kDelete);
}

}  // namespace vx
