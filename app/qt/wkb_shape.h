// A feature's geometry as the map draws it: the lines and polygon rings of its well-known binary
// (WKB) in map coordinates. Points are no shape (the map draws a feature's position as a dot).
#pragma once

#include <QPointF>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::qt {

// One line or ring of a shape.
struct ShapePart {
  std::uint32_t end = 0;  // one past its last point in MapShape::points
  bool ring = false;      // a polygon ring (filled with the polygon's other rings), else a line
};

struct MapShape {
  std::vector<QPointF> points;   // the points of every part, part after part (map X, Y)
  std::vector<ShapePart> parts;  // the parts in order
  // Whether there is nothing to draw (points only, or bytes that hold no geometry).
  bool Empty() const { return parts.empty(); }
};

// The lines and rings of the geometry in `wkb` (ISO or extended WKB, either byte order; curves
// are drawn as the line strings that approximate them; collections part by part). Empty for
// points and for bytes that are no geometry.
MapShape ShapeFromWkb(std::span<const std::uint8_t> wkb);

}  // namespace vx::qt
