// The text of a feature's field as the attribute text carries it: exactly what
// OGRFeature::GetFieldAsString gives, with integers and reals formatted by std::to_chars, which
// gives the same characters (printf's "%d", "%.15g" and "%.Nf" in the C locale) several times
// faster than GDAL's printf-based path.
#pragma once

#include <string>

class OGRFeature;
class OGRFieldDefn;

namespace vx::viewer {

// Appends the text of field `index` of `feature` to `out`; nothing for a null or unset field.
void AppendFieldText(std::string& out, OGRFeature& feature, int index);

// Appends `value` as GDAL writes a real of `field`; false (nothing appended) where only GDAL's
// own formatting gives it: the 32-bit float subtype, infinities and NaN, very long texts.
bool AppendRealText(std::string& out, const OGRFieldDefn& field, double value);

}  // namespace vx::viewer
