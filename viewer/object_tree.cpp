#include "viewer/object_tree.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vx::viewer {

namespace {

// The height flag in a record's geometry byte, above the kind.
constexpr int kHasZBit = 0x10;

// The kind in a record's geometry byte.
GeometryKind GeometryKindOf(char byte) {
  return static_cast<GeometryKind>(byte & 0x0F);
}

// Which geometry an added object keeps: bytes make it Wkb, a Wkb without bytes is its position.
GeometryRef KeptGeometry(GeometryRef geometry, std::span<const std::uint8_t> wkb) {
  if (!wkb.empty()) return {GeometryKind::Wkb, false};
  if (geometry.kind == GeometryKind::Wkb) return {};
  return geometry;
}

}  // namespace

const ObjectTree::Item* ObjectTree::Live(ItemId id) const {
  if (id <= 0 || static_cast<std::size_t>(id) >= items_.size()) return nullptr;
  const Item& item = items_[static_cast<std::size_t>(id)];
  return (item.flags & kLive) ? &item : nullptr;
}

ObjectTree::Item* ObjectTree::Live(ItemId id) {
  return const_cast<Item*>(static_cast<const ObjectTree&>(*this).Live(id));
}

const ObjectTree::Item* ObjectTree::LiveObject(ItemId id) const {
  const Item* item = Live(id);
  if (!item || (item->kind != ItemKind::Feature && item->kind != ItemKind::Annotation))
    return nullptr;
  return item;
}

void ObjectTree::Reserve(std::size_t items, std::size_t features) {
  items_.reserve(items_.size() + items);
  objects_.reserve(objects_.size() + features);
  byObjectId_.reserve(byObjectId_.size() + features);
}

std::size_t ObjectTree::MemoryBytes() const {
  return items_.capacity() * sizeof(Item) + objects_.capacity() * sizeof(Object) +
         names_.capacity() * sizeof(NameEntry) + records_.CapacityBytes() +
         byObjectId_.capacity() * (sizeof(ItemId) + 1) + byName_.MemoryBytes();
}

ItemId ObjectTree::Add(ItemId parent, std::string_view name, ItemKind kind, bool namedById,
                       std::uint32_t object) {
  static_assert(sizeof(Item) <= 32, "a million items should stay near 32 MB");
  if (parent != 0 && !Live(parent)) return 0;
  const auto id = static_cast<ItemId>(items_.size());
  Item& item = items_.emplace_back();
  item.kind = kind;
  item.flags = kLive | kVisible;
  item.object = object;
  if (namedById) {
    item.flags |= kNamedById;
  } else {
    if (!freeNames_.empty()) {
      item.name = freeNames_.back();
      freeNames_.pop_back();
    } else {
      item.name = static_cast<std::uint32_t>(names_.size());
      names_.emplace_back();
    }
    names_[item.name].text.assign(name);
    IndexName(id);
  }
  Link(id, parent);
  ++live_;
  ++revision_;
  return id;
}

std::uint32_t ObjectTree::NewObject(const Object& object) {
  if (!freeObjects_.empty()) {
    const std::uint32_t slot = freeObjects_.back();
    freeObjects_.pop_back();
    objects_[slot] = object;
    return slot;
  }
  objects_.push_back(object);
  return static_cast<std::uint32_t>(objects_.size() - 1);
}

std::size_t ObjectTree::GeometrySize(GeometryRef geometry, std::span<const std::uint8_t> wkb) {
  if (geometry.kind == GeometryKind::Wkb)
    return 1 + record::TextSize({reinterpret_cast<const char*>(wkb.data()), wkb.size()});
  return 1;
}

char* ObjectTree::PutGeometry(char* out, GeometryRef geometry, std::span<const std::uint8_t> wkb) {
  // One byte: the kind, with the height flag above it.
  *out++ = static_cast<char>(static_cast<int>(geometry.kind) | (geometry.hasZ ? kHasZBit : 0));
  if (geometry.kind == GeometryKind::Wkb)
    return record::PutText(out, {reinterpret_cast<const char*>(wkb.data()), wkb.size()});
  return out;
}

