// The extent of a kept geometry: the smallest box holding every coordinate of its well-known
// binary (ISO or extended WKB, either byte order; curves by their control points).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vx::viewer {

// A box in map coordinates.
struct WkbBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The box of every coordinate in `wkb` (empty points passed over); nullopt when it holds none,
// or is no geometry.
std::optional<WkbBox> WkbBounds(std::span<const std::uint8_t> wkb);

}  // namespace vx::viewer
