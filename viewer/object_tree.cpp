#include "viewer/object_tree.h"

#include <stdexcept>

namespace vx::viewer {

namespace {
const std::string kNoName;
}  // namespace

const ObjectTree::Item* ObjectTree::Live(ItemId id) const {
  if (id <= 0 || static_cast<std::size_t>(id) >= items_.size()) return nullptr;
  const Item& item = items_[static_cast<std::size_t>(id)];
  return (item.flags & kLive) ? &item : nullptr;
}

ObjectTree::Item* ObjectTree::Live(ItemId id) {
  return const_cast<Item*>(static_cast<const ObjectTree&>(*this).Live(id));
}

void ObjectTree::Reserve(std::size_t items, std::size_t features) {
  items_.reserve(items_.size() + items);
  features_.reserve(features_.size() + features);
}

ItemId ObjectTree::Add(ItemId parent, std::string_view name, ItemKind kind) {
  static_assert(sizeof(Item) <= 72, "a million items should stay near 72 MB");
  if (parent != 0 && !Live(parent)) return 0;
  const auto id = static_cast<ItemId>(items_.size());
  Item& item = items_.emplace_back();
  item.name.assign(name);
  item.kind = kind;
  item.flags = kLive | kVisible;
  Link(id, parent);
  IndexName(id);
  ++live_;
  ++revision_;
  return id;
}

ItemId ObjectTree::AddObject(ItemId parent, std::string_view name, ItemKind kind, FeatureData data,
                             std::span<const std::uint8_t> wkb) {
  const std::uint32_t hash = FlatIndex::Hash(data.objectId);
  if (ItemOfObject(data.objectId) != 0) return 0;
  if (parent != 0 && !Live(parent)) return 0;
  if (!wkb.empty()) {
    data.geometry.handle = geometries_.Add(wkb);
    data.geometry.size = static_cast<std::uint32_t>(wkb.size());
    data.geometry.kind = GeometryKind::Wkb;
  } else if (data.geometry.kind == GeometryKind::Wkb) {
    data.geometry = GeometryRef{};  // no bytes given: the object's position stands for it
  }
  std::uint32_t slot;
  if (!freeFeatures_.empty()) {
    slot = freeFeatures_.back();
    freeFeatures_.pop_back();
    features_[slot] = std::move(data);
  } else {
    slot = static_cast<std::uint32_t>(features_.size());
    features_.push_back(std::move(data));
  }
  const ItemId id = Add(parent, name, kind);
  items_[static_cast<std::size_t>(id)].feature = slot;
  byObjectId_.Insert(id, hash);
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
  Item& item = items_[static_cast<std::size_t>(id)];
  const std::uint32_t hash = FlatIndex::Hash(item.name);
  const ItemId head = FindByName(item.name);
  if (head == 0) {
    item.namePrev = id;  // a chain of one: the head is its own tail
    item.nameNext = 0;
    byName_.Insert(id, hash);
    return;
  }
  // IDs only grow, so appending at the tail keeps the chain in ID order.
  Item& h = items_[static_cast<std::size_t>(head)];
  Item& tail = items_[static_cast<std::size_t>(h.namePrev)];
  tail.nameNext = id;
  item.namePrev = h.namePrev;
  item.nameNext = 0;
  h.namePrev = id;
}

void ObjectTree::UnindexName(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  const std::uint32_t hash = FlatIndex::Hash(item.name);
  const ItemId head = FindByName(item.name);
  Item& h = items_[static_cast<std::size_t>(head)];
  if (head == id) {
    if (item.nameNext == 0) {
      byName_.Erase(id, hash);
    } else {
      items_[static_cast<std::size_t>(item.nameNext)].namePrev = item.namePrev;
      byName_.Replace(id, item.nameNext, hash);
    }
  } else {
    items_[static_cast<std::size_t>(item.namePrev)].nameNext = item.nameNext;
    if (item.nameNext != 0)
      items_[static_cast<std::size_t>(item.nameNext)].namePrev = item.namePrev;
    else
      h.namePrev = item.namePrev;  // the tail left: the head learns the new tail
  }
  item.nameNext = item.namePrev = 0;
}

void ObjectTree::Kill(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  UnindexName(id);
  if (item.kind == ItemKind::Feature || item.kind == ItemKind::Annotation) {
    FeatureData& data = features_[item.feature];
    byObjectId_.Erase(id, FlatIndex::Hash(data.objectId));
    if (data.geometry.kind == GeometryKind::Wkb) geometries_.Release(data.geometry.size);
    data = FeatureData{};  // releases the texts
    freeFeatures_.push_back(item.feature);
  }
  if (item.flags & kHasClientData) clientData_.erase(id);
  if (item.flags & kHasParams) params_.erase(id);
  if (item.kind == ItemKind::Polygon) vertices_.erase(id);
  std::string().swap(item.name);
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

const std::string& ObjectTree::Name(ItemId id) const {
  const Item* item = Live(id);
  return item ? item->name : kNoName;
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

const FeatureData* ObjectTree::Feature(ItemId id) const {
  const Item* item = Live(id);
  if (!item || (item->kind != ItemKind::Feature && item->kind != ItemKind::Annotation))
    return nullptr;
  return &features_[item->feature];
}

FeatureData* ObjectTree::MutableFeature(ItemId id) {
  ++revision_;
  return const_cast<FeatureData*>(static_cast<const ObjectTree&>(*this).Feature(id));
}

ItemId ObjectTree::ItemOfObject(std::string_view objectId) const {
  return byObjectId_.Find(objectId, FlatIndex::Hash(objectId), [this](ItemId id) {
    return std::string_view(features_[items_[static_cast<std::size_t>(id)].feature].objectId);
  });
}

ItemId ObjectTree::FindByName(std::string_view name) const {
  return byName_.Find(name, FlatIndex::Hash(name), [this](ItemId id) {
    return std::string_view(items_[static_cast<std::size_t>(id)].name);
  });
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
}

std::size_t ObjectTree::Size() const {
  return live_;
}

}  // namespace vx::viewer
