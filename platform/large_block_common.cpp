// What LargeBlock does alike on every platform: the blocks from malloc, and an arena's growth.
// How a block of kOwnMapping bytes or more is mapped is each platform's (large_block.cpp and
// win/large_block.cpp).
#include <algorithm>
#include <cstdlib>

#include "platform/large_block.h"

namespace vx {

namespace {

constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

}  // namespace

void LargeBlock::Shrink(std::size_t size) noexcept {
  if (data_ == nullptr || size >= size_ || size_ >= kOwnMapping) return;
  // Shrinking a chunk keeps it where it is; should realloc fail, the block stays whole.
  if (void* smaller = std::realloc(data_, std::max<std::size_t>(size, 1))) {
    data_ = static_cast<char*>(smaller);
    size_ = size;
  }
}

std::size_t NextBlockSize(std::size_t held, std::size_t needed) {
  return std::max(std::clamp(held, kFirstBlock, kLargestBlock), needed);
}

}  // namespace vx
