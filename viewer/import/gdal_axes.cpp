#include "viewer/import/gdal_axes.h"

#include <cstdlib>

#include <ogr_spatialref.h>

namespace vx::viewer {

bool FirstDataAxisIsNorthing(const OGRSpatialReference* srs) {
  if (!srs || srs->IsEmpty()) return false;
  const std::vector<int>& mapping = srs->GetDataAxisToSRSAxisMapping();
  if (mapping.size() < 2 || mapping[0] == 0) return false;
  const int axis = std::abs(mapping[0]) - 1;  // the CRS axis the first data axis holds
  OGRAxisOrientation orientation = OAO_Other;
  if (!srs->GetAxis(nullptr, axis, &orientation)) return false;
  return orientation == OAO_North || orientation == OAO_South;
}

}  // namespace vx::viewer
