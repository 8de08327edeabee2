// The feature objects an export writes, gathered from the tree: each one's ID, position and
// geometry, its attribute text read from the tree as its values are decoded; and the columns
// they are written with.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "viewer/export/export_values.h"
#include "viewer/export/shape_schema.h"
#include "viewer/tree/layer_base_info.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// Features gathered from a tree (which must outlive them, unchanged).
class GatheredFeatures {
 public:
  // The feature objects among `items`, in order; other items are left out.
  GatheredFeatures(const ObjectTree& tree, std::span<const ItemId> items);
  GatheredFeatures(GatheredFeatures&&) = default;
  GatheredFeatures& operator=(GatheredFeatures&&) = default;
  GatheredFeatures(const GatheredFeatures&) = delete;
  GatheredFeatures& operator=(const GatheredFeatures&) = delete;

  std::span<const ExportFeature> Features() const { return features_; }

 private:
  std::vector<FeatureData> data_;        // ID, position and geometry reference of each
  std::vector<ExportFeature> features_;  // over data_ and the tree
};

// The columns `features` are written with: those of the layer's schema `info`, or, without
// one, those the first readable attribute text implies.
std::vector<ShapeColumn> ExportColumns(const std::optional<LayerBaseInfo>& info,
                                       std::span<const ExportFeature> features);

}  // namespace vx::viewer
