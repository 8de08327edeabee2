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

#include <absl/container/flat_hash_set.h>

#include "host/types.h"
#include "viewer/attribute_text.h"
#include "viewer/flat_index.h"
#include "viewer/record_arena.h"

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
  Wkb,       // ISO well-known binary, little-endian, kept with the object
};

// A feature's geometry as the tree describes it.
struct GeometryRef {
  GeometryKind kind = GeometryKind::Position;  // how it is kept
  bool hasZ = false;                           // Position: the point has a height
};

// The data of a feature or annotation object, as added and as read back whole.
struct FeatureData {
  std::string objectId;       // unique within the viewer
  double x = 0;               // easting or longitude
  double y = 0;               // northing or latitude
  double z = 0;               // height
  std::string attributeText;  // the "FieldsData" XML text (may be empty)
  GeometryRef geometry{};     // the geometry it was loaded with (a point by default)
};

// Where an object stands.
struct ObjectPosition {
  double x = 0;  // easting or longitude
  double y = 0;  // northing or latitude
  double z = 0;  // height
};

// A feature object whose attribute text follows a layout shared by its layer: the tree keeps
// the escaped values and writes the text when it is asked for, exactly as AttributeTextWriter
// writes it. The item is named after its object ID.
struct LayoutFeature {
  std::string_view objectId;                   // unique within the viewer
  ObjectPosition position;                     // where it stands
  std::uint32_t layout = 0;                    // from AddLayout
  std::optional<std::string_view> annotation;  // escaped AnnotationID attribute, when written
  std::span<const std::string_view> values;    // escaped values in field order (missing: empty)
  GeometryRef geometry{};                      // how its geometry is kept
  std::span<const std::uint8_t> wkb = {};      // the geometry's bytes, for GeometryKind::Wkb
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
  ObjectTree() = default;
  // The indexes read their keys back from the tree, so it stays where it was made.
  ObjectTree(const ObjectTree&) = delete;
  ObjectTree& operator=(const ObjectTree&) = delete;

  // Adds a group as the last child of `parent` (0: top level). Returns its ID.
  ItemId AddGroup(ItemId parent, std::string_view name);
  // Adds a feature object; `name` is the item's name in the tree. Fails when the object ID is
  // already taken (returns 0). Non-empty `wkb` is the feature's geometry as ISO well-known
  // binary (little-endian): the tree keeps a copy and the geometry's kind becomes Wkb (a kind
  // Wkb without bytes becomes Position).
  ItemId AddFeature(ItemId parent, std::string_view name, FeatureData data,
                    std::span<const std::uint8_t> wkb = {});
  // Adds a feature object named after its object ID whose text follows a layout; same rules.
  ItemId AddFeature(ItemId parent, const LayoutFeature& feature);
  // Adds an annotation (label) object with its own object ID; same rules as AddFeature.
  ItemId AddAnnotation(ItemId parent, std::string_view name, FeatureData data);
  // Files the tags of a layer's attribute texts for AddFeature; returns its number.
  std::uint32_t AddLayout(std::shared_ptr<const AttributeLayout> layout);
  // Adds an item that has no object.
  ItemId AddEmpty(ItemId parent, std::string_view name);
  // Adds a polygon item.
  ItemId AddPolygon(ItemId parent, std::string_view name);

  // Whether `id` names a live item.
  bool Exists(ItemId id) const;
  // What the item is (Empty for unknown IDs).
  ItemKind Kind(ItemId id) const;
  // The item's name in the tree. The view stays valid until items are added or removed.
  std::string_view Name(ItemId id) const;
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

  // The whole object data of a feature or annotation item (a copy); nullopt otherwise.
  std::optional<FeatureData> Feature(ItemId id) const;
  // Whether the item is a feature or annotation object.
  bool IsObject(ItemId id) const;
  // The object ID of a feature or annotation item; empty otherwise. The view stays valid until
  // items are added or removed.
  std::string_view ObjectId(ItemId id) const;
  // The position of a feature or annotation item; nullopt otherwise.
  std::optional<ObjectPosition> Position(ItemId id) const;
  // The attribute text of a feature or annotation item; empty otherwise. Safe to call from
  // several threads while the tree does not change.
  std::string AttributeText(ItemId id) const;
  // How the geometry of a feature or annotation item is kept (Position for other items).
  GeometryRef Geometry(ItemId id) const;
  // The well-known binary of a feature kept as Wkb; empty for any other geometry. The view
  // stays valid until items are added or removed.
  std::span<const std::uint8_t> Wkb(ItemId id) const;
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
  // A counter that changes whenever items are added, removed or moved; lets a viewer cache what it
  // derives from the objects (the map extent).
  std::uint64_t Revision() const { return revision_; }
  // A counter that changes whenever anything a view of the tree shows changes: what Revision()
  // counts, plus visibility and polygon vertices; a map or tree view redraws when it moves.
  std::uint64_t ViewRevision() const { return revision_ + shownChanges_; }
  // Prepares room for `items` more items, `features` of them feature or annotation objects.
  void Reserve(std::size_t items, std::size_t features);
  // Bytes held for items, objects and indexes (client data, parameters and vertices aside).
  std::size_t MemoryBytes() const;

