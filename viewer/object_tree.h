// The reference viewer's object tree: groups, feature objects, annotation (label) objects,
// polygons and items without an object, with 32-bit item IDs assigned 1, 2, 3, ... in creation
// order and never reused. Children are ordered; every tree operation is O(1) per item apart from
// deleting a subtree, which is linear in its size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/types.h"
#include "viewer/flat_index.h"
#include "viewer/geometry_store.h"

namespace vx::viewer {

// What an item is.
enum class ItemKind : std::uint8_t {
  Group,       // holds other items
  Feature,     // a feature object with attribute text
  Annotation,  // a label object belonging to a feature
  Polygon,     // a polygon drawn in the view (the picking rubber band)
  Empty,       // an item without an object (GetObject yields none)
};

// How a feature's geometry is kept.
enum class GeometryKind : std::uint8_t {
  Position,  // the point at the object's position: x, y, and z when it has a height
  None,      // the feature has no geometry
  Wkb,       // ISO well-known binary, little-endian, in the tree's geometry store
};

// A feature's geometry as the tree keeps it (16 bytes).
struct GeometryRef {
  GeometryStore::Handle handle = 0;            // Wkb: where its bytes lie (set by the tree)
  std::uint32_t size = 0;                      // Wkb: their length (set by the tree)
  GeometryKind kind = GeometryKind::Position;  // how it is kept
  bool hasZ = false;                           // Position: the point has a height
};

// The data of a feature or annotation object.
struct FeatureData {
  std::string objectId;       // unique within the viewer
  double x = 0;               // easting or longitude
  double y = 0;               // northing or latitude
  double z = 0;               // height
  std::string attributeText;  // the "FieldsData" XML text (may be empty)
  GeometryRef geometry{};     // the geometry it was loaded with (a point by default)
};

// A vertex of a polygon item.
struct Vertex {
  double x = 0, height = 0, y = 0;
};

// Unknown or dead IDs are safe everywhere: queries answer a neutral value (kind Empty, an empty
// name, 0, nullptr, no vertices) and changes are ignored. An Add* call whose parent is neither 0
// nor a live item returns 0 and adds nothing.
class ObjectTree {
 public:
  // Adds a group as the last child of `parent` (0: top level). Returns its ID.
  ItemId AddGroup(ItemId parent, std::string_view name);
  // Adds a feature object; `name` is the item's name in the tree. Fails when the object ID is
  // already taken (returns 0). Non-empty `wkb` is the feature's geometry as ISO well-known
  // binary (little-endian): the tree keeps a copy and the geometry's kind becomes Wkb.
  ItemId AddFeature(ItemId parent, std::string_view name, FeatureData data,
                    std::span<const std::uint8_t> wkb = {});
  // Adds an annotation (label) object with its own object ID; same rules as AddFeature.
  ItemId AddAnnotation(ItemId parent, std::string_view name, FeatureData data);
  // Adds an item that has no object.
  ItemId AddEmpty(ItemId parent, std::string_view name);
  // Adds a polygon item.
  ItemId AddPolygon(ItemId parent, std::string_view name);

  // Whether `id` names a live item.
  bool Exists(ItemId id) const;
  // What the item is (Empty for unknown IDs).
  ItemKind Kind(ItemId id) const;
  // The item's name in the tree.
  const std::string& Name(ItemId id) const;
  // The item's parent; 0 for top-level items.
  ItemId Parent(ItemId id) const;
  ItemId FirstChild(ItemId id) const;   // 0 when none; FirstChild(0) is the first top-level item
  ItemId NextSibling(ItemId id) const;  // 0 when none
  // The children of `id` in order (0: the top-level items).
  std::vector<ItemId> Children(ItemId id) const;
  // Whether the item is shown (items start visible).
  bool Visible(ItemId id) const;
  // Shows or hides the item.
  void SetVisible(ItemId id, bool visible);

  // The object data of a feature or annotation item; nullptr otherwise. The pointer stays valid
  // until objects are added or removed.
  const FeatureData* Feature(ItemId id) const;
  // Writable object data; the object ID (it is indexed) and the geometry reference must not
  // be changed through it.
  FeatureData* MutableFeature(ItemId id);
  // The well-known binary of a feature kept as Wkb; empty for any other geometry.
  std::span<const std::uint8_t> Wkb(const FeatureData& data) const {
    if (data.geometry.kind != GeometryKind::Wkb) return {};
    return geometries_.Get(data.geometry.handle, data.geometry.size);
  }
  // The item holding the object with ID text `objectId`; 0 when none (hash lookup).
  ItemId ItemOfObject(std::string_view objectId) const;
  // The first live item (lowest ID) named `name`; 0 when none (hash lookup).
  ItemId FindByName(std::string_view name) const;

