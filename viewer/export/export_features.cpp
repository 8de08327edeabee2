/*
 * Turns tree items into the feature records an export reads, and settles its columns: the layer
 * schema's if there is one, otherwise those of the first attribute text that can be read.
 */
#include "viewer/export/export_features.h"

#include <string>

namespace vx::viewer {

GatheredFeatures::GatheredFeatures(const ObjectTree& tree, std::span<const ItemId> items) {
  std::vector<ItemId> kept;
  kept.reserve(items.size());
  for (const ItemId item : items)
    if (tree.Kind(item) == ItemKind::Feature) kept.push_back(item);
  data_.reserve(kept.size());
  features_.reserve(kept.size());
  for (const ItemId item : kept) {
    const ObjectPosition at = *tree.Position(item);
    data_.push_back({std::string(tree.ObjectId(item)), at.x, at.y, at.z, {}, tree.Geometry(item)});
  }
  // Starts once data_ is full: features_ points into it, and growth would leave those pointers
  // dangling. Moving the object keeps the buffer.
  for (std::size_t i = 0; i < kept.size(); ++i)
    features_.push_back({&data_[i], tree.Wkb(kept[i]), &tree, kept[i]});
}

std::vector<ShapeColumn> ExportColumns(const std::optional<LayerBaseInfo>& info,
                                       std::span<const ExportFeature> features) {
  if (info) return ColumnsFromLayerInfo(*info);
  AttributeTextReader reader;
  std::string text;
  for (const ExportFeature& f : features)
    if (reader.Read(f.AttributeText(text))) return ColumnsFromAttributeText(reader.Fields());
  return {};
}

}  // namespace vx::viewer
