// The reference viewer's object tree: groups, feature objects, annotation (label) objects,
// polygons and items without an object, with 32-bit item IDs assigned 1, 2, 3, ... in creation
// order and never reused. Children are ordered; every tree operation is O(1) per item apart from
// deleting a subtree, which is linear in its size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/types.h"
#include "platform/large_block.h"
#include "viewer/tree/attribute_text.h"
#include "viewer/tree/flat_index.h"
#include "viewer/tree/record_arena.h"
#include "viewer/tree/tree_recorder.h"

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

// What a walk over the tree does after visiting an item.
enum class WalkStep : std::uint8_t {
  Into,  // on to the item's children, then onwards
  Over,  // onwards, leaving the item's children out
  Stop,  // ends the walk
};

class FeatureBatch;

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
  // Adds the features of `batch` from row `from` up to (not including) row `until`, in order,
  // as AddFeature would add each; stops at the first whose object ID is taken. Returns the
  // index of the first row not added (`until`, or the batch's size, when all were); nothing is
  // added when `parent` is neither 0 nor live.
  std::size_t AddFeatures(ItemId parent, FeatureBatch& batch, std::size_t from = 0,
                          std::size_t until = std::size_t(-1));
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
  // Where an item stands: its parent and the siblings before and after it (0: none).
  struct Place {
    ItemId parent = 0, prev = 0, next = 0;
  };
  // Where `id` stands; all 0 when it is not live.
  Place PlaceOf(ItemId id) const;
  // Whether `item`, a child of `gap.parent`, stands before the gap between `gap.prev` and
  // `gap.next`, children of it side by side (0 for the start or the end); nullopt when `item`
  // or those two are not, or no longer are, placed so. Looks out from `item` both ways: as
  // many steps as it stands away from the gap.
  std::optional<bool> StandsBefore(ItemId item, const Place& gap) const;
  // The children of `id` in order (0: the top-level items).
  std::vector<ItemId> Children(ItemId id) const;
  // Calls `visit(id, depth)` for `root` (at depth 0) and the items below it in pre-order: each
  // item before its children, children in order. `root` 0 walks every item, the top-level
  // ones at depth 0; an unknown `root` nothing. `visit` returns a WalkStep, or nothing to walk
  // into every item; it must not add, remove or move items. Any depth is fine.
  template <typename Visit>
  void Walk(ItemId root, Visit&& visit) const {
    if (root == 0 || Live(root)) WalkLinks(root, visit);
  }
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
  // The same, appended to `out` (which keeps its room for the next text).
  void AppendAttributeText(ItemId id, std::string& out) const;
  // How the geometry of a feature or annotation item is kept (Position for other items).
  GeometryRef Geometry(ItemId id) const;
  // Whether feature or annotation item `id` stands where its position says: false for a feature
  // without a geometry, whose position is the origin all the same.
  bool Placed(ItemId id) const { return Geometry(id).kind != GeometryKind::None; }
  // The well-known binary of a feature kept as Wkb; empty for any other geometry. The view
  // stays valid until items are added or removed.
  std::span<const std::uint8_t> Wkb(ItemId id) const;
  // The item holding the object with ID text `objectId`; 0 when none (hash lookup).
  ItemId ItemOfObject(std::string_view objectId) const;
  // The same, trying the items `guesses` first and then the items up to kNearby IDs either side
  // of each of `around`, nearest first: a caller that walks objects in tree order, taking some
  // and leaving others, finds the next one a few items on from the last without a hash lookup.
  ItemId ItemOfObject(std::string_view objectId, std::span<const ItemId> guesses,
                      std::span<const ItemId> around = {}) const;
  // Asks the processor to fetch what looking up the objects of items from + step,
  // from + 2 * step and from + 3 * step reads, each a stage further on the longer it has until
  // its turn: a caller that walks objects in steps of about `step` items calls it after each.
  // No effect on anything else.
  // Steps shorter than kNextDoor fetch nothing.
  void PrefetchAhead(ItemId from, ItemId step) const noexcept;
  static constexpr ItemId kNextDoor = 4;
  // How far either side of an item ItemOfObject looks.
  static constexpr ItemId kNearby = 32;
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
  // The same, before `before` when it is a child of `newParent` (else at the end).
  bool Move(ItemId id, ItemId newParent, ItemId before);
  // Removes `id` and its subtree (iteratively: any depth is fine). The IDs stay used. While a
  // recorder is set the subtree is detached instead (see Detach) and the recorder told.
  void Remove(ItemId id);

  // Keeping a record of the changes (the viewer's undo journal).
  // Tells `recorder` (nullptr: nobody) of every change from now on (see TreeRecorder).
  void SetRecorder(TreeRecorder* recorder) { recorder_ = recorder; }
  // Takes `id` and its subtree out of the tree as Remove does (every query and lookup then
  // knows them no more), but keeps them whole under their IDs, for Restore or Discard. The
  // recorder is not told. False when `id` is not live.
  bool Detach(ItemId id);
  // Whether `id` is an item Detach took out (and neither Restore nor Discard has seen since).
  bool IsDetached(ItemId id) const;
  // Puts the subtree Detach took out at `id` back under `parent`, before `before` when that is
  // a child of `parent` (else at the end), with its IDs, names, objects, visibility and data as
  // they were. False, and nothing changes, when `parent` is neither 0 nor live, `id` is not
  // detached, or an object ID of the subtree has been taken meanwhile. The recorder is not told.
  bool Restore(ItemId id, ItemId parent, ItemId before);
  // Frees the subtree Detach took out at `id`.
  void Discard(ItemId id);
  // Removes the client data under `key` of `id` (the recorder is not told).
  void EraseClientData(ItemId id, std::string_view key);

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
  friend class FeatureBatch;
  // Flags of an item.
  enum : std::uint8_t {
    kLive = 1,
    kVisible = 2,
    kHasClientData = 4,
    kHasParams = 8,
    kNamedById = 16,  // an object named after its object ID: no entry of its own by name
    kDetached = 32,   // taken out by Detach, kept for Restore: not live, in no index
  };
  // One tree item. Siblings form an intrusive doubly linked list whose first item's prev is
  // the last, so that appending takes no field of the parent's for the last child.
  struct Item {
    ItemId parent = 0;                // 0 for top-level items
    ItemId firstChild = 0;            // first of the ordered children
    ItemId prev = 0;                  // previous sibling; for the first child, the last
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
  // Its height is kept apart (heights_), as most data has none.
  struct Object {
    double x = 0;
    double y = 0;
    RecordArena::Position record = 0;
  };
  // Hashes a key given as any text, so that a lookup by view makes no string.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // An item's client data: key -> text, looked up by hash (a scene may give one item many keys).
  using KeyValues = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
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
  // Bytes of the record of a feature with `fields` fields in a layout.
  static std::size_t LayoutRecordSize(const LayoutFeature& feature, std::size_t fields);
  // Writes that record at `out`.
  static void PutLayoutRecord(char* out, const LayoutFeature& feature, std::size_t fields);
  // The object ID in the record at `record`.
  static std::string_view IdOfRecord(const char* record);
  // Bytes the geometry part of a record takes.
  static std::size_t GeometrySize(GeometryRef geometry, std::span<const std::uint8_t> wkb);
  // Writes the geometry part of a record at `out`; returns the byte after it.
  static char* PutGeometry(char* out, GeometryRef geometry, std::span<const std::uint8_t> wkb);
  // The byte after the text part of the record at `at` (where its geometry part starts).
  const char* PastText(RecordArena::Position at) const;
  // A free object slot holding an object at `position` with its record at `record`.
  std::uint32_t NewObject(const ObjectPosition& position, RecordArena::Position record);
  // The position of the object in slot `slot`.
  ObjectPosition PositionOf(std::uint32_t slot) const {
    const Object& o = objects_[slot];
    return {o.x, o.y, slot < heights_.size() ? heights_[slot] : 0.0};
  }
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
  // Appends `id` to the children of `parent` (0: top level); before `before` when that is one
  // of them.
  void Link(ItemId id, ItemId parent, ItemId before = 0);
  // Walk's steps over the links from `root`, live or detached (0: the top level). The links
  // stay intact while a visit changes what an item holds, kills or revives it.
  template <typename Visit>
  void WalkLinks(ItemId root, Visit&& visit) const;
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
  // The live object item filed in the object ID index under `hash` whose object ID is
  // `objectId`; 0 when none.
  ItemId FindObject(std::string_view objectId, std::uint32_t hash) const;
  // Files object item `id` under `hash` (of its object ID) in the object ID index and keeps its
  // fingerprint.
  void IndexObject(ItemId id, std::uint32_t hash);
  // The fingerprint kept of an object ID with `hash`; never 0, which items without one have.
  static std::uint16_t Fingerprint(std::uint32_t hash) {
    return static_cast<std::uint16_t>(hash >> 16 | 1);
  }
  // Whether `id` is a live object item whose object ID, with `hash` and fingerprint `print`,
  // is `objectId`; the object's record is read only when the fingerprints agree.
  bool HoldsObject(ItemId id, std::string_view objectId, std::uint16_t print) const;
  // Leaves the object ID index's entry of `id`, an object item that stops being live, for a
  // later sweep (lookups pass over it), and sweeps once such entries are many.
  void Unindex(ItemId id);
  // Whether the index's entry of `id` is one left for the sweep.
  bool Unindexed(ItemId id) const {
    const auto i = static_cast<std::size_t>(id);
    return i / 64 < unindexed_.size() && (unindexed_[i / 64] >> (i % 64) & 1) != 0;
  }

  std::vector<Item> items_ = std::vector<Item>(1);  // by ID; [0] is the root of the top level
  std::vector<Object> objects_;                     // feature and annotation objects
  // The heights of the objects by slot, once any object has one other than 0 (empty before).
  std::vector<double> heights_;
  std::vector<std::uint32_t> freeObjects_;  // slots of objects_ free for reuse
  RecordArena records_;                     // object IDs and texts of the objects
  std::vector<std::shared_ptr<const AttributeLayout>> layouts_ = {nullptr};  // [0]: none
  std::vector<NameEntry> names_ = std::vector<NameEntry>(1);  // names of items; [0] is unused
  std::vector<std::uint32_t> freeNames_;                      // slots of names_ free for reuse
  // Object ID text -> item: the hash of each ID beside its item, so that a search reads an
  // object's record only when the hashes agree.
  FlatIndex byObjectId_;
  // A fingerprint of the object ID of each object item, by item ID (0 for other items), so
  // that a lookup near a known item passes over the wrong ones without reading their records.
  std::vector<std::uint16_t> fingerprints_;
  // Objects that are no longer live but still have their entry in byObjectId_, a bit per item
  // ID: removing many objects one after another would otherwise read a slot of the index far
  // from the last for each, and the entries are swept out together instead.
  std::vector<std::uint64_t> unindexed_;
  std::size_t unindexedCount_ = 0;                    // bits set in unindexed_
  FlatIndex byName_;                                  // name -> lowest live item of that name
  std::unordered_map<ItemId, KeyValues> clientData_;  // client data of the few items with any
  std::unordered_map<ItemId, Params> params_;         // layer parameters
  std::unordered_map<ItemId, std::vector<Vertex>> vertices_;  // polygon vertices
  std::uint64_t revision_ = 0;                                // see Revision()
  std::uint64_t shownChanges_ = 0;    // visibility and vertex changes, for ViewRevision()
  std::size_t live_ = 0;              // number of live items
  TreeRecorder* recorder_ = nullptr;  // told of every change, when set
};

