// Fuzzes the catalogue: a layer whose features carry the input as attribute text is assigned to
// the panel over the reference viewer. The XML load, the "//FieldsData" selection, the tag names
// and the type codes either build a field list or raise a run-time error; either way the busy
// state comes back (render lock released, list shown, pointer restored) and the columns match
// the entries (four fixed columns beside the pivot entry, then one per field).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "control/vxsearch.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"

namespace {

// One viewer and one panel for the whole run, as creating them per input would cost more than
// the reload under test.
struct Rig {
  Rig() {
    vx::viewer::RegisterHostObjects(registry, host);
    panel = std::make_unique<vx::VXSearch>(registry, ui);
  }
  vx::ObjectRegistry registry;
  vx::HeadlessUi ui;
  std::shared_ptr<vx::viewer::ViewerHost> host = std::make_shared<vx::viewer::ViewerHost>();
  std::unique_ptr<vx::VXSearch> panel;
  vx::ItemId layer = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::string text(reinterpret_cast<const char*>(data), size);
  vx::viewer::ObjectTree& tree = rig.host->Tree();
  if (rig.layer != 0) tree.Remove(rig.layer);
  rig.layer = tree.AddGroup(0, "layer");
  for (int i = 0; i < 2; ++i) {
    const std::string id = "f" + std::to_string(rig.layer) + "_" + std::to_string(i);
    tree.AddFeature(rig.layer, id, vx::viewer::FeatureData{id, 1, 2, 0, text});
  }
  rig.ui.messages.clear();
  vx::VXSearch& p = *rig.panel;
  bool failed = false;
  try {
    p.SetLayerID(std::to_string(rig.layer));
  } catch (const vx::RuntimeError&) {
    failed = true;
  }
  if (rig.host->RenderLockDepth() != 0 || !p.ListView1.Visible() ||
      rig.ui.MousePointer() != vx::kPointerDefault)
    __builtin_trap();
  if (!failed && p.ListView1.ColumnCount() != p.SearchAttribute.ListCount() + 3) __builtin_trap();
  if (!failed && p.ListView1.RowCount() > 2) __builtin_trap();
  return 0;
}
