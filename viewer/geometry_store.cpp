#include "viewer/geometry_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vx::viewer {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
}  // namespace

GeometryStore::Handle GeometryStore::Add(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("GeometryStore: a geometry of more than 4 GiB");
  if (blocks_.empty() || capacity_ - used_ < bytes.size()) {
    // A geometry larger than a block gets a block of its own size.
    const std::size_t size = std::max(kBlockSize, bytes.size());
    blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
    capacity_ = size;
    used_ = 0;
    held_ += size;
  }
  const Handle handle = (static_cast<Handle>(blocks_.size() - 1) << 32) | used_;
  if (!bytes.empty()) std::memcpy(blocks_.back().get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return handle;
}

}  // namespace vx::viewer
