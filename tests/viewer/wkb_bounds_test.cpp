// The extent of a kept geometry read from its well-known binary, and the map's first fit that
// uses it: a tall polygon opens as itself, not as the point it is placed at.
#include "viewer/tree/wkb_bounds.h"

#include <gtest/gtest.h>

#include <ogr_geometry.h>

#include <vector>

#include "viewer/host/viewer_host.h"

namespace vx::viewer {
namespace {

// `wkt` as well-known binary in `order` (ISO, or extended for PostGIS's flags).
std::vector<std::uint8_t> Wkb(const char* wkt, OGRwkbByteOrder order = wkbNDR,
                              OGRwkbVariant variant = wkbVariantIso) {
  OGRGeometry* g = nullptr;
  EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &g), OGRERR_NONE) << wkt;
  std::vector<std::uint8_t> bytes(g ? g->WkbSize() : 0);
  if (g) g->exportToWkb(order, bytes.data(), variant);
  delete g;
  return bytes;
}

TEST(WkbBounds, EveryCoordinateOfEveryPart) {
  const struct {
    const char* wkt;
    OGRwkbByteOrder order;
    OGRwkbVariant variant;
    WkbBox box;
  } cases[] = {
      {"POINT (3 4)", wkbNDR, wkbVariantIso, {3, 4, 3, 4}},
      {"POLYGON ((0 0,1 0,1 20,0 20,0 0))", wkbNDR, wkbVariantIso, {0, 0, 1, 20}},
      {"POLYGON ((0 0,1 0,1 20,0 20,0 0))", wkbXDR, wkbVariantIso, {0, 0, 1, 20}},
      {"LINESTRING Z (-5 1 100,2 -3 -100)", wkbNDR, wkbVariantIso, {-5, -3, 2, 1}},
      {"LINESTRING ZM (-5 1 100 7,2 -3 -100 8)", wkbNDR, wkbVariantOldOgc, {-5, -3, 2, 1}},
      {"MULTIPOLYGON M (((0 0 1,1 0 1,1 1 1,0 0 1)),((10 10 2,12 10 2,12 13 2,10 10 2)))",
       wkbNDR,
       wkbVariantIso,
       {0, 0, 12, 13}},
      {"GEOMETRYCOLLECTION (POINT EMPTY,POINT (1 1),GEOMETRYCOLLECTION (LINESTRING (0 -2,3 3)))",
       wkbNDR,
       wkbVariantIso,
       {0, -2, 3, 3}},
      {"CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0))",
       wkbNDR,
       wkbVariantIso,
       {0, -1, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wkt);
    const std::optional<WkbBox> box = WkbBounds(Wkb(c.wkt, c.order, c.variant));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->minX, c.box.minX);
    EXPECT_EQ(box->minY, c.box.minY);
    EXPECT_EQ(box->maxX, c.box.maxX);
    EXPECT_EQ(box->maxY, c.box.maxY);
  }
  // No coordinates, or no geometry: no box.
  EXPECT_FALSE(WkbBounds(Wkb("POINT EMPTY")));
  EXPECT_FALSE(WkbBounds(Wkb("MULTIPOLYGON EMPTY")));
  std::vector<std::uint8_t> cut = Wkb("LINESTRING (0 0,1 1)");
  cut.pop_back();
  EXPECT_FALSE(WkbBounds(cut));
  EXPECT_FALSE(WkbBounds({}));
}

TEST(WkbBounds, TheFirstFitShowsAPolygonWhole) {
  // A 1 x 20 degree polygon placed at its centre: the map's extent is the polygon's, and the
  // fit shows all of it in the 800 x 600 view.
  ViewerHost host;
  const std::vector<std::uint8_t> polygon = Wkb("POLYGON ((0 0,1 0,1 20,0 20,0 0))");
  const ItemId layer = host.Tree().AddGroup(0, "tall");
  host.Tree().AddFeature(layer, "tall:1", FeatureData{"tall:1", 0.5, 10, 0, ""}, polygon);
  const std::optional<Extent> extent = host.MapExtent();
  ASSERT_TRUE(extent);
  EXPECT_EQ(*extent, (Extent{0, 0, 1, 20}));
  host.FitToData();
  const Camera& camera = host.Window().GetCamera();
  EXPECT_DOUBLE_EQ(camera.centerX, 0.5);
  EXPECT_DOUBLE_EQ(camera.centerY, 10);
  // 20 degrees over the view's 600 pixels less the margins.
  EXPECT_NEAR(camera.scale, 20.0 / 580, 1e-9);
}

}  // namespace
}  // namespace vx::viewer
