// A vector of trivially copyable values kept in fixed-size chunks: growth never copies what is
// stored and never holds more than one chunk of slack, so a million rows cost what they hold.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace vx::forms {

template <typename T, std::size_t ChunkSize = 4096>
class ChunkedVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return chunks_[i / ChunkSize][i % ChunkSize]; }
  const T& operator[](std::size_t i) const noexcept {
    return chunks_[i / ChunkSize][i % ChunkSize];
  }
  T& back() noexcept { return (*this)[size_ - 1]; }

  // Appends one value.
  void push_back(const T& value) {
    if (size_ == chunks_.size() * ChunkSize)
      chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize));
    (*this)[size_++] = value;
  }
  // Appends `n` values left to be written.
  void grow_by(std::size_t n) {
    size_ += n;
    while (chunks_.size() * ChunkSize < size_)
      chunks_.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize));
  }
  // Appends the values of `other`, leaving it empty. Its chunks are taken over as they are
  // when this one's values fill whole chunks; otherwise its values are copied.
  void append(ChunkedVector&& other) {
    if (size_ % ChunkSize == 0) {
      chunks_.resize(size_ / ChunkSize);  // chunks kept for reuse beyond the values go
      for (auto& chunk : other.chunks_)
        chunks_.push_back(std::move(chunk));
      size_ += other.size_;
    } else {
      for (std::size_t i = 0; i < other.size_; ++i)
        push_back(other[i]);
    }
    other.clear();
  }
  // Drops the last `n` values (keeps the chunks for reuse).
  void shrink_by(std::size_t n) noexcept { size_ -= n; }
  // Removes every value and frees the chunks.
  void clear() noexcept {
    chunks_.clear();
    size_ = 0;
  }
  // Removes the value at `i`, shifting the later ones down.
  void erase(std::size_t i) noexcept {
    for (std::size_t j = i + 1; j < size_; ++j)
      (*this)[j - 1] = (*this)[j];
    --size_;
  }
  // Keeps the values for which `keep(index)` is true, in order; linear.
  template <typename Keep>
  void compact(Keep keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < size_; ++i)
      if (keep(i)) (*this)[out++] = (*this)[i];
    size_ = out;
  }
  // Bytes held by the chunks.
  std::size_t capacity_bytes() const noexcept {
    return chunks_.size() * ChunkSize * sizeof(T) + chunks_.capacity() * sizeof(void*);
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace vx::forms
