// Where a polygon's label goes: its pole of inaccessibility, the centre of the largest circle
// inside it (GEOS's maximum inscribed circle, through GDAL's geometries), with that circle's
// radius. A label centred there has the most room around it; for a multipolygon that is in its
// largest part. A polygon GEOS cannot take (an invalid one) gets a point on its surface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vx::qt {

struct LabelAnchor {
  double x = 0, y = 0;  // the pole, in map units
  double radius = 0;    // of the circle around it inside the polygon (0 when not known)
};

// The anchor of the polygon or multipolygon in `wkb` (ISO well-known binary); nullopt for any
// other geometry and for bytes that hold none.
std::optional<LabelAnchor> PolygonLabelAnchor(std::span<const std::uint8_t> wkb);

}  // namespace vx::qt
