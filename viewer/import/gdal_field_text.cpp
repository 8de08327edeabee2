#include "viewer/import/gdal_field_text.h"

#include <charconv>
#include <cmath>

#include <ogr_feature.h>

namespace vx::viewer {

namespace {

// GDAL formats a real into a buffer of this size; longer texts come out cut, so those are left
// to GDAL itself.
constexpr std::ptrdiff_t kGdalRealBuffer = 80;

}  // namespace

bool AppendRealText(std::string& out, const OGRFieldDefn& field, double value) {
  if (!std::isfinite(value) || field.GetSubType() == OFSTFloat32) return false;
  char buffer[400];  // enough for "%.Nf" of any double with N up to 64
  std::to_chars_result result{};
  if (field.GetWidth() != 0) {
    const int precision = field.GetPrecision();
    if (precision < 0 || precision > 64) return false;
    result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  }
  if (result.ec != std::errc() || result.ptr - buffer >= kGdalRealBuffer) return false;
  out.append(buffer, result.ptr);
  return true;
}

void AppendFieldText(std::string& out, OGRFeature& feature, int index) {
  if (!feature.IsFieldSetAndNotNull(index)) return;
  const OGRFieldDefn* field = feature.GetFieldDefnRef(index);
  switch (field->GetType()) {
    case OFTInteger:
    case OFTInteger64: {
      char buffer[24];
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, feature.GetFieldAsInteger64(index));
      out.append(buffer, result.ptr);
      return;
    }
    case OFTReal:
      if (AppendRealText(out, *field, feature.GetFieldAsDouble(index))) return;
      break;
    default:
      break;
  }
  out += feature.GetFieldAsString(index);
}

}  // namespace vx::viewer
