/*
 * Translates between the exports and GDAL: it registers drivers, captures GDAL's first reported
 * failure, and turns coordinate systems, geometries and decoded text into GDAL objects. Input that
 * cannot be converted becomes nullopt, nullptr or a NULL field.
 */
#include "viewer/export/export_gdal.h"

#include <gdal_priv.h>

#include <mutex>

namespace vx::viewer {

void RegisterDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

void CPL_STDCALL FirstFailure::Handle(CPLErr kind, CPLErrorNum, const char* message) {
  auto* self = static_cast<FirstFailure*>(CPLGetErrorHandlerUserData());
  // Debug messages and warnings rank below CE_Failure and are swallowed here, as is whatever
  // follows the first failure.
  if (!self || kind < CE_Failure || self->failed_) return;
  self->failed_ = true;
  self->message_ = message ? message : "";
  for (char& c : self->message_)
    if (c == '\n' || c == '\r') c = ' ';
}

std::optional<OGRSpatialReference> SpatialReference(const LayerBaseInfo* info) {
  if (!info || (info->srsWkt.empty() && info->srsAuthority.empty())) return std::nullopt;
  OGRSpatialReference srs;
  // Keeps x as longitude or easting, the order FeatureGeometry builds points in; otherwise GDAL 3
  // would take EPSG:4326 as latitude first.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (!info->srsWkt.empty() && srs.importFromWkt(info->srsWkt.c_str()) == OGRERR_NONE) return srs;
  // The authority code is the fallback, also reached when the WKT is present but does not parse.
  if (!info->srsAuthority.empty() &&
      srs.SetFromUserInput(info->srsAuthority.c_str()) == OGRERR_NONE)
    return srs;
  return std::nullopt;
}

std::unique_ptr<OGRGeometry> FeatureGeometry(const ExportFeature& f, bool linear) {
  switch (f.data->geometry.kind) {
    case GeometryKind::None:
      return nullptr;
    case GeometryKind::Position:
      return f.data->geometry.hasZ ? std::make_unique<OGRPoint>(f.data->x, f.data->y, f.data->z)
                                   : std::make_unique<OGRPoint>(f.data->x, f.data->y);
    case GeometryKind::Wkb: {
      OGRGeometry* read = nullptr;
      if (OGRGeometryFactory::createFromWkb(f.wkb.data(), nullptr, &read, f.wkb.size(),
                                            wkbVariantIso) != OGRERR_NONE)
        return nullptr;
      std::unique_ptr<OGRGeometry> geometry(read);
      // getLinearGeometry returns a new geometry that the caller owns, and reset takes it over
      // before deleting the curved one.
      if (linear && geometry->hasCurveGeometry()) geometry.reset(geometry->getLinearGeometry());
      return geometry;
    }
  }
  return nullptr;
}

void SetFieldValue(OGRFeature& feature, int field, OGRFieldType type, std::string_view value) {
  if (value.empty()) {
    feature.SetFieldNull(field);
    return;
  }
  switch (type) {
    case OFTInteger:
    case OFTInteger64:
      if (const auto n = ParseInteger(value))
        feature.SetField(field, static_cast<GIntBig>(*n));
      else
        feature.SetFieldNull(field);
      return;
    case OFTReal:
      if (const auto d = ParseReal(value))
        feature.SetField(field, *d);
      else
        feature.SetFieldNull(field);
      return;
    case OFTDate:
      if (const auto d = ParseDate(value))
        feature.SetField(field, d->year, d->month, d->day);
      else
        feature.SetFieldNull(field);
      return;
    default:
      // The view's length is not passed on, so this overload depends on the NUL after the value.
      feature.SetField(field, value.data());
      return;
  }
}

}  // namespace vx::viewer