  // Client data: key -> text per item.
  // The text under `key` on the item; empty when none.
  std::string ClientData(ItemId id, std::string_view key) const;
  // Stores (or replaces) the text under `key` on the item.
  void SetClientData(ItemId id, std::string_view key, std::string_view text);
  // Layer parameters (code -> number), as set through the layer object.
  // The parameter `code` of the item, if it was set.
  std::optional<double> LayerParam(ItemId id, std::int32_t code) const;
  // Stores (or replaces) the parameter `code` of the item.
  void SetLayerParam(ItemId id, std::int32_t code, double value);

  // Polygon vertices.
  // The polygon's vertices in order (none for other items).
  std::span<const Vertex> Vertices(ItemId id) const;
  // Appends a vertex to a polygon item.
  void AddVertex(ItemId id, Vertex v);
  // Replaces vertex `index` of a polygon; throws std::out_of_range when it does not exist.
  void SetVertex(ItemId id, std::size_t index, Vertex v);

  // Moves `id` to the end of `newParent`'s children; refuses (returns false) to move an item
  // into itself or its own subtree.
  bool Move(ItemId id, ItemId newParent);
  // Removes `id` and its subtree (iteratively: any depth is fine). The IDs stay used.
  void Remove(ItemId id);

  // Number of live items.
  std::size_t Size() const;
  // The highest ID handed out so far (0 when none); IDs above it are unknown.
  ItemId LastId() const { return static_cast<ItemId>(items_.size()) - 1; }
  // A counter that changes whenever items are added, removed or moved or object data is handed
  // out for writing; lets a viewer cache what it derives from the objects (the map extent).
  std::uint64_t Revision() const { return revision_; }
  // A counter that changes whenever anything a view of the tree shows changes: what Revision()
  // counts, plus visibility and polygon vertices; a map or tree view redraws when it moves.
  std::uint64_t ViewRevision() const { return revision_ + shownChanges_; }
  // Prepares room for `items` more items, `features` of them feature or annotation objects.
  void Reserve(std::size_t items, std::size_t features);

 private:
  // Flags of an item.
  enum : std::uint8_t { kLive = 1, kVisible = 2, kHasClientData = 4, kHasParams = 8 };
  // One tree item. Siblings form an intrusive doubly linked list; items of the same name form
  // another, in ID order, whose head is filed in the name index and whose head's namePrev is
  // the tail.
  struct Item {
    std::string name;                 // the item's name
    ItemId parent = 0;                // 0 for top-level items
    ItemId firstChild = 0;            // first of the ordered children
    ItemId lastChild = 0;             // last of the ordered children
    ItemId prev = 0;                  // previous sibling
    ItemId next = 0;                  // next sibling
    ItemId nameNext = 0;              // next item of the same name (higher ID)
    ItemId namePrev = 0;              // previous item of the same name; the tail for the head
    std::uint32_t feature = 0;        // slot in features_ for features and annotations
    ItemKind kind = ItemKind::Empty;  // what the item is
    std::uint8_t flags = 0;           // kLive | kVisible | ...
  };
  using KeyValues = std::vector<std::pair<std::string, std::string>>;
  using Params = std::vector<std::pair<std::int32_t, double>>;

  // The live item `id`, or nullptr.
  const Item* Live(ItemId id) const;
  Item* Live(ItemId id);
  // Creates an item as the last child of `parent`; 0 when the parent is unknown.
  ItemId Add(ItemId parent, std::string_view name, ItemKind kind);
  // Adds a feature or annotation object item.
  ItemId AddObject(ItemId parent, std::string_view name, ItemKind kind, FeatureData data,
                   std::span<const std::uint8_t> wkb);
  // Appends `id` to the children of `parent` (0: top level).
  void Link(ItemId id, ItemId parent);
  // Takes `id` out of its parent's children.
  void Unlink(ItemId id);
  // Takes a live item out of every index and frees its data, leaving it dead.
  void Kill(ItemId id);
  // Files `id` in the name index (at the tail of its name's chain).
  void IndexName(ItemId id);
  // Takes `id` out of the name index.
  void UnindexName(ItemId id);

  std::vector<Item> items_ = std::vector<Item>(1);    // by ID; [0] is the root of the top level
  std::vector<FeatureData> features_;                 // object data of feature/annotation items
  std::vector<std::uint32_t> freeFeatures_;           // slots of features_ free for reuse
  GeometryStore geometries_;                          // geometries kept as WKB
  FlatIndex byObjectId_;                              // object ID text -> item
  FlatIndex byName_;                                  // name -> lowest live item of that name
  std::unordered_map<ItemId, KeyValues> clientData_;  // client data of the few items with any
  std::unordered_map<ItemId, Params> params_;         // layer parameters
  std::unordered_map<ItemId, std::vector<Vertex>> vertices_;  // polygon vertices
  std::uint64_t revision_ = 0;                                // see Revision()
  std::uint64_t shownChanges_ = 0;  // visibility and vertex changes, for ViewRevision()
  std::size_t live_ = 0;            // number of live items
};

}  // namespace vx::viewer
