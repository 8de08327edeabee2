// The export of the selected rows' objects to a shape file: the save dialog and the temporary
// export group before the driver's row loop, the shape export plug-in and the return of the
// objects after it.
#include <string>

#include "actions/export_plan.h"
#include "control/vxsearch.h"
#include "host/kx_shape_exporter.h"
#include "platform/error.h"

namespace vx {

namespace {

constexpr std::string_view kLayerBaseInfo = "LayerBaseInfo";
constexpr std::int16_t kClearAll = 1;

// The item ID held as decimal text, converted as for every host call.
ItemId ToItemId(std::string_view text) {
  return ToLong(Variant(text));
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

void VXSearch::ExportGroup(const ExportPlan& plan) {
  // Without an export group nothing was gathered and there is nothing to export: the failure
  // that prevented the group is the export's.
  if (plan.exportGroup == 0) {
    if (plan.failure) throw *plan.failure;
    throw RuntimeError(err::kInvalidProcedureCall, "The export group could not be created",
                       std::string(kPanelErrorSource));
  }
  std::optional<RuntimeError> failure;
  try {
    const auto exporter = registry_.CreateAs<KXShapeExporter>(kShapePluginProgId);
    exporter->Export(plan.exportGroup, "<FileName>" + plan.fileName + "</FileName>");
  } catch (const RuntimeError& e) {
    failure = e;
  }
  // The objects go back whether or not the export succeeded; a failed export then deletes the
  // temporary group even when it is empty, and the rows keep their selection.
  const bool hadChildren = ReturnExportedObjects(plan, !failure);
  if (failure) throw *failure;
  if (hadChildren) ApplySelection(kClearAll);
}

bool VXSearch::ReturnExportedObjects(const ExportPlan& plan, bool keepEmpty) {
  if (plan.exportGroup == 0) return false;
  ItemId child = KXTreeRef->GetNextItem(plan.exportGroup, kFirstChild);
  const bool hadChildren = child != 0;
  if (!hadChildren && keepEmpty) return false;
  // Every child is tried; one that cannot be moved back keeps the group, since deleting the
  // group would delete the child with it.
  std::optional<RuntimeError> failure;
  while (child != 0) {
    const ItemId next = KXTreeRef->GetNextItem(child, kNextSibling);
    try {
      KXTreeRef->MoveItem(child, ToItemId(LayerID));
    } catch (const RuntimeError& e) {
      if (!failure) failure = e;
    }
    child = next;
  }
  if (failure) throw *failure;
  // The group this export created, by its ID: another group of the same name (one an earlier
  // export had to keep) may still hold objects.
  if (plan.tempGroup != 0) KXTreeRef->DeleteItem(plan.tempGroup);
  return hadChildren;
}

}  // namespace vx