template <typename Visit>
void ObjectTree::WalkLinks(ItemId root, Visit&& visit) const {
  const auto item = [this](ItemId id) -> const Item& {
    return items_[static_cast<std::size_t>(id)];
  };
  int depth = 0;
  ItemId at = root != 0 ? root : item(0).firstChild;
  while (at != 0) {
    WalkStep step = WalkStep::Into;
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, ItemId, int>>)
      visit(at, depth);
    else
      step = visit(at, depth);
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::Into && item(at).firstChild != 0) {
      at = item(at).firstChild;
      ++depth;
      continue;
    }
    // The next sibling, or the next sibling of the nearest ancestor below `root`.
    while (at != root && item(at).next == 0) {
      at = item(at).parent;
      --depth;
    }
    at = at == root ? 0 : item(at).next;
  }
}

// Feature objects of one layout whose records are written apart from the tree (on another
// thread, for one) and added to it by ObjectTree::AddFeatures, which takes the records' memory
// over instead of copying them.
class FeatureBatch {
 public:
  // An empty batch of features of layout `layout` (from ObjectTree::AddLayout), which has
  // `fields` fields.
  FeatureBatch(std::uint32_t layout, std::size_t fields) : layout_(layout), fields_(fields) {}

  // Makes room for `rows` features of `bytes` bytes of records in all.
  void Reserve(std::size_t rows, std::size_t bytes) {
    entries_.reserve(rows);
    building_.reserve(bytes);
  }
  // Appends a feature as ObjectTree::AddFeature takes it; its `layout` is the batch's. Throws
  // std::out_of_range for more values than fields, std::logic_error once sealed.
  void Add(const LayoutFeature& feature);
  // Moves the records into a block of their exact size: the batch takes no more features.
  // AddFeatures seals a batch that is not sealed yet.
  void Seal();
  // Number of features.
  std::size_t Size() const { return entries_.size(); }
  // Feature `row` as added, its views pointing into the batch's records (the values into
  // `values`); its geometry's kind is what the tree keeps. The views stay valid while the batch
  // lives, or, once a tree has taken its records, until that tree removes items.
  LayoutFeature Row(std::size_t row, std::vector<std::string_view>& values) const;

 private:
  friend class ObjectTree;
  struct Entry {
    ObjectPosition position;  // where it stands
    std::size_t begin;        // where its record starts in the records
    std::uint32_t hash;       // the hash of its object ID
  };
  // The records, sealed or not.
  const char* Records() const { return sealed_ ? records_ : building_.data(); }
  // Bytes of the records.
  std::size_t RecordBytes() const { return sealed_ ? size_ : building_.size(); }

  std::uint32_t layout_;                          // the layout of every feature
  std::size_t fields_;                            // its number of fields
  std::string building_;                          // the records side by side, until sealed
  std::optional<LargeBlock> block_;               // the sealed records, until a tree takes them
  const char* records_ = nullptr;                 // the sealed records, wherever they are
  std::size_t size_ = 0;                          // bytes of the sealed records
  bool sealed_ = false;                           // see Seal
  std::optional<RecordArena::Position> adopted_;  // where a tree took the records to
  std::vector<Entry> entries_;                    // per feature
};

}  // namespace vx::viewer
