/*
 * Finds a label's point by trying two methods in turn. The bytes are read into a GDAL geometry,
 * curves are turned into straight segments, and GEOS looks for the largest circle inside; when
 * that gives no usable result, a point on the surface stands in with radius 0.
 */
#include "app/qt/label_anchor.h"

#include <geos_c.h>
#include <ogr_api.h>
#include <ogr_geometry.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vx::qt {

namespace {

// A GEOS context that keeps its messages to itself, for the life of the program's GUI thread.
GEOSContextHandle_t Context() {
  // Made on the first call and kept; GEOS_finish_r releases it when the program ends.
  static const std::unique_ptr<GEOSContextHandle_HS, void (*)(GEOSContextHandle_t)> context(
      [] {
        GEOSContextHandle_t c = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(
            c, [](const char*, void*) {}, nullptr);
        GEOSContext_setNoticeMessageHandler_r(
            c, [](const char*, void*) {}, nullptr);
        return c;
      }(),
      GEOS_finish_r);
  return context.get();
}

// Parts of the circle's radius the pole may lie off the best one.
constexpr double kTolerance = 1e-3;

}  // namespace

std::optional<LabelAnchor> PolygonLabelAnchor(std::span<const std::uint8_t> wkb) {
  OGRGeometry* read = nullptr;
  if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &read, wkb.size(), wkbVariantIso) !=
      OGRERR_NONE) {
    delete read;
    return std::nullopt;
  }
  std::unique_ptr<OGRGeometry> geometry(read);
  // GEOS works on straight segments, so curved rings are approximated before the type is tested.
  if (geometry->hasCurveGeometry()) geometry.reset(geometry->getLinearGeometry());
  const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
  if ((type != wkbPolygon && type != wkbMultiPolygon) || geometry->IsEmpty()) return std::nullopt;

  OGREnvelope bounds;
  geometry->getEnvelope(&bounds);
  const double size = std::max(bounds.MaxX - bounds.MinX, bounds.MaxY - bounds.MinY);
  GEOSContextHandle_t context = Context();
  if (GEOSGeometry* g = geometry->exportToGEOS(context)) {
    // The tolerance grows with the longer side of the bounds: a polygon 2000 units wide is
    // searched to within 2 units.
    GEOSGeometry* circle = GEOSMaximumInscribedCircle_r(context, g, size * kTolerance);
    GEOSGeom_destroy_r(context, g);
    if (circle) {
      // A line from the centre to the nearest point of the boundary.
      std::unique_ptr<OGRGeometry> line(OGRGeometryFactory::createFromGEOS(context, circle));
      GEOSGeom_destroy_r(context, circle);
      if (line && wkbFlatten(line->getGeometryType()) == wkbLineString) {
        const OGRLineString& l = *line->toLineString();
        // The line's first point is the centre and its length the radius; any other shape, or a
        // centre that is not finite, falls through to the surface point.
        if (l.getNumPoints() == 2 && std::isfinite(l.getX(0)) && std::isfinite(l.getY(0)))
          return LabelAnchor{l.getX(0), l.getY(0), l.get_Length()};
      }
    }
  }
  const std::unique_ptr<OGRGeometry> surface(
      OGRGeometry::FromHandle(OGR_G_PointOnSurface(OGRGeometry::ToHandle(geometry.get()))));
  if (surface && wkbFlatten(surface->getGeometryType()) == wkbPoint && !surface->IsEmpty())
    return LabelAnchor{surface->toPoint()->getX(), surface->toPoint()->getY(), 0};
  return std::nullopt;
}

}  // namespace vx::qt
