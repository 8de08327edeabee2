// What the map's coordinates are: longitude/latitude or a projected system, and how long a map
// unit is on the ground, read from the coordinate systems of the loaded layers (their
// "LayerBaseInfo"). The scale bar, the map's scale and the ground a pick may start on follow it.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "viewer/host/map_window.h"
#include "viewer/tree/object_tree.h"

namespace vx::qt {

// Metres along a degree of a great circle on the WGS 84 ellipsoid's equator.
inline constexpr double kMetresPerDegree = 111319.49079327357;

struct MapSpace {
  bool geographic = true;    // longitude/latitude in degrees
  double metresPerUnit = 0;  // a projected system's linear unit in metres; 0: unknown
  std::string srsWkt;        // the coordinate system of the layers, empty when none is known
};

// The space of the layers in `tree`: the coordinate system of the first top-level layer group
// that declares one. Without one the data counts as longitude/latitude when `extent` lies
// within the globe (the usual case for files without a coordinate system), as plane
// coordinates in unknown units otherwise.
MapSpace SpaceOf(const viewer::ObjectTree& tree, const std::optional<viewer::Extent>& extent);

// Metres on the ground per pixel at the view's centre (0 when the units are unknown).
double MetresPerPixel(const MapSpace& space, const viewer::Camera& camera);

// A scale bar: a round length (1, 2 or 5 times a power of ten) drawn about `target` pixels long.
struct ScaleBar {
  double pixels = 0;  // its length on the screen
  QString label;      // "500 m", "20 km", "5 units"
};
// The bar for `unitsPerPixel` map units a pixel, each `metresPerUnit` metres long (0: unknown,
// labelled in map units).
ScaleBar ChooseScaleBar(double unitsPerPixel, double metresPerUnit, double target = 110);
// The scale's denominator N of 1:N, for pixels of `dpi` per inch.
double ScaleDenominator(double metresPerPixel, double dpi);

}  // namespace vx::qt
