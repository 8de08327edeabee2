// Telling from a layer's spatial reference whether its data holds northing first.
#include "viewer/import/gdal_axes.h"

#include <gtest/gtest.h>

#include <ogr_spatialref.h>

namespace vx::viewer {
namespace {

TEST(DataAxesTest, FindsNorthingFirstData) {
  struct Case {
    int epsg;
    OSRAxisMappingStrategy strategy;
    bool northingFirst;
  };
  const Case cases[] = {
      {4326, OAMS_TRADITIONAL_GIS_ORDER, false},  // longitude, latitude
      {4326, OAMS_AUTHORITY_COMPLIANT, true},     // latitude, longitude
      {3857, OAMS_AUTHORITY_COMPLIANT, false},    // easting, northing
      {2056, OAMS_AUTHORITY_COMPLIANT, false},    // Swiss: easting, northing
      {31467, OAMS_AUTHORITY_COMPLIANT, true},    // Gauss-Krueger: northing, easting
      {31467, OAMS_TRADITIONAL_GIS_ORDER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epsg);
    OGRSpatialReference srs;
    ASSERT_EQ(srs.importFromEPSG(c.epsg), OGRERR_NONE);
    srs.SetAxisMappingStrategy(c.strategy);
    EXPECT_EQ(FirstDataAxisIsNorthing(&srs), c.northingFirst);
  }
  EXPECT_FALSE(FirstDataAxisIsNorthing(nullptr));
  const OGRSpatialReference empty;
  EXPECT_FALSE(FirstDataAxisIsNorthing(&empty));
}

}  // namespace
}  // namespace vx::viewer