ItemId ObjectTree::AddObject(ItemId parent, std::string_view name, ItemKind kind, FeatureData data,
                             std::span<const std::uint8_t> wkb) {
  if (ItemOfObject(data.objectId) != 0) return 0;
  if (parent != 0 && !Live(parent)) return 0;
  Object object{{data.x, data.y, data.z}, 0};
  const GeometryRef geometry = KeptGeometry(data.geometry, wkb);
  const std::size_t size = record::NumberSize(0) + record::TextSize(data.objectId) +
                           record::TextSize(data.attributeText) + GeometrySize(geometry, wkb);
  char* out = records_.Allocate(size, object.record);
  out = record::PutNumber(out, 0);
  out = record::PutText(out, data.objectId);
  out = record::PutText(out, data.attributeText);
  PutGeometry(out, geometry, wkb);
  const std::uint32_t slot = NewObject(object);
  const ItemId id = Add(parent, name, kind, name == data.objectId, slot);
  byObjectId_.insert(id);
  return id;
}

ItemId ObjectTree::AddFeature(ItemId parent, const LayoutFeature& feature) {
  if (ItemOfObject(feature.objectId) != 0) return 0;
  if (parent != 0 && !Live(parent)) return 0;
  if (feature.layout == 0 || feature.layout >= layouts_.size())
    throw std::out_of_range("ObjectTree::AddFeature: no layout " + std::to_string(feature.layout));
  const std::size_t fields = layouts_[feature.layout]->FieldCount();
  if (feature.values.size() > fields)
    throw std::out_of_range("ObjectTree::AddFeature: more values than fields");
  std::size_t size = record::NumberSize(feature.layout) + record::TextSize(feature.objectId);
  size += feature.annotation
              ? record::NumberSize(feature.annotation->size() + 1) + feature.annotation->size()
              : 1;
  for (const std::string_view value : feature.values)
    size += record::TextSize(value);
  size += fields - feature.values.size();  // the missing values: empty
  const GeometryRef geometry = KeptGeometry(feature.geometry, feature.wkb);
  size += GeometrySize(geometry, feature.wkb);
  Object object{feature.position, 0};
  char* out = records_.Allocate(size, object.record);
  out = record::PutNumber(out, feature.layout);
  out = record::PutText(out, feature.objectId);
  if (feature.annotation) {
    out = record::PutNumber(out, feature.annotation->size() + 1);
    std::memcpy(out, feature.annotation->data(), feature.annotation->size());
    out += feature.annotation->size();
  } else {
    out = record::PutNumber(out, 0);
  }
  for (std::size_t i = 0; i < fields; ++i)
    out = record::PutText(out, i < feature.values.size() ? feature.values[i] : std::string_view());
  PutGeometry(out, geometry, feature.wkb);
  const std::uint32_t slot = NewObject(object);
  const ItemId id = Add(parent, {}, ItemKind::Feature, true, slot);
  byObjectId_.insert(id);
  return id;
}

ItemId ObjectTree::AddGroup(ItemId parent, std::string_view name) {
  return Add(parent, name, ItemKind::Group);
}

ItemId ObjectTree::AddFeature(ItemId parent, std::string_view name, FeatureData data,
                              std::span<const std::uint8_t> wkb) {
  return AddObject(parent, name, ItemKind::Feature, std::move(data), wkb);
}

ItemId ObjectTree::AddAnnotation(ItemId parent, std::string_view name, FeatureData data) {
  return AddObject(parent, name, ItemKind::Annotation, std::move(data), {});
}

ItemId ObjectTree::AddEmpty(ItemId parent, std::string_view name) {
  return Add(parent, name, ItemKind::Empty);
}

ItemId ObjectTree::AddPolygon(ItemId parent, std::string_view name) {
  return Add(parent, name, ItemKind::Polygon);
}

std::uint32_t ObjectTree::AddLayout(std::shared_ptr<const AttributeLayout> layout) {
  layouts_.push_back(std::move(layout));
  return static_cast<std::uint32_t>(layouts_.size() - 1);
}

std::string_view ObjectTree::RecordId(RecordArena::Position at) const {
  const char* in = records_.At(at);
  record::GetNumber(in);
  return record::GetText(in);
}

const char* ObjectTree::PastText(RecordArena::Position at) const {
  const char* in = records_.At(at);
  const auto layout = static_cast<std::size_t>(record::GetNumber(in));
  record::GetText(in);
  if (layout == 0) {
    record::GetText(in);
  } else {
    const auto annotation = static_cast<std::size_t>(record::GetNumber(in));
    if (annotation > 0) in += annotation - 1;
    for (std::size_t i = 0; i < layouts_[layout]->FieldCount(); ++i)
      record::GetText(in);
  }
  return in;
}

