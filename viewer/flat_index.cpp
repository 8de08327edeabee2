#include "viewer/flat_index.h"

#include <functional>

namespace vx::viewer {

std::uint32_t FlatIndex::Hash(std::string_view key) noexcept {
  const std::uint64_t h = std::hash<std::string_view>{}(key);  // size_t is 32 bits on i686
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void FlatIndex::Insert(ItemId id, std::uint32_t hash) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  std::size_t i = hash & mask_;
  while (slots_[i].id != 0)
    i = (i + 1) & mask_;
  slots_[i] = Slot{hash, id};
  ++size_;
}

std::size_t FlatIndex::Locate(ItemId id, std::uint32_t hash) const {
  if (slots_.empty()) return 0;
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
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
  for (std::size_t j = (hole + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
    const std::size_t home = slots_[j].hash & mask_;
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
  Rehash(slots_.empty() ? 16 : slots_.size() * 2);
}

void FlatIndex::Reserve(std::size_t entries) {
  std::size_t slots = 16;
  while (slots < entries * 2)
    slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
}

void FlatIndex::Rehash(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  mask_ = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.id == 0) continue;
    std::size_t i = s.hash & mask_;
    while (slots_[i].id != 0)
      i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

}  // namespace vx::viewer
