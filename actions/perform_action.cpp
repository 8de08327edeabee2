// The Perform menu's actions. The driver (PerformAction) runs the steps every action shares and
// maps every affected row to host tree items; a table holds what each action does of its own:
// its confirmation, its preparation, its effect on a row, its finish. A new action is one entry
// of that table and the functions it names.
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

// One run of PerformAction: the panel, the action's own parts, and what they hand each other
// from the preparation through the rows to the finish.
struct VXSearch::ActionRun {
  // A row as the driver mapped it.
  struct Row {
    std::int64_t row = 0;    // counted from 1
    ItemId object = 0;       // the feature's tree item
    ItemId annotation = 0;   // its annotation's tree item, where annotated
    bool annotated = false;  // the row has an annotation whose mapping succeeded
  };

  // What one action does besides the driver's common steps; a part it has not is empty.
  struct Action {
    std::int16_t code = -1;  // its action code (kPerformEntries)
    // It shows or hides exclusively: every row is acted on, selected or not, and render
    // parameter 500 is raised from the start to the end.
    bool exclusive = false;
    std::string_view confirmTitle = {};  // the Yes/No question asked first (No ends the action)
    std::string_view confirmText = {};
    bool (ActionRun::*prepare)() = nullptr;  // before the host is suspended; false ends it
    // The rows visited (step 8) with the action's effect on each row not skipped, made by
    // VisitRows<EFFECT>; without an effect the rows are only mapped.
    void (ActionRun::*visitRows)(bool everyRow) = &ActionRun::VisitRows<&ActionRun::NoEffect>;
    void (ActionRun::*finish)() = nullptr;   // after the rows; its failure is shown
    void (ActionRun::*abandon)() = nullptr;  // when an error leaves the action before finish
  };

  explicit ActionRun(VXSearch& p) : panel(p), list(p.ListView1), tree(p.KXTreeRef.get()) {}

  // The action of `code`; one with nothing of its own for a code no Perform entry has.
  static const Action& Of(std::int16_t code);

  // What an action does to a row not skipped.
  using RowEffect = void (ActionRun::*)(const Row& row);
  // The effect of an action that has none of its own on a row.
  void NoEffect(const Row&) {}
  // Step 8: the rows from the last to the first (every row when `everyRow`, else the selected
  // ones) mapped to their items, and `Effect` applied to each row not skipped. Made once per
  // effect, so that the loop calls the effect directly rather than through a pointer per row.
  template <RowEffect Effect>
  void VisitRows(bool everyRow);

  // ---- Group Selected
  // The result group and its subgroups, each failing call skipped.
  bool PrepareResultGroup();
  // Moves the row's object (and annotation) into the result group; the row leaves the table.
  void GroupRow(const Row& r);
  // Clears the count unless no row could be moved; reports a missing target group.
  void FinishGroup();

  // ---- Export
  // The file and the export group (PrepareExport); false when cancelled.
  bool PrepareExportPlan();
  // Gathers the row's object in the export group.
  void ExportRow(const Row& r);
  // Exports the group and moves the objects back (ExportGroup).
  void FinishExport();
  // Moves whatever was gathered back to the layer and drops the temporary group.
  void AbandonExport();

  // ---- Show Exclusive, Hide Exclusive
  void ShowRow(const Row& r) { SetVisibility(r, list.Selected(r.row)); }
  void HideRow(const Row& r) { SetVisibility(r, !list.Selected(r.row)); }
  // Shows (or hides) the row's object and annotation.
  void SetVisibility(const Row& r, bool show) {
    Skipping([&] { tree->SetVisibility(r.object, show ? 1 : 0); });
    if (r.annotated) Skipping([&] { tree->SetVisibility(r.annotation, show ? 1 : 0); });
  }

  // ---- Edit, Edit Annotations
  // The edit list, as long as the table.
  bool PrepareEditList();
  void EditRow(const Row& r) { editList[collected++] = Variant(r.object); }
  void EditAnnotationRow(const Row& r) {
    if (r.annotated) editList[collected++] = Variant(r.annotation);
  }
  // Hands what was collected to the host's edit operation.
  void FinishEdit();

