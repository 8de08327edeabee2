#include "viewer/import/gdal_import_geometry.h"

#include <cmath>
#include <memory>
#include <optional>

#include <ogr_api.h>
#include <ogr_geometry.h>

#include "viewer/tree/wkb_bounds.h"

namespace vx::viewer {

namespace {

// The simple parts of `geometry` (collections opened, at any depth), appended to `parts`.
void CollectParts(const OGRGeometry& geometry, std::vector<const OGRGeometry*>& parts) {
  std::vector<const OGRGeometry*> pending{&geometry};
  while (!pending.empty()) {
    const OGRGeometry* g = pending.back();
    pending.pop_back();
    if (OGR_GT_IsSubClassOf(wkbFlatten(g->getGeometryType()), wkbGeometryCollection)) {
      for (const OGRGeometry* part : *g->toGeometryCollection())
        pending.push_back(part);
    } else if (!g->IsEmpty()) {
      parts.push_back(g);
    }
  }
}

// The area of a surface, the length of a curve, 0 for a point.
double SizeOf(const OGRGeometry& part) {
  const OGRwkbGeometryType type = wkbFlatten(part.getGeometryType());
  if (OGR_GT_IsSurface(type)) return part.toSurface()->get_Area();
  if (OGR_GT_IsCurve(type)) return part.toCurve()->get_Length();
  return 0;
}

// A point on the surface of the largest part (highest dimension first, then the largest area or
// length) of `geometry` made valid; nullopt when none can be computed.
std::optional<Position> PointOnLargestPart(const OGRGeometry& geometry) {
  std::unique_ptr<OGRGeometry> repaired;
  const OGRGeometry* valid = &geometry;
  if (!geometry.IsValid()) {
    repaired.reset(geometry.MakeValid());
    if (!repaired) return std::nullopt;
    valid = repaired.get();
  }
  std::vector<const OGRGeometry*> parts;
  CollectParts(*valid, parts);
  const OGRGeometry* largest = nullptr;
  int bestDimension = -1;
  double bestSize = -1;
  for (const OGRGeometry* part : parts) {
    const int dimension = part->getDimension();
    const double size = SizeOf(*part);
    if (dimension > bestDimension || (dimension == bestDimension && size > bestSize)) {
      largest = part;
      bestDimension = dimension;
      bestSize = size;
    }
  }
  if (!largest) return std::nullopt;
  // GEOS's point on surface, which also serves lines and points.
  const std::unique_ptr<OGRGeometry> point(OGRGeometry::FromHandle(
      OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(largest)))));
  if (!point || point->IsEmpty() || wkbFlatten(point->getGeometryType()) != wkbPoint)
    return std::nullopt;
  return Position{point->toPoint()->getX(), point->toPoint()->getY(), 0.0};
}

}  // namespace

// The centroid when it lies on the (valid) geometry, since that is the natural label point;
// otherwise (a C-shaped country, a bent line, an invalid ring whose centroid runs off the map) a
// point on the largest part of the valid geometry.
Position PositionOf(const OGRGeometry* geometry) {
  if (!geometry || geometry->IsEmpty()) return {};
  if (wkbFlatten(geometry->getGeometryType()) == wkbPoint) {
    const auto* point = geometry->toPoint();
    return {point->getX(), point->getY(), point->Is3D() ? point->getZ() : 0.0};
  }
  OGRPoint centroid;
  const bool hasCentroid = geometry->Centroid(&centroid) == OGRERR_NONE && !centroid.IsEmpty();
  if (hasCentroid && geometry->IsValid() && geometry->Intersects(&centroid))
    return {centroid.getX(), centroid.getY(), 0.0};
  if (const std::optional<Position> onPart = PointOnLargestPart(*geometry)) return *onPart;
  if (hasCentroid) return {centroid.getX(), centroid.getY(), 0.0};
  OGREnvelope envelope;
  geometry->getEnvelope(&envelope);
  return {(envelope.MinX + envelope.MaxX) / 2, (envelope.MinY + envelope.MaxY) / 2, 0.0};
}

GeometryRef KeepGeometry(OGRGeometry* geometry, bool swapXY, std::vector<std::uint8_t>& wkb) {
  wkb.clear();
  GeometryRef ref;
  if (!geometry || geometry->IsEmpty()) {
    ref.kind = GeometryKind::None;
    return ref;
  }
  if (wkbFlatten(geometry->getGeometryType()) == wkbPoint && !geometry->IsMeasured()) {
    ref.hasZ = geometry->Is3D() != 0;
    return ref;
  }
  if (swapXY) geometry->swapXY();
  wkb.resize(geometry->WkbSize());
  if (geometry->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso) != OGRERR_NONE) {
    wkb.clear();  // cannot be kept: the position stands for it
    return ref;
  }
  ref.kind = GeometryKind::Wkb;
  return ref;
}

bool IsFinite(const Position& at, GeometryRef geometry, std::span<const std::uint8_t> wkb) {
  return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) &&
         (geometry.kind != GeometryKind::Wkb || WkbIsFinite(wkb));
}

}  // namespace vx::viewer
