// Shapes the map draws from a feature's well-known binary.
#include <string>
#include <vector>

#include "app/qt/wkb_shape.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

TEST(WkbShape, LinesAndRingsInMapCoordinates) {
  const struct {
    const char* wkt;
    std::vector<std::uint32_t> ends;
    std::vector<bool> rings;
    QPointF first, last;
  } cases[] = {
      {"POINT (1 2)", {}, {}, {}, {}},
      {"MULTIPOINT ((1 2), (3 4))", {}, {}, {}, {}},
      {"LINESTRING (0 0, 10 5, 20 0)", {3}, {false}, {0, 0}, {20, 0}},
      {"LINESTRING Z (0 0 7, 1 1 7)", {2}, {false}, {0, 0}, {1, 1}},
      {"POLYGON ((0 0, 4 0, 4 4, 0 0), (1 1, 2 1, 2 2, 1 1))",
       {4, 8},
       {true, true},
       {0, 0},
       {1, 1}},
      {"MULTILINESTRING ((0 0, 1 1), (5 5, 6 6, 7 5))", {2, 5}, {false, false}, {0, 0}, {7, 5}},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))",
       {4, 8},
       {true, true},
       {0, 0},
       {5, 5}},
      {"GEOMETRYCOLLECTION (POINT (9 9), LINESTRING (0 0, 2 2), POLYGON ((0 0, 1 0, 1 1, 0 0)))",
       {2, 6},
       {false, true},
       {0, 0},
       {0, 0}},
  };
  for (const auto& c : cases) {
    const MapShape shape = ShapeFromWkb(WkbOf(c.wkt));
    ASSERT_EQ(shape.parts.size(), c.ends.size()) << c.wkt;
    for (std::size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_EQ(shape.parts[i].end, c.ends[i]) << c.wkt << " part " << i;
      EXPECT_EQ(shape.parts[i].ring, c.rings[i]) << c.wkt << " part " << i;
    }
    if (shape.Empty()) continue;
    EXPECT_EQ(shape.points.front(), c.first) << c.wkt;
    EXPECT_EQ(shape.points.back(), c.last) << c.wkt;
  }
}

TEST(WkbShape, CurvesAreDrawnAsLinesAndBadBytesAsNothing) {
  const MapShape arc = ShapeFromWkb(WkbOf("CIRCULARSTRING (0 0, 1 1, 2 0)"));
  ASSERT_EQ(arc.parts.size(), 1u);
  EXPECT_GT(arc.points.size(), 3u);
  EXPECT_FALSE(arc.parts[0].ring);

  std::vector<std::uint8_t> line = WkbOf("LINESTRING (0 0, 10 5, 20 0)");
  const std::vector<std::vector<std::uint8_t>> bad = {
      {}, {1, 2, 0, 0}, std::vector<std::uint8_t>(line.begin(), line.end() - 8),  // a point cut off
  };
  for (const auto& bytes : bad)
    EXPECT_TRUE(ShapeFromWkb(bytes).Empty()) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace vx::qt::testing
