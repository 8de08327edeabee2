// Reading the feature objects of a layer in one go: an interface a host may offer beside KXTree
// for a caller that would otherwise walk a layer item by item (GetNextItem, IsGroup, GetObject,
// then GetPosition, GetObjectID and GetAttributeText of every object). It answers only where
// that walk would do nothing but read: every item below the layer is a group or a feature
// object, and no call of the host is being watched (logged, or armed to fail). A host without
// it, or one that declines, is walked item by item.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/types.h"
#include "platform/objects.h"

namespace vx {

class KXFeatureReader : public virtual Object {
 public:
  // What the object of one item gives.
  struct Feature {
    double x = 0;               // GetPosition's X (a Double)
    double y = 0;               // GetPosition's Y (a Double)
    std::string objectId;       // GetObjectID
    std::string attributeText;  // GetAttributeText
  };

  // The items below `group` that are not groups, in the order of a depth-first walk (each
  // group's children in order, a subgroup's items where the subgroup stands); nullopt where the
  // walk must be made item by item (see above), or `group` is not a live group.
  virtual std::optional<std::vector<ItemId>> FeatureItems(ItemId group) = 0;
  // Reads the object of `item`, one FeatureItems listed, into `out` (its texts' room reused).
  // Safe to call from several threads at once while the host's items do not change.
  virtual void ReadFeature(ItemId item, Feature& out) const = 0;
};

}  // namespace vx
