// Raw byte blocks for arenas that hold a million small records. An arena's blocks grow
// geometrically, so that a small table costs little and a large one few blocks. Blocks of
// 2 MiB and more are mapped on their own, aligned to 2 MiB and offered to the kernel for
// transparent huge pages: filling one takes a page fault per 2 MiB instead of one per 4 KiB,
// and freeing it gives the memory back at once.
#pragma once

#include <cstddef>
#include <utility>

namespace vx {

class LargeBlock {
 public:
  // The smallest block mapped on its own; smaller ones come from malloc.
  static constexpr std::size_t kOwnMapping = std::size_t{2} << 20;

  // A block of `size` uninitialised bytes; throws std::bad_alloc when there is no memory.
  explicit LargeBlock(std::size_t size);
  LargeBlock(LargeBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBlock& operator=(LargeBlock&& other) noexcept {
    LargeBlock gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~LargeBlock();

  char* get() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  // Keeps the first `size` bytes (at most size()) and gives the rest back where that costs no
  // copy: a block from malloc shrinks in place; a block mapped on its own stays as it is.
  void Shrink(std::size_t size) noexcept;

 private:
  char* data_;
  std::size_t size_;
};

// The size of the next block of an arena whose blocks hold `held` bytes so far and that needs
// room for `needed` bytes now: as large as what it holds (64 KiB at first, 8 MiB at most), and
// never less than `needed`.
std::size_t NextBlockSize(std::size_t held, std::size_t needed);

}  // namespace vx
