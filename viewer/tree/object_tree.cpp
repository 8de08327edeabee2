/*
 * Keeps a tree of items in flat arrays: an item's ID is its index, entry 0 is the root, and
 * siblings are linked through IDs. An object also has a slot for its position and a packed record
 * in an arena with its object ID, attributes and geometry. Two hash indexes lead from names and
 * object IDs back to items. Adding an object checks first, then writes the record, links the item
 * and indexes it. Removing kills a subtree at once or, with a recorder set, detaches it, so that
 * Restore can bring it back or Discard can end it.
 */
#include "viewer/tree/object_tree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace vx::viewer {

namespace {

// The height flag in a record's geometry byte, above the kind.
constexpr int kHasZBit = 0x10;

// The kind in a record's geometry byte.
GeometryKind GeometryKindOf(char byte) {
  // The low four bits are the kind and 0x10 is the height flag, so a byte of 0x13 is kind 3 with
  // heights.
  return static_cast<GeometryKind>(byte & 0x0F);
}

// Which geometry an added object keeps: bytes make it Wkb, a Wkb without bytes is its position.
GeometryRef KeptGeometry(GeometryRef geometry, std::span<const std::uint8_t> wkb) {
  // Bytes win over the stated kind, and the height flag is dropped with it. Without bytes a stated
  // Wkb falls back to the default, so a record of kind Wkb has bytes behind it.
  if (!wkb.empty()) return {GeometryKind::Wkb, false};
  if (geometry.kind == GeometryKind::Wkb) return {};
  return geometry;
}

}  // namespace

// Null for 0, negative, unknown, removed and detached IDs alike. The root is not live by this
// test, which is why callers let a parent of 0 through separately.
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
  // Fingerprints are kept per item ID, not per object, so they follow the capacity of items_.
  fingerprints_.reserve(items_.capacity());
  objects_.reserve(objects_.size() + features);
  byObjectId_.Reserve(byObjectId_.Size() + features);
}

// Counts the capacity of the flat arrays, the arena and both indexes. Text that a name keeps on
// the heap and the maps for client data, parameters and vertices are left out.
std::size_t ObjectTree::MemoryBytes() const {
  return items_.capacity() * sizeof(Item) + objects_.capacity() * sizeof(Object) +
         heights_.capacity() * sizeof(double) + names_.capacity() * sizeof(NameEntry) +
         records_.CapacityBytes() + byObjectId_.MemoryBytes() +
         fingerprints_.capacity() * sizeof(std::uint16_t) +
         unindexed_.capacity() * sizeof(std::uint64_t) + byName_.MemoryBytes();
}

ItemId ObjectTree::Add(ItemId parent, std::string_view name, ItemKind kind, bool namedById,
                       std::uint32_t object) {
  static_assert(sizeof(Item) <= 28, "a million items should stay near 28 MB");
  if (parent != 0 && !Live(parent)) return 0;
  // The ID is the index of the new entry. Entries are never taken out of items_, so an ID is not
  // given twice and a later item has a higher one, which the name chains rely on.
  const auto id = static_cast<ItemId>(items_.size());
  Item& item = items_.emplace_back();
  item.kind = kind;
  item.flags = kLive | kVisible;
  item.object = object;
  // An item named by its object ID gets no name entry: Name reads the ID from the record, and
  // FindByName goes through the object index. Other items take a freed entry before a new one is
  // made.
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
    // IndexName reads the text back through the item, so the entry's number and its text both have
    // to be in place by now.
    IndexName(id);
  }
  Link(id, parent);
  ++live_;
  ++revision_;
  if (recorder_) recorder_->Added(id);
  return id;
}

std::uint32_t ObjectTree::NewObject(const ObjectPosition& position, RecordArena::Position record) {
  std::uint32_t slot = 0;
  const Object object{position.x, position.y, record};
  if (!freeObjects_.empty()) {
    slot = freeObjects_.back();
    freeObjects_.pop_back();
    objects_[slot] = object;
  } else {
    slot = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(object);
  }
  // A height of 0 (and not -0) costs nothing until an object has another.
  if (!heights_.empty() || std::bit_cast<std::uint64_t>(position.z) != 0) {
    // Objects stored before the first height get 0 from the resize. Growing to the capacity of
    // objects_ means that heights_ grows again only after objects_ has reallocated. Once there are
    // heights, each new object writes its own, even 0, so that a reused slot does not keep the
    // height of its former object.
    if (heights_.size() < objects_.size()) heights_.resize(objects_.capacity());
    heights_[slot] = position.z;
  }
  return slot;
}