  // ---- Delete
  // Deletes the row's object and annotation; the row leaves the table.
  void DeleteRow(const Row& r);
  void FinishDelete() { ClearCount(); }

  // Marks row `row` to leave the table after the loop.
  void RemoveRow(std::int64_t row);
  // SelectedCount 0, and the count display says so.
  void ClearCount();

  VXSearch& panel;
  forms::ListView& list;                      // the panel's result table
  KXTree* tree;                               // the host's tree
  std::int64_t rows = 0;                      // the table's rows when the loop began
  std::vector<bool> removed;                  // the rows that leave the table (empty: none)
  ResultTargets targets;                      // Group Selected: where items go
  std::optional<RuntimeError> missingTarget;  // why Group Selected left items where they were
  std::optional<ExportPlan> plan;             // Export: the file and the export group
  Variant::Array editList;                    // Edit, Edit Annotations: the items collected
  std::size_t collected = 0;                  // ... how many of editList hold one
  std::string notice;                         // told the user once everything is restored
  std::string noticeTitle;                    // ... under this title
};

template <VXSearch::ActionRun::RowEffect Effect>
void VXSearch::ActionRun::VisitRows(bool everyRow) {
  KXCreator* creator = panel.KXCreatorRef.get();
  rows = list.RowCount();
  // The selected rows' texts are scattered over the table's memory: each is fetched a few
  // rows before its turn.
  constexpr std::int64_t kFetchAhead = 32;
  for (std::int64_t row = rows; row >= 1; --row) {
    list.PrefetchIfSelected(row - kFetchAhead);
    bool skipped = false;
    Row r{row, 0, 0, panel.HasAnnotations};
    const bool selected = list.Selected(row);
    if (selected || everyRow) {
      if (!Skipping([&] { r.object = creator->ObjectIDToItemID(list.RowText(row)); }))
        skipped = true;
      if (r.annotated) {
        std::string_view annotationId;
        if (!Skipping([&] { annotationId = list.SubItem(row, 1); }) || annotationId.empty())
          r.annotated = false;
        else if (!Skipping([&] { r.annotation = creator->ObjectIDToItemID(annotationId); }))
          r.annotated = false;
      }
    } else {
      skipped = true;
    }
    if (!skipped) (this->*Effect)(r);
  }
}

const VXSearch::ActionRun::Action& VXSearch::ActionRun::Of(std::int16_t code) {
  static constexpr Action kActions[] = {
      {.code = PerformEntryOf("ShowExclusive").code,
       .exclusive = true,
       .visitRows = &ActionRun::VisitRows<&ActionRun::ShowRow>},
      {.code = PerformEntryOf("HideExclusive").code,
       .exclusive = true,
       .visitRows = &ActionRun::VisitRows<&ActionRun::HideRow>},
      // No effect of its own: the driver's common steps only.
      {.code = PerformEntryOf("CopyCollection").code},
      {.code = PerformEntryOf("MoveCollection").code,
       .confirmTitle = kMoveTitle,
       .confirmText = kMoveText,
       .prepare = &ActionRun::PrepareResultGroup,
       .visitRows = &ActionRun::VisitRows<&ActionRun::GroupRow>,
       .finish = &ActionRun::FinishGroup},
      {.code = PerformEntryOf("ExportResult").code,
       .prepare = &ActionRun::PrepareExportPlan,
       .visitRows = &ActionRun::VisitRows<&ActionRun::ExportRow>,
       .finish = &ActionRun::FinishExport,
       .abandon = &ActionRun::AbandonExport},
      {.code = PerformEntryOf("Edit").code,
       .prepare = &ActionRun::PrepareEditList,
       .visitRows = &ActionRun::VisitRows<&ActionRun::EditRow>,
       .finish = &ActionRun::FinishEdit},
      {.code = PerformEntryOf("EditAnnotations").code,
       .prepare = &ActionRun::PrepareEditList,
       .visitRows = &ActionRun::VisitRows<&ActionRun::EditAnnotationRow>,
       .finish = &ActionRun::FinishEdit},
      {.code = PerformEntryOf("Delete").code,
       .confirmTitle = kDeleteTitle,
       .confirmText = kDeleteText,
       .visitRows = &ActionRun::VisitRows<&ActionRun::DeleteRow>,
       .finish = &ActionRun::FinishDelete},
  };
  // Every entry of the Perform menu has its action, and no code has two.
  static_assert([] {
    for (const PerformEntry& e : kPerformEntries) {
      int found = 0;
      for (const Action& a : kActions)
        found += a.code == e.code ? 1 : 0;
      if (found != 1) return false;
    }
    return std::size(kActions) == std::size(kPerformEntries);
  }());
  static constexpr Action kNothing{};
  for (const Action& a : kActions)
    if (a.code == code) return a;
  return kNothing;
}

