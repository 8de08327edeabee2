#include "platform/large_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vx {

namespace {

// Blocks mapped on their own start at a multiple of a huge page and are whole huge pages.
constexpr std::size_t kHugePage = LargeBlock::kOwnMapping;

std::size_t MappedSize(std::size_t size) {
  return (size + kHugePage - 1) / kHugePage * kHugePage;
}

// A mapping of `size` bytes (a multiple of 2 MiB) starting at a multiple of 2 MiB: one page
// more is mapped and the ends beside the aligned part are unmapped again.
char* MapAligned(std::size_t size) {
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* begin = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(begin);
  char* aligned = begin + ((kHugePage - address % kHugePage) % kHugePage);
  if (aligned != begin) munmap(begin, static_cast<std::size_t>(aligned - begin));
  if (const std::size_t tail = kHugePage - static_cast<std::size_t>(aligned - begin); tail > 0)
    munmap(aligned + size, tail);
  // Only advice: without transparent huge pages the block is made of ordinary pages.
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

}  // namespace

LargeBlock::LargeBlock(std::size_t size) : size_(size) {
  if (size < kOwnMapping) {
    data_ = static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
    if (data_ == nullptr) throw std::bad_alloc();
  } else {
    data_ = MapAligned(MappedSize(size));
  }
}

LargeBlock::~LargeBlock() {
  if (data_ == nullptr) return;
  if (size_ < kOwnMapping)
    std::free(data_);
  else
    munmap(data_, MappedSize(size_));
}

}  // namespace vx
