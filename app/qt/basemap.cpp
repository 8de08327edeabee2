#include "app/qt/basemap.h"

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/qt/bundled_data.h"
#include "viewer/import/source_file.h"

namespace vx::qt {

namespace {

void AddRing(const OGRLinearRing& ring, std::vector<QPolygonF>& out) {
  QPolygonF polygon;
  polygon.reserve(ring.getNumPoints());
  for (int i = 0; i < ring.getNumPoints(); ++i)
    polygon << QPointF(ring.getX(i), ring.getY(i));
  if (polygon.size() < 3) return;
  for (QPolygonF& part : UnwrapRing(polygon))
    out.push_back(std::move(part));
}

// Whether `x` lies on the 180th meridian, in any turn, within the 0.01 degrees the cuts of
// quantized data stray by.
bool OnAntimeridian(double x) {
  return std::abs(std::remainder(x - 180, 360)) < 0.01;
}

void AddPolygons(const OGRGeometry& geometry, std::vector<QPolygonF>& out) {
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon: {
      const auto& polygon = *geometry.toPolygon();
      for (const OGRLinearRing* ring : polygon)
        AddRing(*ring, out);
      break;
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const OGRGeometry* part : *geometry.toGeometryCollection())
        AddPolygons(*part, out);
      break;
    default:
      break;
  }
}

// The part of longitude/latitude where a projected system `srs` can show the land: its area
// of use, grown by 30 degrees where it is a zone or a country rather than the world (the
// projections of national grids hold well beyond their area), as one or two rectangles within
// -180..180 (two when it crosses the antimeridian). A system without an area of use (or a known
// code that has one) is shown within 179.9 degrees of its central meridian and between the
// latitudes of 85 degrees, where Mercator-like projections stay finite.
std::vector<QRectF> ValidAreas(const OGRSpatialReference& srs) {
  double west = 0, south = 0, east = 0, north = 0;
  const char* name = nullptr;
  bool known = srs.GetAreaOfUse(&west, &south, &east, &north, &name) && west != -1000;
  if (!known) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    OGRSpatialReference registered;
    if (authority && code &&
        registered.SetFromUserInput((std::string(authority) + ":" + code).c_str()) == OGRERR_NONE)
      known = registered.GetAreaOfUse(&west, &south, &east, &north, &name) && west != -1000;
  }
  constexpr double kMargin = 30;
  if (known) {
    if (east < west) east += 360;
    if (east - west < 180) {
      west -= kMargin;
      east += kMargin;
    }
    if (north - south < 90) {
      south = std::max(-90.0, south - kMargin);
      north = std::min(90.0, north + kMargin);
    }
  } else {
    const double centre = srs.GetProjParm(SRS_PP_CENTRAL_MERIDIAN, 0);
    west = centre - 179.9;
    east = centre + 179.9;
    south = -85;
    north = 85;
  }
  if (east - west >= 360) {
    west = -180;
    east = 180;
  }
  // Within -180..180, where each place of the land lies once (see UnwrapRing).
  const double width = east - west;
  west = std::remainder(west, 360);
  east = west + width;
  std::vector<QRectF> areas;
  const auto add = [&](double from, double to) {
    if (to > from && north > south) areas.emplace_back(QPointF(from, south), QPointF(to, north));
  };
  add(std::max(-180.0, west), std::min(180.0, east));
  if (east > 180) add(-180, east - 360);
  return areas;
}