bool VXSearch::ActionRun::PrepareResultGroup() {
  const std::string& baseLayer = panel.BaseLayerID;
  ItemId group = 0;
  std::string layerInfo;
  Keeping(targets.objectsFailure,
          [&] { group = tree->CreateGroup(std::string(kResultGroupPrefix) + panel.LastQuery, 0); });
  Skipping([&] { layerInfo = tree->GetClientData(ToItemId(baseLayer), kLayerBaseInfo); });
  Skipping([&] { tree->SetClientData(group, kLayerBaseInfo, layerInfo); });
  targets.objects = group;
  if (panel.HasAnnotations) {
    // Without "Shape" the objects go into the result group itself.
    Skipping([&] { targets.objects = tree->CreateSubGroup("Shape", group); });
    Keeping(targets.annotationsFailure,
            [&] { targets.annotations = tree->CreateSubGroup("Annotations", group); });
  }
  std::shared_ptr<KXItem> layer;
  Skipping([&] { layer = tree->GetLayer(ToItemId(baseLayer)); });
  Skipping([&] {
    if (!layer) Raise(err::kObjectNotSet);
    layer->SetParam(kResultGroupParam, Variant(group));
  });
  return true;
}

void VXSearch::ActionRun::GroupRow(const Row& r) {
  // A move into item 0 would put the item at the top of the tree: without its target group
  // the object stays, and so does its row; an annotation stays beside the layer.
  if (targets.objects == 0) {
    missingTarget = MissingGroup(targets.objectsFailure);
    return;
  }
  Skipping([&] { tree->MoveItem(r.object, targets.objects); });
  if (r.annotated && targets.annotations == 0 && !missingTarget)
    missingTarget = MissingGroup(targets.annotationsFailure);
  if (r.annotated && targets.annotations != 0)
    Skipping([&] { tree->MoveItem(r.annotation, targets.annotations); });
  RemoveRow(r.row);
}

void VXSearch::ActionRun::FinishGroup() {
  // Rows that stayed for want of a result group keep their selection and the count.
  if (targets.objects == 0 && missingTarget) throw *missingTarget;
  ClearCount();
  if (missingTarget) throw *missingTarget;
}

bool VXSearch::ActionRun::PrepareExportPlan() {
  plan = panel.PrepareExport();
  return plan.has_value();
}

void VXSearch::ActionRun::ExportRow(const Row& r) {
  // Without an export group there is nowhere to gather the object: a move into item 0 would
  // put it at the top of the tree, where nothing moves it back.
  if (plan->exportGroup != 0) Skipping([&] { tree->MoveItem(r.object, plan->exportGroup); });
}

void VXSearch::ActionRun::FinishExport() {
  const ExportOutcome exported = panel.ExportGroup(*plan);
  if (exported.exported) ClearCount();
  notice = exported.notice;
  noticeTitle = panel.CommonDialog1.DialogTitle();
}

void VXSearch::ActionRun::AbandonExport() {
  if (!plan) return;
  try {
    panel.ReturnExportedObjects(*plan);
  } catch (const RuntimeError&) {  // the error that unwinds is the one to report
  }
}

bool VXSearch::ActionRun::PrepareEditList() {
  editList.resize(static_cast<std::size_t>(list.RowCount()));
  return true;
}

void VXSearch::ActionRun::FinishEdit() {
  if (collected == 0) return;
  editList.resize(collected);
  collected = 0;
  tree->EditItems(Variant(std::move(editList)));
}

void VXSearch::ActionRun::DeleteRow(const Row& r) {
  Skipping([&] { tree->DeleteItem(r.object); });
  if (r.annotated) Skipping([&] { tree->DeleteItem(r.annotation); });
  RemoveRow(r.row);
}

