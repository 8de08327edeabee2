/*
 * Carries out an export request against the host's tree: the path is taken from the request, the
 * group's feature children are gathered in sibling order, the columns are chosen, and everything
 * goes to WriteShapefile in one call. The tree, the faults and the record of the last export live
 * in the core, which the plug-ins share with their host.
 */
#include "viewer/export/shape_plugin.h"

#include <optional>
#include <string>
#include <vector>

#include "viewer/export/shape_export.h"
#include "viewer/export/shape_schema.h"
#include "viewer/host/viewer_host.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kOperation = "KXShapeExporter.Export";
constexpr std::string_view kLayerBaseInfoKey = "LayerBaseInfo";
// Basic's "Path/File access error".
constexpr int kFileAccessError = 75;

}  // namespace

void ShapePlugin::Export(ItemId group, std::string_view request) {
  const PendingFault fault = core_->Enter(kOperation, group, {}, group, request);
  const std::optional<std::string> path = ExportRequestPath(request);
  if (!path)
    HostCore::Fail(err::kInvalidProcedureCall,
                   std::string(kOperation) + ": the request names no file");
  core_->RequireGroup(kOperation, group);

  // Each feature's ID, position and geometry; its text is written from the tree when its values
  // are decoded, so that the texts of a large export are never all held at once.
  const ObjectTree& tree = core_->tree;
  // Counts children of every kind, so the reserved room is an upper bound when some are not
  // features.
  std::size_t children = 0;
  for (ItemId child = tree.FirstChild(group); child != 0; child = tree.NextSibling(child))
    ++children;
  std::vector<ItemId> items;
  std::vector<FeatureData> data;
  items.reserve(children);
  data.reserve(children);
  for (ItemId child = tree.FirstChild(group); child != 0; child = tree.NextSibling(child)) {
    if (tree.Kind(child) != ItemKind::Feature) continue;
    const ObjectPosition at = *tree.Position(child);
    items.push_back(child);
    data.push_back({std::string(tree.ObjectId(child)), at.x, at.y, at.z, {}, tree.Geometry(child)});
  }
  // Built in a second pass because each entry keeps a pointer into `data`, which must not grow or
  // move from here until the file is written.
  std::vector<ExportFeature> features;
  features.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    features.push_back({&data[i], tree.Wkb(items[i]), &tree, items[i]});

  const std::optional<LayerBaseInfo> info =
      ParseLayerBaseInfo(tree.ClientData(group, kLayerBaseInfoKey));
  std::vector<ShapeColumn> columns;
  if (info) {
    columns = ColumnsFromLayerInfo(*info);
  } else {
    // Takes the first text that can be read, even one without fields. The reader's fields are
    // views, so the columns copy the names before the reader goes. If no text reads, the columns
    // stay empty.
    AttributeTextReader reader;
    std::string text;
    for (const ExportFeature& f : features) {
      if (!reader.Read(f.AttributeText(text))) continue;
      columns = ColumnsFromAttributeText(reader.Fields());
      break;
    }
  }
  try {
    WriteShapefile(*path, columns, info ? &*info : nullptr, features, RecordWriter::Fastest,
                   [this](const std::string& line) {
                     if (core_->onNotice) core_->onNotice(line);
                   });
  } catch (const ShapefileError& e) {
    HostCore::Fail(kFileAccessError, e.what());
  }
  // Reached only when the write succeeded, so a failed export leaves the previous record and its
  // serial as they were. A fault pending since Enter is raised after this, with the file already
  // in place.
  core_->lastExport = {*path, features.size(), core_->lastExport.serial + 1};
  fault.Raise();
}

void RegisterShapePlugin(ObjectRegistry& registry, const std::shared_ptr<ViewerHost>& host) {
  registry.Register(kShapePluginProgId, [core = host->Core()]() -> std::shared_ptr<Object> {
    return std::make_shared<ShapePlugin>(core);
  });
}

}  // namespace vx::viewer