// Has to agree byte for byte with PutGeometry, because the space is allocated from this size
// before anything is written.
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
  // Both refusals come before the allocation, so a taken object ID or a dead parent leaves no
  // bytes behind in the arena, and Add below cannot fail on the parent.
  if (ItemOfObject(data.objectId) != 0) return 0;
  if (parent != 0 && !Live(parent)) return 0;
  const ObjectPosition position{data.x, data.y, data.z};
  RecordArena::Position record = 0;
  const GeometryRef geometry = KeptGeometry(data.geometry, wkb);
  // Layout number 0 marks a record that holds its attribute text whole; another number means one
  // value for each field of that layout. PastText and AppendRecordText branch on it.
  const std::size_t size = record::NumberSize(0) + record::TextSize(data.objectId) +
                           record::TextSize(data.attributeText) + GeometrySize(geometry, wkb);
  char* out = records_.Allocate(size, record);
  out = record::PutNumber(out, 0);
  out = record::PutText(out, data.objectId);
  out = record::PutText(out, data.attributeText);
  PutGeometry(out, geometry, wkb);
  const std::uint32_t slot = NewObject(position, record);
  const ItemId id = Add(parent, name, kind, name == data.objectId, slot);
  IndexObject(id, FlatIndex::Hash(data.objectId));
  return id;
}

// The annotation's length is stored plus one, so that 0 can mean none and 1 an empty one: an
// annotation of 5 characters takes the number 6 and then 5 raw bytes. The sums here mirror the
// writes in PutLayoutRecord, and the two have to change together.
std::size_t ObjectTree::LayoutRecordSize(const LayoutFeature& feature, std::size_t fields) {
  if (feature.values.size() > fields)
    throw std::out_of_range("ObjectTree::AddFeature: more values than fields");
  std::size_t size = record::NumberSize(feature.layout) + record::TextSize(feature.objectId);
  size += feature.annotation
              ? record::NumberSize(feature.annotation->size() + 1) + feature.annotation->size()
              : 1;
  for (const std::string_view value : feature.values)
    size += record::TextSize(value);
  size += fields - feature.values.size();  // the missing values: empty
  return size + GeometrySize(KeptGeometry(feature.geometry, feature.wkb), feature.wkb);
}

void ObjectTree::PutLayoutRecord(char* out, const LayoutFeature& feature, std::size_t fields) {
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
  PutGeometry(out, KeptGeometry(feature.geometry, feature.wkb), feature.wkb);
}

std::string_view ObjectTree::IdOfRecord(const char* record) {
  record::GetNumber(record);
  return record::GetText(record);
}

ItemId ObjectTree::AddFeature(ItemId parent, const LayoutFeature& feature) {
  if (ItemOfObject(feature.objectId) != 0) return 0;
  if (parent != 0 && !Live(parent)) return 0;
  // 0 is taken by records with whole text, so it cannot name a layout. The test for duplicates
  // comes first: a taken object ID gives 0 even when the layout number is bad.
  if (feature.layout == 0 || feature.layout >= layouts_.size())
    throw std::out_of_range("ObjectTree::AddFeature: no layout " + std::to_string(feature.layout));
  const std::size_t fields = layouts_[feature.layout]->FieldCount();
  const std::size_t size = LayoutRecordSize(feature, fields);
  RecordArena::Position record = 0;
  PutLayoutRecord(records_.Allocate(size, record), feature, fields);
  const std::uint32_t slot = NewObject(feature.position, record);
  const ItemId id = Add(parent, {}, ItemKind::Feature, true, slot);
  IndexObject(id, FlatIndex::Hash(feature.objectId));
  return id;
}