void VXSearch::ActionRun::RemoveRow(std::int64_t row) {
  if (removed.empty()) removed.resize(static_cast<std::size_t>(rows));
  removed[static_cast<std::size_t>(row - 1)] = true;
}

void VXSearch::ActionRun::ClearCount() {
  panel.SelectedCount = 0;
  panel.FoundObjects.SetCaption("0 Objects selected");
}

bool VXSearch::Confirm(std::string_view title, std::string_view text) {
  return ui_.MessageBox(text, kMsgYesNo, title) == kAnswerYes;
}

void VXSearch::PerformAction(std::int16_t code) {
  const ActionRun::Action& action = ActionRun::Of(code);
  ActionRun run(*this);

  // 1. Nothing selected: nothing at all happens.
  if (SelectedCount <= 0) return;

  // 2. Showing or hiding exclusively raises parameter 500 until the end.
  std::optional<ActionParamGuard> actionParam;
  if (action.exclusive) actionParam.emplace(*KXRenderRef, true);

  // 3 to 6. The action's own confirmation and preparation: Group Selected asks and makes the
  // result group (3), Export asks for the file and makes the export group (4), Edit and Edit
  // Annotations make the edit list (5), Delete asks (6). A No or a cancel ends the action with
  // nothing changed.
  if (!action.confirmTitle.empty() && !Confirm(action.confirmTitle, action.confirmText)) return;
  if (action.prepare && !(run.*action.prepare)()) return;
  // Should the action be left by an error before its finish, what its preparation gathered
  // goes back.
  UnlessDismissed abandon([&run, &action] {
    if (action.abandon) (run.*action.abandon)();
  });

  // 7. Busy: tree updates suspended, rendering locked, hourglass.
  TreeUpdatesGuard treeUpdates(*KXTreeRef);
  RenderLockGuard renderLock(*KXRenderRef);
  PointerGuard hourglass(ui_, kPointerHourglass);
  if (!actionParam) actionParam.emplace(*KXRenderRef, false);

  // 8. The rows from the last to the first (VisitRows), every failing call skipped, with the
  // action's effect on each row not skipped. Rows leave the table in one pass after the loop:
  // removing row i never moves the rows 1 to i - 1 still to be visited, so the result is that of
  // removing each row as it is visited.
  (run.*action.visitRows)(action.exclusive);
  if (!run.removed.empty()) Skipping([&] { ListView1.RemoveRows(run.removed); });

  // 9 to 11. The action's finish: the export (9), the hand-over of the edit list (10), the
  // count cleared after Group Selected, an export and Delete (11). From here failures are no
  // longer skipped: the first one ends the finish and is shown once everything the action
  // suspended is restored.
  std::optional<RuntimeError> failure;
  try {
    abandon.Dismiss();
    if (action.finish) (run.*action.finish)();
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
  else if (!run.notice.empty())
    ui_.MessageBox(run.notice, kMsgOkOnly, run.noticeTitle);
}

void VXSearch::PerformMenuEntry_Click(int code) {
  for (const PerformEntry& e : kPerformEntries)
    if (e.code == code) return PerformAction(e.code);
}

void VXSearch::ShowExclusive_Click() {
  PerformAction(PerformEntryOf("ShowExclusive").code);
}

void VXSearch::HideExclusive_Click() {
  PerformAction(PerformEntryOf("HideExclusive").code);
}

void VXSearch::CopyCollection_Click() {
  PerformAction(PerformEntryOf("CopyCollection").code);
}

void VXSearch::MoveCollection_Click() {
  PerformAction(PerformEntryOf("MoveCollection").code);
}

void VXSearch::ExportResult_Click() {
  PerformAction(PerformEntryOf("ExportResult").code);
}

void VXSearch::Edit_Click() {
  PerformAction(PerformEntryOf("Edit").code);
}

void VXSearch::EditAnnotations_Click() {
  PerformAction(PerformEntryOf("EditAnnotations").code);
}

void VXSearch::Delete_Click() {
  PerformAction(PerformEntryOf("Delete").code);
}

}  // namespace vx
