#include "viewer/tree/flat_index.h"

#include <algorithm>
#include <functional>

namespace vx::viewer {

std::uint32_t FlatIndex::Hash(std::string_view key) noexcept {
  const std::uint64_t h = std::hash<std::string_view>{}(key);  // size_t is 32 bits on i686
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

namespace {

// Entries per ten slots at most: probe runs stay a cache line or two long.
constexpr std::size_t kLoadInTen = 7;
constexpr std::size_t kFewestSlots = 16;

// The slots `entries` entries need.
std::size_t SlotsFor(std::size_t entries) {
  return std::max(kFewestSlots, (entries * 10 + kLoadInTen - 1) / kLoadInTen);
}

}  // namespace

void FlatIndex::Insert(ItemId id, std::uint32_t hash) {
  if (SlotsFor(size_ + 1) > slots_.size()) Grow();
  std::size_t i = Home(hash);
  while (slots_[i].id != 0)
    i = Next(i);
  slots_[i] = Slot{hash, id};
  ++size_;
}

std::size_t FlatIndex::Locate(ItemId id, std::uint32_t hash) const {
  if (slots_.empty()) return 0;
  for (std::size_t i = Home(hash);; i = Next(i)) {
    if (slots_[i].id == 0) return slots_.size();
    if (slots_[i].id == id) return i;
  }
}

void FlatIndex::Erase(ItemId id, std::uint32_t hash) {
  const std::size_t at = Locate(id, hash);
  if (at < slots_.size()) EraseAt(at);
}

void FlatIndex::EraseAt(std::size_t hole) {
  // Backward-shift deletion: pull later entries of the probe run into the hole so that no
  // tombstones are needed and every run stays unbroken.
  for (std::size_t j = Next(hole); slots_[j].id != 0; j = Next(j)) {
    const std::size_t home = Home(slots_[j].hash);
    // The entry at j may fill the hole only if its home is not cyclically in (hole, j].
    const bool homeInRange = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeInRange) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{};
  --size_;
}

void FlatIndex::Replace(ItemId oldId, ItemId newId, std::uint32_t hash) {
  const std::size_t i = Locate(oldId, hash);
  if (i < slots_.size()) slots_[i].id = newId;
}

void FlatIndex::Grow() {
  Rehash(std::max(SlotsFor(size_ + 1), slots_.size() * 2));
}

void FlatIndex::Reserve(std::size_t entries) {
  if (const std::size_t slots = SlotsFor(entries); slots > slots_.size()) Rehash(slots);
}

void FlatIndex::Rehash(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  for (const Slot& s : old) {
    if (s.id == 0) continue;
    std::size_t i = Home(s.hash);
    while (slots_[i].id != 0)
      i = Next(i);
    slots_[i] = s;
  }
}

}  // namespace vx::viewer
