// Where the import places a feature and how it keeps the feature's geometry: the point itself,
// or a point on any other geometry (its centroid when that lies on it, else a point on the
// surface of the largest part of the geometry made valid, else its envelope's centre); a plain
// point is kept as its position, any other geometry as ISO well-known binary. Safe to call from
// several threads at once on distinct geometries.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "viewer/tree/object_tree.h"

class OGRGeometry;

namespace vx::viewer {

// The position of a feature: 0, 0, 0 without a geometry.
struct Position {
  double x = 0, y = 0, z = 0;
};

// The position of a feature with `geometry` (may be null), in the geometry's own axis order.
Position PositionOf(const OGRGeometry* geometry);

// How a feature's `geometry` (may be null) is kept: a plain point as the position itself,
// anything else as ISO WKB in `wkb`, easting first (with `swapXY` the geometry is swapped in
// place first); `wkb` is left empty unless needed.
GeometryRef KeepGeometry(OGRGeometry* geometry, bool swapXY, std::vector<std::uint8_t>& wkb);

// Whether a feature placed at `at`, its geometry kept as `geometry` and `wkb`, has only finite
// coordinates (X, Y and Z of the position and of every vertex): one that has NaN or an infinity
// is left out of the layer, since it can be neither drawn nor exported.
bool IsFinite(const Position& at, GeometryRef geometry, std::span<const std::uint8_t> wkb);

}  // namespace vx::viewer