// The part of `ring` inside `area` (Sutherland-Hodgman: a concave ring cut in two keeps an edge
// along the border between its parts, which fills nothing).
QPolygonF ClipRing(const QPolygonF& ring, const QRectF& area) {
  QPolygonF out = ring;
  const auto side = [&](auto inside, auto cross) {
    if (out.isEmpty()) return;
    QPolygonF in;
    in.swap(out);
    for (qsizetype i = 0; i < in.size(); ++i) {
      const QPointF a = in[i], b = in[(i + 1) % in.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out << a;
      if (ia != ib) out << cross(a, b);
    }
  };
  const auto atX = [](double x) {
    return [x](QPointF a, QPointF b) {
      return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
  };
  const auto atY = [](double y) {
    return [y](QPointF a, QPointF b) {
      return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
  };
  const double l = area.left(), r = area.right(), t = area.top(), btm = area.bottom();
  side([l](QPointF p) { return p.x() >= l; }, atX(l));
  side([r](QPointF p) { return p.x() <= r; }, atX(r));
  side([t](QPointF p) { return p.y() >= t; }, atY(t));
  side([btm](QPointF p) { return p.y() <= btm; }, atY(btm));
  if (out.size() >= 3 && out.front() != out.back()) out << out.front();
  return out;
}

// The parts of the polyline `line` inside `area` (Liang-Barsky on each edge).
std::vector<QPolygonF> ClipLine(const QPolygonF& line, const QRectF& area) {
  std::vector<QPolygonF> parts;
  QPolygonF part;
  const auto flush = [&] {
    if (part.size() >= 2) parts.push_back(part);
    part.clear();
  };
  for (qsizetype i = 0; i + 1 < line.size(); ++i) {
    const QPointF a = line[i], d = line[i + 1] - a;
    double t0 = 0, t1 = 1;
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(),
                        area.bottom() - a.y()};
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      if (p[k] == 0)
        visible = q[k] >= 0;
      else if (p[k] < 0)
        t0 = std::max(t0, q[k] / p[k]);
      else
        t1 = std::min(t1, q[k] / p[k]);
      visible = visible && t0 <= t1;
    }
    if (!visible) {
      flush();
      continue;
    }
    const QPointF from = a + d * t0, to = a + d * t1;
    if (part.isEmpty() || part.back() != from) {
      flush();
      part << from;
    }
    part << to;
    if (t1 < 1) flush();
  }
  flush();
  return parts;
}

// `line` with points put in so that no step is longer than a degree: its edges are curves in
// most projections.
QPolygonF Densified(const QPolygonF& line) {
  QPolygonF out;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (i > 0) {
      const QPointF a = line[i - 1], d = line[i] - a;
      const int steps = static_cast<int>(std::ceil(std::max(std::abs(d.x()), std::abs(d.y()))));
      for (int k = 1; k < steps; ++k)
        out << a + d * (static_cast<double>(k) / steps);
    }
    out << line[i];
  }
  return out;
}

// Adds `from` (longitude/latitude) transformed by `transform` to `out`, without the points that
// do not transform, when at least `minimum` points are left.
void AddTransformed(OGRCoordinateTransformation& transform, const QPolygonF& from,
                    std::size_t minimum, std::vector<QPolygonF>& out) {
  if (static_cast<std::size_t>(from.size()) < minimum) return;
  std::vector<double> x(static_cast<std::size_t>(from.size())), y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = from[static_cast<qsizetype>(i)].x();
    y[i] = from[static_cast<qsizetype>(i)].y();
  }
  std::vector<int> ok(x.size());
  transform.Transform(x.size(), x.data(), y.data(), nullptr, ok.data());
  QPolygonF projected;
  projected.reserve(from.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    if (ok[i] && std::isfinite(x[i]) && std::isfinite(y[i])) projected << QPointF(x[i], y[i]);
  if (static_cast<std::size_t>(projected.size()) >= minimum) out.push_back(std::move(projected));
}

}  // namespace

std::vector<QPolygonF> UnwrapRing(const QPolygonF& ring) {
  if (ring.isEmpty()) return {};
  QPolygonF unwrapped;
  unwrapped.reserve(ring.size() + 2);
  unwrapped << ring.front();
  double offset = 0;
  bool crossed = false;
  for (qsizetype i = 1; i < ring.size(); ++i) {
    const double step = ring[i].x() + offset - unwrapped.back().x();
    if (step > 180) {
      offset -= 360;
      crossed = true;
    } else if (step < -180) {
      offset += 360;
      crossed = true;
    }
    unwrapped << QPointF(ring[i].x() + offset, ring[i].y());
  }
  if (!crossed) return {ring};
  // A ring that ends a whole turn away from its start circles a pole: it is closed along the
  // pole's latitude.
  if (std::abs(unwrapped.back().x() - unwrapped.front().x()) > 180) {
    double latitude = 0;
    for (const QPointF& p : ring)
      latitude += p.y();
    const double pole = latitude < 0 ? -90 : 90;
    unwrapped << QPointF(unwrapped.back().x(), pole) << QPointF(unwrapped.front().x(), pole);
  }
  // Drawn where it lies and a turn away, so that both sides of the antimeridian show it.
  const QRectF bounds = unwrapped.boundingRect();
  const double shift = bounds.right() > 180 ? -360 : bounds.left() < -180 ? 360 : 0;
  std::vector<QPolygonF> parts{unwrapped};
  if (shift != 0) parts.push_back(unwrapped.translated(shift, 0));
  return parts;
}

