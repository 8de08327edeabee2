// An open-addressing hash index from a text key to an item ID. The keys are not stored: the
// index keeps each entry's 32-bit hash and ID in one flat array, and a caller-supplied function
// reads an entry's key back from the item. Eight bytes per slot and no allocation per entry, so
// a million entries cost a few megabytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace vx::viewer {

class FlatIndex {
 public:
  // The hash the index files `key` under.
  static std::uint32_t Hash(std::string_view key) noexcept;

  // The entry whose key equals `key`; 0 when none. `keyOf(id)` yields an entry's key.
  template <typename KeyOf>
  ItemId Find(std::string_view key, std::uint32_t hash, const KeyOf& keyOf) const {
    if (slots_.empty()) return 0;
    for (std::size_t i = Home(hash);; i = Next(i)) {
      const Slot& s = slots_[i];
      if (s.id == 0) return 0;
      if (s.hash == hash && keyOf(s.id) == key) return s.id;
    }
  }
  // The entry filed under `hash` for which `matches(id)` holds; 0 when none.
  template <typename Matches>
  ItemId FindIf(std::uint32_t hash, const Matches& matches) const {
    if (slots_.empty()) return 0;
    for (std::size_t i = Home(hash);; i = Next(i)) {
      const Slot& s = slots_[i];
      if (s.id == 0) return 0;
      if (s.hash == hash && matches(s.id)) return s.id;
    }
  }
  // Files `id` under `hash`; the caller ensures no entry with the same key exists.
  void Insert(ItemId id, std::uint32_t hash);
  // Asks the processor to fetch the slot where a search for `hash` starts, for a search soon.
  void Prefetch(std::uint32_t hash) const noexcept {
#if defined(__GNUC__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(hash)]);
#endif
  }
  // Removes the entry `id` filed under `hash`; no effect when absent.
  void Erase(ItemId id, std::uint32_t hash);
  // Removes every entry whose ID `gone(id)` holds for, in one pass over the table: cheaper than
  // an Erase each once they are many, which would each read a slot far from the last.
  template <typename Gone>
  void EraseIf(const Gone& gone) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      while (slots_[i].id != 0 && gone(slots_[i].id))
        EraseAt(i);
  }
  // Replaces entry `oldId` (filed under `hash`) by `newId` with the same key.
  void Replace(ItemId oldId, ItemId newId, std::uint32_t hash);
  // Number of slots of the table (at least 10/7 of the entries).
  std::size_t SlotCount() const noexcept {
    return slots_.size();
  }
  // Number of entries.
  std::size_t Size() const noexcept {
    return size_;
  }
  // Makes room for `entries` entries in all without growing again.
  void Reserve(std::size_t entries);
  // Bytes held by the table.
  std::size_t MemoryBytes() const noexcept {
    return slots_.capacity() * sizeof(Slot);
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;  // the key's hash
    ItemId id = 0;           // 0 marks a free slot
  };
  // The slot holding `id`, or slots_.size() when absent.
  std::size_t Locate(ItemId id, std::uint32_t hash) const;
  // Empties slot `hole`, pulling later entries of its probe run back so that it stays unbroken.
  void EraseAt(std::size_t hole);
  // The slot where the probe run for `hash` starts: the hash scaled to the table's size, so
  // that a table may have any size.
  std::size_t Home(std::uint32_t hash) const noexcept {
    return static_cast<std::size_t>((std::uint64_t{hash} * slots_.size()) >> 32);
  }
  // The slot after `i`, the first after the last.
  std::size_t Next(std::size_t i) const noexcept {
    return i + 1 == slots_.size() ? 0 : i + 1;
  }
  // Doubles the table (or creates it).
  void Grow();
  // Moves the entries into a table of `slots` slots.
  void Rehash(std::size_t slots);

  std::vector<Slot> slots_;  // linear probing, at most kMaxLoad full
  std::size_t size_ = 0;     // entries in use
};

}  // namespace vx::viewer
