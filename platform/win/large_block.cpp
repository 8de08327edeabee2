// The Windows form of platform/large_block.cpp: blocks of 2 MiB and more are reserved and
// committed with VirtualAlloc on their own, so that freeing one gives its memory back at once.
// Large pages need a privilege ordinary users lack, so they are not asked for.
#include "platform/large_block.h"

#include "platform/win/win32.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vx {

LargeBlock::LargeBlock(std::size_t size) : size_(size) {
  if (size < kOwnMapping) {
    data_ = static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
  } else {
    data_ =
        static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  }
  if (data_ == nullptr) throw std::bad_alloc();
}

LargeBlock::~LargeBlock() {
  if (data_ == nullptr) return;
  if (size_ < kOwnMapping)
    std::free(data_);
  else
    VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace vx