std::vector<QPolygonF> CoastOf(const QPolygonF& ring) {
  std::vector<QPolygonF> coast;
  QPolygonF line;
  for (qsizetype i = 0; i + 1 < ring.size(); ++i) {
    const QPointF a = ring[i], b = ring[i + 1];
    const bool cut =
        (OnAntimeridian(a.x()) && OnAntimeridian(b.x()) && std::abs(a.x() - b.x()) < 0.02) ||
        (std::abs(a.y()) == 90 && a.y() == b.y());
    if (cut) {
      if (line.size() >= 2) coast.push_back(std::move(line));
      line.clear();
      continue;
    }
    if (line.isEmpty()) line << a;
    line << b;
  }
  if (line.size() >= 2) coast.push_back(std::move(line));
  return coast;
}

Basemap Basemap::Read(const std::string& path) {
  GDALAllRegister();
  const std::unique_ptr<GDALDataset> dataset(GDALDataset::Open(
      path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!dataset || dataset->GetLayerCount() == 0)
    throw viewer::SourceError(path + ": no basemap polygons there");
  Basemap basemap;
  OGRLayer& layer = *dataset->GetLayer(0);
  for (const auto& feature : layer)
    if (const OGRGeometry* geometry = feature->GetGeometryRef())
      AddPolygons(*geometry, basemap.lonLat_);
  if (basemap.lonLat_.empty()) throw viewer::SourceError(path + ": no basemap polygons there");
  for (const QPolygonF& ring : basemap.lonLat_)
    for (QPolygonF& line : CoastOf(ring))
      basemap.lonLatCoasts_.push_back(std::move(line));
  basemap.rings_ = basemap.lonLat_;
  basemap.coasts_ = basemap.lonLatCoasts_;
  return basemap;
}

std::optional<Basemap> Basemap::Find() {
  QStringList candidates;
  if (const char* explicitPath = std::getenv("VX_BASEMAP")) candidates << explicitPath;
  candidates << BundledDataPaths(QString::fromLatin1(kBasemapFile));
  for (const QString& path : candidates) {
    if (!QFileInfo(path).isFile()) continue;
    try {
      return Read(path.toStdString());
    } catch (const viewer::SourceError&) {
    }
  }
  return std::nullopt;
}

void Basemap::Project(const std::string& wkt) {
  if (wkt == wkt_) return;
  wkt_ = wkt;
  OGRSpatialReference target;
  if (wkt.empty() || target.importFromWkt(wkt.c_str()) != OGRERR_NONE || target.IsGeographic()) {
    wkt_.clear();
    rings_ = lonLat_;
    coasts_ = lonLatCoasts_;
    return;
  }
  if (const auto cached = projected_.find(wkt); cached != projected_.end()) {
    rings_ = cached->second.rings;
    coasts_ = cached->second.coasts;
    return;
  }
  OGRSpatialReference lonLat;
  lonLat.SetWellKnownGeogCS("WGS84");
  lonLat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const std::unique_ptr<OGRCoordinateTransformation> transform(
      OGRCreateCoordinateTransformation(&lonLat, &target));
  const std::vector<QRectF> areas = ValidAreas(target);
  rings_.clear();
  coasts_.clear();
  if (transform) {
    for (const QRectF& area : areas) {
      for (const QPolygonF& ring : lonLat_)
        AddTransformed(*transform, Densified(ClipRing(ring, area)), 3, rings_);
      for (const QPolygonF& coast : lonLatCoasts_)
        for (const QPolygonF& line : ClipLine(coast, area))
          AddTransformed(*transform, Densified(line), 2, coasts_);
    }
  }
  projected_[wkt] = {rings_, coasts_};
}

std::optional<viewer::Extent> Basemap::Bounds() const {
  std::optional<viewer::Extent> bounds;
  for (const QPolygonF& ring : rings_) {
    const QRectF r = ring.boundingRect();
    const viewer::Extent e{r.left(), r.top(), r.right(), r.bottom()};
    bounds = bounds ? viewer::Union(*bounds, e) : e;
  }
  // Rings drawn past the antimeridian show land that is within the globe.
  if (bounds && wkt_.empty()) {
    bounds->minX = std::max(bounds->minX, viewer::kGlobe.minX);
    bounds->maxX = std::min(bounds->maxX, viewer::kGlobe.maxX);
    bounds->minY = std::max(bounds->minY, viewer::kGlobe.minY);
    bounds->maxY = std::min(bounds->maxY, viewer::kGlobe.maxY);
  }
  return bounds;
}

}  // namespace vx::qt