 private:
  // Flags of an item.
  enum : std::uint8_t {
    kLive = 1,
    kVisible = 2,
    kHasClientData = 4,
    kHasParams = 8,
    kNamedById = 16,  // an object named after its object ID: no entry of its own by name
  };
  // One tree item. Siblings form an intrusive doubly linked list.
  struct Item {
    ItemId parent = 0;                // 0 for top-level items
    ItemId firstChild = 0;            // first of the ordered children
    ItemId lastChild = 0;             // last of the ordered children
    ItemId prev = 0;                  // previous sibling
    ItemId next = 0;                  // next sibling
    std::uint32_t object = 0;         // slot in objects_ for features and annotations
    std::uint32_t name = 0;           // slot in names_ unless kNamedById
    ItemKind kind = ItemKind::Empty;  // what the item is
    std::uint8_t flags = 0;           // kLive | kVisible | ...
  };
  // The name of an item not named by its object ID. Items of the same name form a chain in ID
  // order, whose head is filed in the name index and whose head's prev is the tail.
  struct NameEntry {
    std::string text;  // the name
    ItemId next = 0;   // next item of the same name (higher ID)
    ItemId prev = 0;   // previous item of the same name; the tail for the head
  };
  // A feature or annotation object: its position and its record in records_, which holds the
  // layout number (0: the text is kept whole), the object ID, then the whole text, or the
  // annotation ID (its length plus one, 0 for none) and the escaped values, then the geometry:
  // its kind, and the height flag of a Position or the bytes of a Wkb.
  struct Object {
    ObjectPosition position;
    RecordArena::Position record = 0;
  };
  using KeyValues = std::vector<std::pair<std::string, std::string>>;
  using Params = std::vector<std::pair<std::int32_t, double>>;

  // The live item `id`, or nullptr.
  const Item* Live(ItemId id) const;
  Item* Live(ItemId id);
  // The live feature or annotation item `id`, or nullptr.
  const Item* LiveObject(ItemId id) const;
  // Creates an item as the last child of `parent`; 0 when the parent is unknown. With
  // `namedById` the name is the object ID of the object slot `object`.
  ItemId Add(ItemId parent, std::string_view name, ItemKind kind, bool namedById = false,
             std::uint32_t object = 0);
  // Adds a feature or annotation object item with a whole text.
  ItemId AddObject(ItemId parent, std::string_view name, ItemKind kind, FeatureData data,
                   std::span<const std::uint8_t> wkb);
  // Bytes the geometry part of a record takes.
  static std::size_t GeometrySize(GeometryRef geometry, std::span<const std::uint8_t> wkb);
  // Writes the geometry part of a record at `out`; returns the byte after it.
  static char* PutGeometry(char* out, GeometryRef geometry, std::span<const std::uint8_t> wkb);
  // The byte after the text part of the record at `at` (where its geometry part starts).
  const char* PastText(RecordArena::Position at) const;
  // A free object slot holding `object`.
  std::uint32_t NewObject(const Object& object);
  // The object ID of the object item `id` (live or being removed).
  std::string_view IndexedId(ItemId id) const {
    return RecordId(objects_[items_[static_cast<std::size_t>(id)].object].record);
  }
  // The object ID in the record at `at`.
  std::string_view RecordId(RecordArena::Position at) const;
  // Bytes of the record at `at`.
  std::size_t RecordSize(RecordArena::Position at) const;
  // Appends the attribute text in the record at `at`.
  void AppendRecordText(RecordArena::Position at, std::string& out) const;
  // Copies the live records into a fresh arena once released ones hold most of it.
  void CompactRecords();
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
  // The first live item filed in the name index under `name`; 0 when none.
  ItemId FindNamed(std::string_view name) const;

  std::vector<Item> items_ = std::vector<Item>(1);  // by ID; [0] is the root of the top level
  // The object ID index holds item IDs, hashed and compared by their object IDs; an ID text
  // finds its item directly.
  struct ObjectIdHash {
    using is_transparent = void;
    const ObjectTree* tree;
    std::size_t operator()(ItemId id) const { return absl::HashOf(tree->IndexedId(id)); }
    std::size_t operator()(std::string_view key) const { return absl::HashOf(key); }
  };
  struct ObjectIdEq {
    using is_transparent = void;
    const ObjectTree* tree;
    std::string_view Key(ItemId id) const { return tree->IndexedId(id); }
    static std::string_view Key(std::string_view key) { return key; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return Key(a) == Key(b);
    }
  };

  std::vector<Object> objects_;             // feature and annotation objects
  std::vector<std::uint32_t> freeObjects_;  // slots of objects_ free for reuse
  RecordArena records_;                     // object IDs and texts of the objects
  std::vector<std::shared_ptr<const AttributeLayout>> layouts_ = {nullptr};  // [0]: none
  std::vector<NameEntry> names_ = std::vector<NameEntry>(1);  // names of items; [0] is unused
  std::vector<std::uint32_t> freeNames_;                      // slots of names_ free for reuse
  absl::flat_hash_set<ItemId, ObjectIdHash, ObjectIdEq> byObjectId_{
      0, ObjectIdHash{this}, ObjectIdEq{this}};       // object ID text -> item
  FlatIndex byName_;                                  // name -> lowest live item of that name
  std::unordered_map<ItemId, KeyValues> clientData_;  // client data of the few items with any
  std::unordered_map<ItemId, Params> params_;         // layer parameters
  std::unordered_map<ItemId, std::vector<Vertex>> vertices_;  // polygon vertices
  std::uint64_t revision_ = 0;                                // see Revision()
  std::uint64_t shownChanges_ = 0;  // visibility and vertex changes, for ViewRevision()
  std::size_t live_ = 0;            // number of live items
};

}  // namespace vx::viewer
