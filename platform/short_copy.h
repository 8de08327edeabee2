// Copying short texts (cells, tags and field values of a few to a few dozen bytes) without a
// library call, which costs more than such a copy: up to 32 bytes move as two overlapping
// words of 4, 8 or 16 bytes.
#pragma once

#include <cstddef>
#include <cstring>

namespace vx {

namespace detail {
// The first and the last N bytes of the n (N <= n <= 2N) at `from`, both read before either is
// written.
template <std::size_t N>
inline void CopyEnds(char* to, const char* from, std::size_t n) {
  char head[N];
  char tail[N];
  std::memcpy(head, from, N);
  std::memcpy(tail, from + n - N, N);
  std::memcpy(to, head, N);
  std::memcpy(to + n - N, tail, N);
}
}  // namespace detail

// Copies the `n` bytes at `from` to `to` (the two do not overlap).
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n >= 16) {
    detail::CopyEnds<16>(to, from, n);
  } else if (n >= 8) {
    detail::CopyEnds<8>(to, from, n);
  } else if (n >= 4) {
    detail::CopyEnds<4>(to, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i)
      to[i] = from[i];
  }
}

}  // namespace vx
