// Which way round a layer's coordinates come. GDAL hands out geometries in the order of the
// data's axes, which for most formats is easting first (longitude, then latitude). A layer whose
// spatial reference maps its first data axis onto a northing or latitude axis (a geographic
// system in authority order, say) holds northing first; the import swaps such coordinates so
// that X is always the easting or longitude.
#pragma once

class OGRSpatialReference;

namespace vx::viewer {

// Whether the first data axis of a layer with spatial reference `srs` is a northing or latitude
// (false without a spatial reference, or when it cannot tell).
bool FirstDataAxisIsNorthing(const OGRSpatialReference* srs);

}  // namespace vx::viewer
