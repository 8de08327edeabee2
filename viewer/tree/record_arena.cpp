/*
 * Hands out space from one current block at a time and takes in blocks filled elsewhere, while the
 * record functions write the numbers and texts that go into that space.
 */
#include "viewer/tree/record_arena.h"

#include <algorithm>
#include <cstring>

namespace vx::viewer {

char* RecordArena::Allocate(std::size_t size, Position& at) {
  if (size > left_ || cursor_ == nullptr) {
    // A record larger than a block gets a block of its own.
    const std::size_t bytes = NextBlockSize(capacity_, size);
    blocks_.emplace_back(bytes);
    current_ = blocks_.size() - 1;
    cursor_ = blocks_.back().get();
    left_ = bytes;
    capacity_ += bytes;
  }
  const char* block = blocks_[current_].get();
  // Block 2 at offset 5 gives 0x200000005, which At takes apart again.
  at = (static_cast<Position>(current_) << 32) | static_cast<Position>(cursor_ - block);
  char* out = cursor_;
  cursor_ += size;
  left_ -= size;
  used_ += size;
  return out;
}

RecordArena::Position RecordArena::Adopt(LargeBlock block, std::size_t used) {
  capacity_ += block.size();
  used_ += used;
  // The cursor stays where it was, so the free rest of the current block remains in use.
  blocks_.push_back(std::move(block));
  return static_cast<Position>(blocks_.size() - 1) << 32;
}

namespace record {

char* PutNumber(char* out, std::uint64_t value) {
  // 300 goes out as 0xAC 0x02: its low seven bits 0x2C with the high bit set, then 2.
  while (value >= 0x80) {
    *out++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

char* PutText(char* out, std::string_view text) {
  out = PutNumber(out, text.size());
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace record

}  // namespace vx::viewer