std::size_t ObjectTree::RecordSize(RecordArena::Position at) const {
  const char* in = PastText(at);
  if (GeometryKindOf(*in++) == GeometryKind::Wkb) record::GetText(in);
  return static_cast<std::size_t>(in - records_.At(at));
}

GeometryRef ObjectTree::Geometry(ItemId id) const {
  const Item* item = LiveObject(id);
  if (!item) return {};
  const char* in = PastText(objects_[item->object].record);
  return {GeometryKindOf(*in), (*in & kHasZBit) != 0};
}

std::span<const std::uint8_t> ObjectTree::Wkb(ItemId id) const {
  const Item* item = LiveObject(id);
  if (!item) return {};
  const char* in = PastText(objects_[item->object].record);
  if (GeometryKindOf(*in++) != GeometryKind::Wkb) return {};
  const std::string_view bytes = record::GetText(in);
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

void ObjectTree::AppendRecordText(RecordArena::Position at, std::string& out) const {
  const char* in = records_.At(at);
  const auto layout = static_cast<std::size_t>(record::GetNumber(in));
  record::GetText(in);
  if (layout == 0) {
    out += record::GetText(in);
    return;
  }
  const AttributeLayout& tags = *layouts_[layout];
  const auto annotation = static_cast<std::size_t>(record::GetNumber(in));
  // The values are read twice: once for the size, then for the text.
  const char* values = in + (annotation > 0 ? annotation - 1 : 0);
  std::size_t size = tags.TagBytes() + (annotation > 0 ? annotation + 15 : 0);
  const char* v = values;
  for (std::size_t i = 0; i < tags.FieldCount(); ++i)
    size += record::GetText(v).size();
  const std::size_t start = out.size();
  if (annotation > 0) {
    const std::string_view id(in, annotation - 1);
    tags.Open(out, &id);
  } else {
    tags.Open(out, nullptr);
  }
  // The rest is written straight into the text, sized once.
  const std::size_t open = out.size() - start;
  out.resize(start + size);
  tags.PutFields(out.data() + start + open, [&values] { return record::GetText(values); });
}

void ObjectTree::CompactRecords() {
  if (records_.ReleasedBytes() < (std::size_t{1} << 20) ||
      records_.ReleasedBytes() * 2 < records_.UsedBytes())
    return;
  RecordArena fresh;
  for (std::size_t id = 1; id < items_.size(); ++id) {
    const Item& item = items_[id];
    if (!(item.flags & kLive) ||
        (item.kind != ItemKind::Feature && item.kind != ItemKind::Annotation))
      continue;
    Object& object = objects_[item.object];
    const std::size_t size = RecordSize(object.record);
    RecordArena::Position at = 0;
    std::memcpy(fresh.Allocate(size, at), records_.At(object.record), size);
    object.record = at;
  }
  records_ = std::move(fresh);
}

void ObjectTree::Link(ItemId id, ItemId parent) {
  Item& item = items_[static_cast<std::size_t>(id)];
  Item& p = items_[static_cast<std::size_t>(parent)];
  item.parent = parent;
  item.prev = p.lastChild;
  item.next = 0;
  if (p.lastChild != 0)
    items_[static_cast<std::size_t>(p.lastChild)].next = id;
  else
    p.firstChild = id;
  p.lastChild = id;
}

void ObjectTree::Unlink(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  Item& p = items_[static_cast<std::size_t>(item.parent)];
  if (item.prev != 0)
    items_[static_cast<std::size_t>(item.prev)].next = item.next;
  else
    p.firstChild = item.next;
  if (item.next != 0)
    items_[static_cast<std::size_t>(item.next)].prev = item.prev;
  else
    p.lastChild = item.prev;
  item.prev = item.next = 0;
}

void ObjectTree::IndexName(ItemId id) {
  NameEntry& item = names_[items_[static_cast<std::size_t>(id)].name];
  const std::uint32_t hash = FlatIndex::Hash(item.text);
  const ItemId head = FindNamed(item.text);
  if (head == 0) {
    item.prev = id;  // a chain of one: the head is its own tail
    item.next = 0;
    byName_.Insert(id, hash);
    return;
  }
  // IDs only grow, so appending at the tail keeps the chain in ID order.
  NameEntry& h = names_[items_[static_cast<std::size_t>(head)].name];
  NameEntry& tail = names_[items_[static_cast<std::size_t>(h.prev)].name];
  tail.next = id;
  item.prev = h.prev;
  item.next = 0;
  h.prev = id;
}

void ObjectTree::UnindexName(ItemId id) {
  const auto nameOf = [this](ItemId i) -> NameEntry& {
    return names_[items_[static_cast<std::size_t>(i)].name];
  };
  NameEntry& item = nameOf(id);
  const std::uint32_t hash = FlatIndex::Hash(item.text);
  const ItemId head = FindNamed(item.text);
  NameEntry& h = nameOf(head);
  if (head == id) {
    if (item.next == 0) {
      byName_.Erase(id, hash);
    } else {
      nameOf(item.next).prev = item.prev;
      byName_.Replace(id, item.next, hash);
    }
  } else {
    nameOf(item.prev).next = item.next;
    if (item.next != 0)
      nameOf(item.next).prev = item.prev;
    else
      h.prev = item.prev;  // the tail left: the head learns the new tail
  }
  item.next = item.prev = 0;
}

void ObjectTree::Kill(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  if (!(item.flags & kNamedById)) {
    UnindexName(id);
    std::string().swap(names_[item.name].text);
    freeNames_.push_back(item.name);
  }
  if (item.kind == ItemKind::Feature || item.kind == ItemKind::Annotation) {
    const Object& object = objects_[item.object];
    byObjectId_.erase(id);
    records_.Release(RecordSize(object.record));
    freeObjects_.push_back(item.object);
  }
  if (item.flags & kHasClientData) clientData_.erase(id);
  if (item.flags & kHasParams) params_.erase(id);
  if (item.kind == ItemKind::Polygon) vertices_.erase(id);
  item.flags = 0;
  --live_;
}

bool ObjectTree::Exists(ItemId id) const {
  return Live(id) != nullptr;
}

ItemKind ObjectTree::Kind(ItemId id) const {
  const Item* item = Live(id);
  return item ? item->kind : ItemKind::Empty;
}

std::string_view ObjectTree::Name(ItemId id) const {
  const Item* item = Live(id);
  if (!item) return {};
  if (item->flags & kNamedById) return RecordId(objects_[item->object].record);
  return names_[item->name].text;
}

ItemId ObjectTree::Parent(ItemId id) const {
  const Item* item = Live(id);
  return item ? item->parent : 0;
}

ItemId ObjectTree::FirstChild(ItemId id) const {
  if (id == 0) return items_[0].firstChild;
  const Item* item = Live(id);
  return item ? item->firstChild : 0;
}

ItemId ObjectTree::NextSibling(ItemId id) const {
  const Item* item = Live(id);
  return item ? item->next : 0;
}

std::vector<ItemId> ObjectTree::Children(ItemId id) const {
  std::vector<ItemId> out;
  for (ItemId c = FirstChild(id); c != 0; c = items_[static_cast<std::size_t>(c)].next)
    out.push_back(c);
  return out;
}

bool ObjectTree::Visible(ItemId id) const {
  const Item* item = Live(id);
  return item && (item->flags & kVisible);
}

void ObjectTree::SetVisible(ItemId id, bool visible) {
  Item* item = Live(id);
  if (!item) return;
  ++shownChanges_;
  if (visible)
    item->flags |= kVisible;
  else
    item->flags &= static_cast<std::uint8_t>(~kVisible);
}

std::optional<FeatureData> ObjectTree::Feature(ItemId id) const {
  const Item* item = LiveObject(id);
  if (!item) return std::nullopt;
  const Object& object = objects_[item->object];
  FeatureData data{std::string(RecordId(object.record)),
                   object.position.x,
                   object.position.y,
                   object.position.z,
                   {}};
  AppendRecordText(object.record, data.attributeText);
  return data;
}

bool ObjectTree::IsObject(ItemId id) const {
  return LiveObject(id) != nullptr;
}

std::string_view ObjectTree::ObjectId(ItemId id) const {
  const Item* item = LiveObject(id);
  return item ? RecordId(objects_[item->object].record) : std::string_view();
}

std::optional<ObjectPosition> ObjectTree::Position(ItemId id) const {
  const Item* item = LiveObject(id);
  if (!item) return std::nullopt;
  return objects_[item->object].position;
}

std::string ObjectTree::AttributeText(ItemId id) const {
  std::string text;
  if (const Item* item = LiveObject(id)) AppendRecordText(objects_[item->object].record, text);
  return text;
}

ItemId ObjectTree::ItemOfObject(std::string_view objectId) const {
  const auto it = byObjectId_.find(objectId);
  return it == byObjectId_.end() ? 0 : *it;
}

ItemId ObjectTree::FindNamed(std::string_view name) const {
  return byName_.Find(name, FlatIndex::Hash(name), [this](ItemId id) {
    return std::string_view(names_[items_[static_cast<std::size_t>(id)].name].text);
  });
}

ItemId ObjectTree::FindByName(std::string_view name) const {
  // An object named after its object ID is found through the object ID index instead; there is
  // at most one, since object IDs are unique.
  const ItemId named = FindNamed(name);
  const ItemId byId = ItemOfObject(name);
  if (byId == 0 || !(items_[static_cast<std::size_t>(byId)].flags & kNamedById)) return named;
  return named == 0 ? byId : std::min(named, byId);
}

std::string ObjectTree::ClientData(ItemId id, std::string_view key) const {
  const Item* item = Live(id);
  if (!item || !(item->flags & kHasClientData)) return {};
  for (const auto& [k, text] : clientData_.at(id))
    if (k == key) return text;
  return {};
}

void ObjectTree::SetClientData(ItemId id, std::string_view key, std::string_view text) {
  Item* item = Live(id);
  if (!item) return;
  item->flags |= kHasClientData;
  KeyValues& values = clientData_[id];
  for (auto& [k, t] : values) {
    if (k == key) {
      t.assign(text);
      return;
    }
  }
  values.emplace_back(std::string(key), std::string(text));
}

std::optional<double> ObjectTree::LayerParam(ItemId id, std::int32_t code) const {
  const Item* item = Live(id);
  if (!item || !(item->flags & kHasParams)) return std::nullopt;
  for (const auto& [c, value] : params_.at(id))
    if (c == code) return value;
  return std::nullopt;
}

void ObjectTree::SetLayerParam(ItemId id, std::int32_t code, double value) {
  Item* item = Live(id);
  if (!item) return;
  item->flags |= kHasParams;
  Params& params = params_[id];
  for (auto& [c, v] : params) {
    if (c == code) {
      v = value;
      return;
    }
  }
  params.emplace_back(code, value);
}

std::span<const Vertex> ObjectTree::Vertices(ItemId id) const {
  if (Kind(id) != ItemKind::Polygon) return {};
  auto it = vertices_.find(id);
  if (it == vertices_.end()) return {};
  return it->second;
}

void ObjectTree::AddVertex(ItemId id, Vertex v) {
  if (Kind(id) != ItemKind::Polygon) return;
  vertices_[id].push_back(v);
  ++shownChanges_;
}

void ObjectTree::SetVertex(ItemId id, std::size_t index, Vertex v) {
  auto it = Kind(id) == ItemKind::Polygon ? vertices_.find(id) : vertices_.end();
  if (it == vertices_.end() || index >= it->second.size())
    throw std::out_of_range("ObjectTree::SetVertex: no vertex " + std::to_string(index));
  it->second[index] = v;
  ++shownChanges_;
}

bool ObjectTree::Move(ItemId id, ItemId newParent) {
  if (!Live(id) || (newParent != 0 && !Live(newParent))) return false;
  // Refuse a move into the item itself or below it: walk up from the new parent.
  for (ItemId a = newParent; a != 0; a = items_[static_cast<std::size_t>(a)].parent)
    if (a == id) return false;
  Unlink(id);
  Link(id, newParent);
  ++revision_;
  return true;
}

void ObjectTree::Remove(ItemId id) {
  if (!Live(id)) return;
  Unlink(id);
  ++revision_;
  // Pre-order walk of the subtree over the links, which stay intact while items die.
  ItemId at = id;
  while (at != 0) {
    Kill(at);
    const Item& item = items_[static_cast<std::size_t>(at)];
    if (item.firstChild != 0) {
      at = item.firstChild;
      continue;
    }
    // No children: the next sibling, or the next sibling of the nearest ancestor below `id`.
    while (at != id && items_[static_cast<std::size_t>(at)].next == 0)
      at = items_[static_cast<std::size_t>(at)].parent;
    at = (at == id) ? 0 : items_[static_cast<std::size_t>(at)].next;
  }
  CompactRecords();
}

std::size_t ObjectTree::Size() const {
  return live_;
}

}  // namespace vx::viewer
