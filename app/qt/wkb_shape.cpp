/*
 * Turns WKB into flat lists of points and parts. GDAL parses the bytes, then AddGeometry walks the
 * geometry recursively and AddLine appends each line or ring it finds.
 */
#include "app/qt/wkb_shape.h"

#include <cpl_error.h>
#include <ogr_geometry.h>

#include <memory>

namespace vx::qt {

namespace {

void AddLine(const OGRSimpleCurve& line, bool ring, MapShape& shape) {
  const int n = line.getNumPoints();
  // Fewer than two points draw no line, so no part is added.
  if (n < 2) return;
  for (int i = 0; i < n; ++i)
    shape.points.emplace_back(line.getX(i), line.getY(i));
  // The end is the running total: parts of 3 and 5 points end at 3 and 8, and each starts where
  // the one before ended.
  shape.parts.push_back({static_cast<std::uint32_t>(shape.points.size()), ring});
}

void AddGeometry(const OGRGeometry& g, MapShape& shape) {
  // Flattening drops Z and M, so 3D types match too.
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  if (type == wkbLineString || type == wkbLinearRing) {
    AddLine(*g.toSimpleCurve(), false, shape);
  } else if (type == wkbPolygon || type == wkbTriangle) {
    for (const OGRLinearRing* ring : *g.toPolygon())
      AddLine(*ring, true, shape);
  } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    for (const OGRGeometry* part : *g.toGeometryCollection())
      AddGeometry(*part, shape);
  } else if (OGR_GT_IsCurve(type) || OGR_GT_IsSurface(type)) {
    // Circular strings, compound curves, curve polygons: their linear approximation.
    const std::unique_ptr<OGRGeometry> linear(g.getLinearGeometry());
    // A type that comes back unchanged is left out, or the recursion would never end.
    if (linear && wkbFlatten(linear->getGeometryType()) != type) AddGeometry(*linear, shape);
  }
}

}  // namespace

MapShape ShapeFromWkb(std::span<const std::uint8_t> wkb) {
  MapShape shape;
  if (wkb.empty()) return shape;
  // Bytes that are no geometry draw nothing; GDAL is not to report them on stderr.
  const CPLErrorHandlerPusher quiet(CPLQuietErrorHandler);
  OGRGeometry* raw = nullptr;
  if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &raw,
                                        static_cast<size_t>(wkb.size())) != OGRERR_NONE ||
      !raw)
    return shape;
  // The caller owns the geometry GDAL created.
  const std::unique_ptr<OGRGeometry> geometry(raw);
  AddGeometry(*geometry, shape);
  return shape;
}

}  // namespace vx::qt