// Adds the rows from `from` up to `until` and returns the first one not added: the end of the
// range when all went in, or the row whose object ID is taken. Nothing is added, and `from` comes
// back, when the parent is not live. A second call can go on behind a refused row, since the batch
// remembers where its block went.
std::size_t ObjectTree::AddFeatures(ItemId parent, FeatureBatch& batch, std::size_t from,
                                    std::size_t until) {
  const std::size_t rows = std::min(until, batch.entries_.size());
  if (from >= rows || (parent != 0 && !Live(parent))) return from;
  // The records were packed with batch.fields_ values, while the readers walk them by the layout's
  // field count. With unequal counts they would miss the geometry byte.
  if (batch.layout_ == 0 || batch.layout_ >= layouts_.size() ||
      layouts_[batch.layout_]->FieldCount() != batch.fields_)
    throw std::out_of_range("ObjectTree::AddFeatures: no layout " + std::to_string(batch.layout_));
  batch.Seal();
  // The records' block becomes one of the arena's unless offsets in it would not fit a
  // position; then each record is copied.
  const bool adopt = batch.size_ < (std::size_t{1} << 31);
  // Done once per batch: a later call finds adopted_ set and uses the same start. The loop below
  // goes on reading through batch.records_ after the block has changed owner, so the bytes have to
  // stay where they are.
  if (adopt && !batch.adopted_ && batch.block_) {
    batch.adopted_ = records_.Adopt(std::move(*batch.block_), batch.size_);
    batch.block_.reset();
  }
  // Records lie end to end, so a row ends where the next begins. With begins at 0, 40 and 95 and a
  // size of 130, row 1 takes 55 bytes and row 2 takes 35.
  const auto recordEnd = [&batch](std::size_t r) {
    return r + 1 < batch.entries_.size() ? batch.entries_[r + 1].begin : batch.size_;
  };
  constexpr std::size_t kAhead = 8;  // rows whose index slot is fetched ahead
  for (std::size_t r = from; r < std::min(rows, from + kAhead); ++r)
    byObjectId_.Prefetch(batch.entries_[r].hash);
  for (std::size_t r = from; r < rows; ++r) {
    // For 20 rows from 0, the loop above has fetched for rows 0 to 7. Row 0 then fetches for row 8
    // and row 11 for row 19; from row 12 on there is nothing left to fetch.
    if (r + kAhead < rows) byObjectId_.Prefetch(batch.entries_[r + kAhead].hash);
    const FeatureBatch::Entry& e = batch.entries_[r];
    const char* record = batch.records_ + e.begin;
    const std::string_view objectId = IdOfRecord(record);
    // Rows added earlier in this loop are indexed already, so an object ID repeated within the
    // batch is caught here too. In an adopted block the refused row's bytes lie in the arena
    // anyway, so they are counted as released.
    if (FindObject(objectId, e.hash) != 0) {
      if (batch.adopted_) records_.Release(recordEnd(r) - e.begin);  // never used
      return r;
    }
    RecordArena::Position at = 0;
    if (batch.adopted_) {
      at = *batch.adopted_ + e.begin;
    } else {
      const std::size_t size = recordEnd(r) - e.begin;
      std::memcpy(records_.Allocate(size, at), record, size);
    }
    const std::uint32_t slot = NewObject(e.position, at);
    const ItemId id = Add(parent, {}, ItemKind::Feature, true, slot);
    IndexObject(id, e.hash);
  }
  return rows;
}

void FeatureBatch::Add(const LayoutFeature& feature) {
  if (sealed_) throw std::logic_error("FeatureBatch::Add: the batch is sealed");
  // The copy carries the batch's own layout whatever the caller has set. The size is worked out
  // before building_ grows, so a feature with too many values throws without changing the batch.
  LayoutFeature f = feature;
  f.layout = layout_;
  const std::size_t size = ObjectTree::LayoutRecordSize(f, fields_);
  const std::size_t begin = building_.size();
  building_.resize(begin + size);
  ObjectTree::PutLayoutRecord(building_.data() + begin, f, fields_);
  entries_.push_back({f.position, begin, FlatIndex::Hash(f.objectId)});
}

void FeatureBatch::Seal() {
  if (sealed_) return;
  sealed_ = true;
  size_ = building_.size();
  // An empty batch still gets a block, of one byte. The building text is swapped away afterwards
  // rather than cleared, which gives its memory back.
  block_.emplace(std::max<std::size_t>(size_, 1));
  std::memcpy(block_->get(), building_.data(), size_);
  records_ = block_->get();
  std::string().swap(building_);
}

