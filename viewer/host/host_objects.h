// The objects the reference host hands out for tree items: a feature-object handle (KXObject),
// a layer or item object (KXItem) and a polygon (KXPolygon and KXItem). Each is a small handle
// of the shared host state and an item ID; data is read from the tree only when asked for, and
// a handle whose item has been deleted raises an error on every call.
#pragma once

#include <memory>
#include <string>

#include "host/kx_item.h"
#include "host/kx_object.h"
#include "host/kx_polygon.h"
#include "viewer/host/host_core.h"

namespace vx::viewer {

// A feature or annotation object.
class FeatureObject : public KXObject {
 public:
  // A handle of `item` in `core`'s tree.
  FeatureObject(std::shared_ptr<HostCore> core, ItemId item)
      : core_(std::move(core)), item_(item) {}
  // Points the handle at another item (the host reuses handles nobody else holds).
  void Rebind(ItemId item) { item_ = item; }
  // The item the handle stands for.
  ItemId Item() const { return item_; }

  // Outs: X, Y, Z as Doubles, then three Empty values.
  void GetPosition(Variant& x, Variant& y, Variant& z, Variant& a, Variant& b, Variant& c) override;
  // The object ID text.
  std::string GetObjectID() override;
  // The attribute text, empty when the object has none.
  std::string GetAttributeText() override;

 private:
  // The entry check of `operation`, whose fault for after the call it gives back; raises when
  // the item is gone.
  PendingFault Check(std::string_view operation);

  std::shared_ptr<HostCore> core_;  // the host's state
  ItemId item_;                     // the feature or annotation item
};

// An item's option and parameter interface (layers; polygons through PolygonObject).
class ItemObject : public virtual KXItem {
 public:
  // The item interface of `item` in `core`'s tree.
  ItemObject(std::shared_ptr<HostCore> core, ItemId item) : core_(std::move(core)), item_(item) {}
  // The item the object stands for.
  ItemId Item() const { return item_; }

  // Records the option (the host's ItemOption reads it back).
  void SetOption(std::int32_t option) override;
  // Stores the value, converted to a number (13 otherwise), as the item's parameter `code`.
  void SetParam(std::int32_t code, const Variant& value) override;

 protected:
  std::shared_ptr<HostCore> core_;  // the host's state
  ItemId item_;                     // the item
};

// A polygon item: vertices, plus the item interface.
class PolygonObject : public ItemObject, public KXPolygon {
 public:
  using ItemObject::ItemObject;

  // Appends a vertex to the polygon item.
  void AddPoint(double x, double height, double y, std::int32_t flags) override;
  // Replaces vertex `index`; raises 9 when there is no such vertex.
  void SetPoint(std::int32_t index, double x, double height, double y, std::int32_t flags) override;
};

}  // namespace vx::viewer
