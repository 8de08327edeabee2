// Byte records of many objects kept side by side in large blocks, so that a million objects
// cost their bytes and no allocation each. A record is written once and read back by its
// position; records are never moved while the arena lives, and the space of a released record
// is only counted, to be won back by copying the live records into a fresh arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/large_block.h"

namespace vx::viewer {

class RecordArena {
 public:
  // Where a record starts: block index in the upper half, offset in the lower.
  using Position = std::uint64_t;

  // Room for a record of `size` bytes; `at` receives its position. The room is filled by the
  // caller before anything else is written.
  char* Allocate(std::size_t size, Position& at);
  // The first byte of the record at `at`.
  const char* At(Position at) const {
    return blocks_[static_cast<std::size_t>(at >> 32)].get() + static_cast<std::uint32_t>(at);
  }
  // Takes `block` with records written in its first `used` bytes as a block of the arena;
  // returns the position of its first byte (a record at offset k of the block is at that
  // position plus k). Later records go on in the block they went in before.
  Position Adopt(LargeBlock block, std::size_t used);
  // Counts `size` bytes of a record as no longer used.
  void Release(std::size_t size) noexcept { released_ += size; }
  // Bytes of released records.
  std::size_t ReleasedBytes() const noexcept { return released_; }
  // Bytes handed out for records, released ones included.
  std::size_t UsedBytes() const noexcept { return used_; }
  // Bytes held in blocks.
  std::size_t CapacityBytes() const noexcept { return capacity_; }

 private:
  std::vector<LargeBlock> blocks_;  // the blocks, in order of creation
  std::size_t current_ = 0;         // the block records are allocated in, if any
  char* cursor_ = nullptr;          // free space of the current block
  std::size_t left_ = 0;            // bytes free at cursor_
  std::size_t used_ = 0;            // see UsedBytes
  std::size_t released_ = 0;        // see ReleasedBytes
  std::size_t capacity_ = 0;        // see CapacityBytes
};

// Writing and reading the parts of a record: unsigned numbers as 7-bit groups (low first, the
// high bit set on all but the last byte), texts as their length followed by their bytes.
namespace record {

// Bytes `value` takes as a number.
inline std::size_t NumberSize(std::uint64_t value) {
  std::size_t n = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++n;
  }
  return n;
}
// Bytes `text` takes.
inline std::size_t TextSize(std::string_view text) {
  return NumberSize(text.size()) + text.size();
}
// Writes `value` at `out`; returns the byte after it.
char* PutNumber(char* out, std::uint64_t value);
// Writes `text` at `out`; returns the byte after it.
char* PutText(char* out, std::string_view text);
// Reads a number at `in`, moving `in` past it.
inline std::uint64_t GetNumber(const char*& in) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*in++);
    value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return value;
  }
}
// Reads a text at `in`, moving `in` past it.
inline std::string_view GetText(const char*& in) {
  const auto size = static_cast<std::size_t>(GetNumber(in));
  const std::string_view text(in, size);
  in += size;
  return text;
}

}  // namespace record

}  // namespace vx::viewer