// The texts in the result point into the batch's record bytes, and f.values points into the
// caller's `values`. Another call with the same vector therefore replaces the values of the row
// read before. A row out of range throws from at().
LayoutFeature FeatureBatch::Row(std::size_t row, std::vector<std::string_view>& values) const {
  const Entry& e = entries_.at(row);
  const char* in = Records() + e.begin;
  LayoutFeature f;
  f.layout = static_cast<std::uint32_t>(record::GetNumber(in));
  f.objectId = record::GetText(in);
  f.position = e.position;
  if (const auto annotation = static_cast<std::size_t>(record::GetNumber(in)); annotation > 0) {
    f.annotation = std::string_view(in, annotation - 1);
    in += annotation - 1;
  }
  values.clear();
  for (std::size_t i = 0; i < fields_; ++i)
    values.push_back(record::GetText(in));
  f.values = values;
  f.geometry = {GeometryKindOf(*in), (*in & kHasZBit) != 0};
  if (f.geometry.kind == GeometryKind::Wkb) {
    ++in;
    const std::string_view wkb = record::GetText(in);
    f.wkb = {reinterpret_cast<const std::uint8_t*>(wkb.data()), wkb.size()};
  }
  return f;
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

// The number returned is the layout's index. Records store it, so entries of layouts_ have to keep
// their places as long as a record refers to them.
std::uint32_t ObjectTree::AddLayout(std::shared_ptr<const AttributeLayout> layout) {
  layouts_.push_back(std::move(layout));
  return static_cast<std::uint32_t>(layouts_.size() - 1);
}

// The view points into the arena. Discard and Remove may compact the records into another arena,
// so a view of an object's ID, its name or its WKB must not be kept across them.
std::string_view ObjectTree::RecordId(RecordArena::Position at) const {
  const char* in = records_.At(at);
  record::GetNumber(in);
  return record::GetText(in);
}

// Returns the address of the geometry byte. A record holds no offsets, so the way there leads over
// each text: one for layout 0, otherwise the annotation and as many values as the layout has
// fields.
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

// The size is not stored but measured by a walk to the record's end, so the bytes must still be in
// place when Kill or CompactRecords asks for it.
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
  // For an annotation of 5 characters `annotation` is 6: the values start 5 bytes on, and 21 bytes
  // are counted on top of the tags and values. The sum has to match what Open and PutFields write,
  // because the text is resized to it below.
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

// Waits until at least 1 MiB is released and this is at least half of UsedBytes. With 3 MiB
// released, a UsedBytes of 5 MiB leads to compaction (6 against 5) and one of 8 MiB does not (6
// against 8), so a few removals do not cause a copy of the whole arena.
void ObjectTree::CompactRecords() {
  if (records_.ReleasedBytes() < (std::size_t{1} << 20) ||
      records_.ReleasedBytes() * 2 < records_.UsedBytes())
    return;
  RecordArena fresh;
  for (std::size_t id = 1; id < items_.size(); ++id) {
    const Item& item = items_[id];
    // Detached items keep their records, because Restore may bring them back. A killed item has no
    // flags left and has to be skipped: its object slot may serve another item by now, whose
    // record would be copied twice.
    if (!(item.flags & (kLive | kDetached)) ||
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

// Sibling lists end with next 0, while the first child's prev names the last child, so appending
// needs no walk. Putting 4 before 1 in the list 1, 2, 3 gives 4 the prev 3, makes it the first
// child and sets the prev of 1 to 4; the next of 3 stays 0.
void ObjectTree::Link(ItemId id, ItemId parent, ItemId before) {
  Item& item = items_[static_cast<std::size_t>(id)];
  Item& p = items_[static_cast<std::size_t>(parent)];
  item.parent = parent;
  // `before` counts only as a live child of `parent`; with 0, a dead item or another parent's
  // child, the item goes to the end. The item itself is ruled out by its ID, since its parent
  // field has just been set and would pass the test below.
  const Item* next = before != id ? Live(before) : nullptr;
  if (next && next->parent == parent) {
    Item& n = items_[static_cast<std::size_t>(before)];
    item.prev = n.prev;  // for a new first child, the last
    item.next = before;
    if (p.firstChild == before)
      p.firstChild = id;
    else
      items_[static_cast<std::size_t>(n.prev)].next = id;
    n.prev = id;
    return;
  }
  item.next = 0;
  if (p.firstChild == 0) {
    p.firstChild = id;
    item.prev = id;  // a list of one: the first is its own last
    return;
  }
  Item& first = items_[static_cast<std::size_t>(p.firstChild)];
  item.prev = first.prev;
  items_[static_cast<std::size_t>(first.prev)].next = id;
  first.prev = id;
}

// With children 1, 2, 3, taking out 1 makes 2 the first child and hands it the prev 3. Taking out
// 3 sets the prev of 1 to 2, and taking out 2 joins 1 and 3.
void ObjectTree::Unlink(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  Item& p = items_[static_cast<std::size_t>(item.parent)];
  if (p.firstChild == id) {
    p.firstChild = item.next;
    // The new first child keeps the last (this item's prev).
    if (item.next != 0) items_[static_cast<std::size_t>(item.next)].prev = item.prev;
  } else {
    items_[static_cast<std::size_t>(item.prev)].next = item.next;
    // The next one's prev, or for the last the first child's.
    const ItemId after = item.next != 0 ? item.next : p.firstChild;
    items_[static_cast<std::size_t>(after)].prev = item.prev;
  }
  // Only the links to siblings are cleared. firstChild stays, so that Detach, Remove and Restore
  // can still walk the subtree below.
  item.prev = item.next = 0;
}

// byName_ holds one entry per distinct name, for the lowest ID that has it. Further items of that
// name hang behind this head in a chain sorted by ID, linked through their name entries, and the
// head's prev names the tail.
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
  const auto nameOf = [this](ItemId i) -> NameEntry& {
    return names_[items_[static_cast<std::size_t>(i)].name];
  };
  NameEntry& h = nameOf(head);
  if (id > h.prev) {
    // New IDs are the highest: appending at the tail keeps the chain in ID order.
    nameOf(h.prev).next = id;
    item.prev = h.prev;
    item.next = 0;
    h.prev = id;
    return;
  }
  // A restored item goes where its ID belongs.
  if (id < head) {
    item.prev = h.prev;  // the new head keeps the tail
    item.next = head;
    h.prev = id;
    byName_.Replace(head, id, hash);
    return;
  }
  // With a chain 3, 7, 9 and a restored 5, the walk stops at 3, because 7 is not below 5, and 5
  // goes in between them.
  ItemId at = head;
  while (nameOf(at).next != 0 && nameOf(at).next < id)
    at = nameOf(at).next;
  NameEntry& before = nameOf(at);
  item.prev = at;
  item.next = before.next;
  nameOf(before.next).prev = id;  // there is a later one: `id` is below the tail
  before.next = id;
}

// The text has to be intact here, since both the hash and the search for the head come from it.
// Kill frees it only afterwards.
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
      // The next item becomes the head and takes over the tail. In a chain 3, 7 the head 3 has
      // prev 7, so 7 ends up as its own tail, as a chain of one needs.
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

// Frees what one item holds but leaves its tree links alone, so that a walk over the subtree can
// go on from it. The subtree's top has been unlinked before. The ID stays dead, while the name
// entry and the object slot go to the free lists.
void ObjectTree::Kill(ItemId id) {
  Item& item = items_[static_cast<std::size_t>(id)];
  // A detached item is in no index any more.
  const bool indexed = (item.flags & kLive) != 0;
  if (!(item.flags & kNamedById)) {
    if (indexed) UnindexName(id);
    std::string().swap(names_[item.name].text);
    freeNames_.push_back(item.name);
  }
  if (item.kind == ItemKind::Feature || item.kind == ItemKind::Annotation) {
    const Object& object = objects_[item.object];
    if (indexed) Unindex(id);
    records_.Release(RecordSize(object.record));
    freeObjects_.push_back(item.object);
  }
  if (item.flags & kHasClientData) clientData_.erase(id);
  if (item.flags & kHasParams) params_.erase(id);
  if (item.kind == ItemKind::Polygon) vertices_.erase(id);
  item.flags = 0;
  if (indexed) --live_;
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

ObjectTree::Place ObjectTree::PlaceOf(ItemId id) const {
  const Item* item = Live(id);
  if (!item) return {};
  const bool first = items_[static_cast<std::size_t>(item->parent)].firstChild == id;
  // The first child's prev names the last child, which is a matter of the list alone; here it
  // becomes 0, no sibling before.
  return {item->parent, first ? 0 : item->prev, item->next};
}

std::optional<bool> ObjectTree::StandsBefore(ItemId item, const Place& gap) const {
  const auto childOf = [&](ItemId id) {
    const Item* i = Live(id);
    return i && i->parent == gap.parent;
  };
  if (!childOf(item) || (gap.prev != 0 && !childOf(gap.prev)) ||
      (gap.next != 0 && !childOf(gap.next)))
    return std::nullopt;
  const Item& parent = items_[static_cast<std::size_t>(gap.parent)];
  const ItemId afterPrev =
      gap.prev != 0 ? items_[static_cast<std::size_t>(gap.prev)].next : parent.firstChild;
  if (afterPrev != gap.next) return std::nullopt;
  if (item == gap.prev || gap.next == 0) return true;
  if (item == gap.next || gap.prev == 0) return false;
  // Outwards both ways at once: `prev` ahead of the item puts it before the gap, `next` behind
  // it puts it after.
  for (ItemId ahead = item, behind = item;;) {
    // With children 1 to 9, the gap between 3 and 4, and item 6, the first turn reaches 7 and 5
    // and the second 8 and 4; 4 is gap.next, so the answer is false. The work depends on the
    // distance to the gap, not on the number of children. A side that has run out stays 0, which
    // matches neither edge, as both are nonzero by now.
    if (ahead != 0) ahead = items_[static_cast<std::size_t>(ahead)].next;
    if (ahead == gap.prev) return true;
    if (behind != 0)
      behind = behind == parent.firstChild ? 0 : items_[static_cast<std::size_t>(behind)].prev;
    if (behind == gap.next) return false;
    if (ahead == 0 && behind == 0) return std::nullopt;
  }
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
  // The recorder hears only of a real change and is given the former state.
  if (recorder_ && ((item->flags & kVisible) != 0) != visible)
    recorder_->VisibilityChanged(id, !visible);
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
  const ObjectPosition position = PositionOf(item->object);
  FeatureData data{std::string(RecordId(object.record)), position.x, position.y, position.z, {}};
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
  return PositionOf(item->object);
}

std::string ObjectTree::AttributeText(ItemId id) const {
  std::string text;
  AppendAttributeText(id, text);
  return text;
}

void ObjectTree::AppendAttributeText(ItemId id, std::string& out) const {
  if (const Item* item = LiveObject(id)) AppendRecordText(objects_[item->object].record, out);
}

ItemId ObjectTree::FindObject(std::string_view objectId, std::uint32_t hash) const {
  // An entry left for the sweep belongs to an item that is no longer live: its object slot may
  // hold another object by now, so its ID is not read.
  return byObjectId_.FindIf(hash, [this, objectId](ItemId id) {
    return (items_[static_cast<std::size_t>(id)].flags & kLive) && IndexedId(id) == objectId;
  });
}

// Marks the item's index entry as stale instead of erasing it, so that removing many objects does
// not search the table for each. The sweep goes by ID alone and does not need the record any more.
// With 1024 slots it comes at the 128th mark.
void ObjectTree::Unindex(ItemId id) {
  const auto i = static_cast<std::size_t>(id);
  // One bit per item ID: 1000 items take 16 words, which cover the IDs up to 1023.
  if (unindexed_.size() <= i / 64) unindexed_.resize(items_.size() / 64 + 1);
  unindexed_[i / 64] |= std::uint64_t{1} << (i % 64);
  ++unindexedCount_;
  // A sweep reads the whole table: it waits for an eighth of the slots, so that each entry
  // costs a few slots' reading. The entries left meanwhile keep the table at most half full.
  if (unindexedCount_ * 8 < byObjectId_.SlotCount()) return;
  byObjectId_.EraseIf([this](ItemId gone) { return Unindexed(gone); });
  std::fill(unindexed_.begin(), unindexed_.end(), 0);
  unindexedCount_ = 0;
}

ItemId ObjectTree::ItemOfObject(std::string_view objectId) const {
  return FindObject(objectId, FlatIndex::Hash(objectId));
}

void ObjectTree::IndexObject(ItemId id, std::uint32_t hash) {
  byObjectId_.Insert(id, hash);
  const auto i = static_cast<std::size_t>(id);
  if (fingerprints_.size() <= i) fingerprints_.resize(std::max(items_.size(), i + 1));
  fingerprints_[i] = Fingerprint(hash);
}

// A differing fingerprint turns a guess down without a look at the item, its object or its record.
// An equal one proves nothing yet: fingerprints can collide, stay behind when an item is removed
// and exist for items that are no objects, so the state and the full ID are checked too.
bool ObjectTree::HoldsObject(ItemId id, std::string_view objectId, std::uint16_t print) const {
  const auto i = static_cast<std::size_t>(id);
  return id > 0 && i < fingerprints_.size() && fingerprints_[i] == print && LiveObject(id) &&
         IndexedId(id) == objectId;
}

ItemId ObjectTree::ItemOfObject(std::string_view objectId, std::span<const ItemId> guesses,
                                std::span<const ItemId> around) const {
  // Object IDs are unique among live objects, so a live object with that ID is the answer.
  const std::uint32_t hash = FlatIndex::Hash(objectId);
  const std::uint16_t print = Fingerprint(hash);
  for (const ItemId guess : guesses)
    if (HoldsObject(guess, objectId, print)) return guess;
  // Adding as unsigned numbers lets an ID at the edge of the range wrap instead of overflowing.
  // HoldsObject turns down a result that names no item.
  const auto near = [](ItemId id, ItemId step) {
    return static_cast<ItemId>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(step));
  };
  // Around a centre of 100 the order is 99, 101, 98, 102 and so on, up to kNearby away. Each
  // distance is tried at all centres before the next one.
  for (ItemId d = 1; d <= kNearby; ++d) {
    for (const ItemId centre : around) {
      if (HoldsObject(near(centre, -d), objectId, print)) return near(centre, -d);
      if (HoldsObject(near(centre, d), objectId, print)) return near(centre, d);
    }
  }
  return FindObject(objectId, hash);
}

// Three calls in a row prepare one item, each using what the last one fetched. From 100 in steps
// of 50, this call fetches the entry of 250, the object of 200 and the record of 150; the call
// from 150 then fetches the object of 250.
void ObjectTree::PrefetchAhead(ItemId from, ItemId step) const noexcept {
#if defined(__GNUC__)
  // Items a step or so apart lie side by side, and so do their objects and records: the
  // processor follows such a walk by itself.
  if (step > -kNextDoor && step < kNextDoor) return;
  // The sum is taken in 64 bits so that it cannot overflow. 0 stands for a place outside the
  // array, and LiveObject gives null for it.
  const auto at = [&](std::int64_t k) -> std::size_t {
    const std::int64_t i = std::int64_t{from} + k * std::int64_t{step};
    return i > 0 && static_cast<std::size_t>(i) < items_.size() ? static_cast<std::size_t>(i) : 0;
  };
  // The furthest item: its entry and fingerprint.
  if (const std::size_t i = at(3); i != 0) {
    __builtin_prefetch(&items_[i]);
    if (i < fingerprints_.size()) __builtin_prefetch(&fingerprints_[i]);
  }
  // The next but one: its object, its entry fetched by the call before.
  if (const Item* item = LiveObject(static_cast<ItemId>(at(2)))) {
    if (item->object < objects_.size()) __builtin_prefetch(&objects_[item->object]);
  }
  // The next: its record, its object fetched by the call before.
  if (const Item* item = LiveObject(static_cast<ItemId>(at(1)))) {
    if (item->object < objects_.size())
      __builtin_prefetch(records_.At(objects_[item->object].record));
  }
#else
  (void)from;
  (void)step;
#endif
}

// Gives the head of the name's chain and so the lowest ID among its items. Items named by their
// object ID are not found here.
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
  // An object with a name of its own does not answer to its object ID here. When group 4 is named
  // "A1" and feature 9 is named by its object ID "A1", the lower ID, 4, is returned.
  if (byId == 0 || !(items_[static_cast<std::size_t>(byId)].flags & kNamedById)) return named;
  return named == 0 ? byId : std::min(named, byId);
}

std::string ObjectTree::ClientData(ItemId id, std::string_view key) const {
  const Item* item = Live(id);
  if (!item || !(item->flags & kHasClientData)) return {};
  // The flag and the map entry go together: at() would throw if the flag stood without an entry.
  // SetClientData sets both, and EraseClientData drops both with the last key.
  const KeyValues& values = clientData_.at(id);
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

void ObjectTree::SetClientData(ItemId id, std::string_view key, std::string_view text) {
  Item* item = Live(id);
  if (!item) return;
  if (recorder_) {
    // The old text is taken before it is overwritten. An unset value tells the recorder that the
    // key was absent, which is not the same as an empty text.
    std::optional<std::string> old;
    if (item->flags & kHasClientData) {
      const KeyValues& values = clientData_[id];
      if (const auto found = values.find(key); found != values.end()) old = found->second;
    }
    recorder_->ClientDataChanged(id, key, old, text);
  }
  item->flags |= kHasClientData;
  KeyValues& values = clientData_[id];
  if (const auto found = values.find(key); found != values.end())
    found->second.assign(text);
  else
    values.emplace(std::string(key), std::string(text));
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
  // A wrong kind of item, a polygon without vertices and an index past the end all throw, whereas
  // AddVertex passes over an item that is no polygon.
  if (it == vertices_.end() || index >= it->second.size())
    throw std::out_of_range("ObjectTree::SetVertex: no vertex " + std::to_string(index));
  it->second[index] = v;
  ++shownChanges_;
}

bool ObjectTree::Move(ItemId id, ItemId newParent) {
  return Move(id, newParent, 0);
}

bool ObjectTree::Move(ItemId id, ItemId newParent, ItemId before) {
  if (!Live(id) || (newParent != 0 && !Live(newParent))) return false;
  // Refuse a move into the item itself or below it: walk up from the new parent.
  for (ItemId a = newParent; a != 0; a = items_[static_cast<std::size_t>(a)].parent)
    if (a == id) return false;
  if (recorder_) {
    // The former parent and next sibling are read before Unlink clears the sibling links.
    const Item& item = items_[static_cast<std::size_t>(id)];
    recorder_->Moved(id, item.parent, item.next);
  }
  Unlink(id);
  Link(id, newParent, before);
  ++revision_;
  return true;
}

void ObjectTree::EraseClientData(ItemId id, std::string_view key) {
  Item* item = Live(id);
  if (!item || !(item->flags & kHasClientData)) return;
  KeyValues& values = clientData_[id];
  if (const auto found = values.find(key); found != values.end()) values.erase(found);
  if (values.empty()) {
    clientData_.erase(id);
    item->flags &= static_cast<std::uint8_t>(~kHasClientData);
  }
}

// Takes a subtree out of the tree and both indexes but leaves its records, name texts, client data
// and vertices in place, so that Restore needs only the ID and a position.
bool ObjectTree::Detach(ItemId id) {
  if (!Live(id)) return false;
  Unlink(id);
  ++revision_;
  WalkLinks(id, [this](ItemId at, int) {
    Item& item = items_[static_cast<std::size_t>(at)];
    if (!(item.flags & kNamedById)) UnindexName(at);
    item.flags = static_cast<std::uint8_t>((item.flags & ~kLive) | kDetached);
    if (item.kind == ItemKind::Feature || item.kind == ItemKind::Annotation) Unindex(at);
    --live_;
  });
  return true;
}

bool ObjectTree::IsDetached(ItemId id) const {
  return id > 0 && static_cast<std::size_t>(id) < items_.size() &&
         (items_[static_cast<std::size_t>(id)].flags & kDetached) != 0;
}

// The first walk only checks and the second changes, so a refusal leaves the subtree detached as
// it was. ItemOfObject finds live items only, so stale entries of the subtree itself do not count
// as taken.
bool ObjectTree::Restore(ItemId id, ItemId parent, ItemId before) {
  if (!IsDetached(id) || (parent != 0 && !Live(parent))) return false;
  // Every object ID must still be free.
  bool free = true;
  WalkLinks(id, [&](ItemId at, int) {
    const ItemKind kind = items_[static_cast<std::size_t>(at)].kind;
    if ((kind == ItemKind::Feature || kind == ItemKind::Annotation) &&
        ItemOfObject(IndexedId(at)) != 0)
      free = false;
  });
  if (!free) return false;
  WalkLinks(id, [this](ItemId at, int) {
    Item& item = items_[static_cast<std::size_t>(at)];
    item.flags = static_cast<std::uint8_t>((item.flags & ~kDetached) | kLive);
    if (!(item.flags & kNamedById)) IndexName(at);
    if (item.kind == ItemKind::Feature || item.kind == ItemKind::Annotation) {
      // An entry not swept yet serves again.
      const auto i = static_cast<std::size_t>(at);
      // A mark means that the old entry is still in the table, and inserting again would file the
      // item twice. After a sweep the entry is gone and has to be added. The fingerprint needs no
      // renewal, since Detach does not clear it.
      if (Unindexed(at)) {
        unindexed_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        --unindexedCount_;
      } else {
        byObjectId_.Insert(at, FlatIndex::Hash(IndexedId(at)));
      }
    }
    ++live_;
  });
  Link(id, parent, before);
  ++revision_;
  return true;
}

// Kill finds these items without kLive and so passes over the indexes and the live count, which
// Detach has already settled.
void ObjectTree::Discard(ItemId id) {
  if (!IsDetached(id)) return;
  WalkLinks(id, [this](ItemId at, int) { Kill(at); });
  CompactRecords();
}

void ObjectTree::Remove(ItemId id) {
  if (!Live(id)) return;
  if (recorder_) {
    const Item& item = items_[static_cast<std::size_t>(id)];
    // Read before Detach, which clears the next link. They are the parent and `before` that put
    // the subtree back in its place through Restore.
    const ItemId parent = item.parent, next = item.next;
    Detach(id);
    recorder_->Detached(id, parent, next);
    return;
  }
  Unlink(id);
  ++revision_;
  // The links stay intact while the items die.
  WalkLinks(id, [this](ItemId at, int) { Kill(at); });
  // Comes after the last Kill, so that one pass covers what the whole subtree has released.
  CompactRecords();
}

std::size_t ObjectTree::Size() const {
  return live_;
}

}  // namespace vx::viewer
