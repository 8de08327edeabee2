// What the exports that GDAL writes share: GDAL's drivers registered once, its first failure
// kept for the message, a layer's coordinate system, a feature's geometry, and a decoded value
// set into a typed field.
#pragma once

#include <cpl_error.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/export/export_values.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

// Registers GDAL's drivers, once.
void RegisterDrivers();

// Keeps GDAL's messages off the console while alive and remembers the first failure.
class FirstFailure {
 public:
  FirstFailure() { CPLPushErrorHandlerEx(&FirstFailure::Handle, this); }
  ~FirstFailure() { CPLPopErrorHandler(); }
  FirstFailure(const FirstFailure&) = delete;
  FirstFailure& operator=(const FirstFailure&) = delete;
  // Whether a failure was reported.
  bool Failed() const { return failed_; }
  // Its text in one line; `otherwise` when GDAL gave none.
  std::string Text(std::string_view otherwise) const {
    return message_.empty() ? std::string(otherwise) : message_;
  }

 private:
  static void CPL_STDCALL Handle(CPLErr kind, CPLErrorNum, const char* message);

  bool failed_ = false;
  std::string message_;
};

// The coordinate system `info` describes; nullopt when none.
std::optional<OGRSpatialReference> SpatialReference(const LayerBaseInfo* info);

// The geometry of `f`, its curves made linear when `linear`; nullptr for none or one that
// cannot be read.
std::unique_ptr<OGRGeometry> FeatureGeometry(const ExportFeature& f, bool linear);

// Sets field `field` (of type `type`) of `feature` to the decoded `value`, which a NUL follows:
// a whole number, a real or a date as such, anything else as text; NULL when `value` is empty
// or not of the field's type.
void SetFieldValue(OGRFeature& feature, int field, OGRFieldType type, std::string_view value);

}  // namespace vx::viewer
