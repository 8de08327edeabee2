// Where the object tree keeps the geometries of its features that are more than their position
// (lines, polygons, multi-part shapes, measured points): their well-known binary (WKB) bytes
// side by side in large blocks, so a feature holds only a 12-byte reference and a million
// geometries cost their bytes and no allocation each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vx::viewer {

class GeometryStore {
 public:
  // Where a kept geometry lies: the block's index in the high 32 bits, the offset in the block
  // in the low 32 bits.
  using Handle = std::uint64_t;

  // Keeps a copy of `bytes` (at most 4 GiB); returns where.
  Handle Add(std::span<const std::uint8_t> bytes);
  // The `size` bytes kept at `handle`.
  std::span<const std::uint8_t> Get(Handle handle, std::uint32_t size) const {
    return {blocks_[handle >> 32].get() + (handle & 0xFFFFFFFFu), size};
  }
  // Notes that the `size` bytes of a geometry are no longer used (they are freed with the
  // store; DeadBytes counts them).
  void Release(std::uint32_t size) { dead_ += size; }
  // Bytes held in blocks.
  std::size_t MemoryBytes() const { return held_; }
  // Bytes held for geometries that were released.
  std::size_t DeadBytes() const { return dead_; }

 private:
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;  // the blocks, in order of creation
  std::size_t used_ = 0;                                 // bytes used in the last block
  std::size_t capacity_ = 0;                             // size of the last block
  std::size_t held_ = 0;                                 // bytes of every block
  std::size_t dead_ = 0;                                 // released bytes
};

}  // namespace vx::viewer
