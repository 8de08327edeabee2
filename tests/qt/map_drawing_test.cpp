// How the map draws: the land of the basemap under the data (cut at the antimeridian), a colour
// of its own for each layer and the style a layer is given, labels centred with a halo and
// placed without overlaps, a density raster for many points, and the scale bar's lengths.
#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include <ogr_geometry.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/qt/attribute_fields.h"
#include "app/qt/basemap.h"
#include "app/qt/label_placer.h"
#include "app/qt/map_space.h"
#include "app/qt/map_view.h"
#include "qt_fixture.h"
#include "viewer/import/gdal_import.h"

namespace vx::qt::testing {
namespace {

using viewer::FeatureData;

TEST(Basemap, RingsAcrossTheAntimeridianAreDrawnOnBothSides) {
  // An island across the antimeridian, a ring round the south pole and one that crosses nothing.
  const QPolygonF island({{179, -16}, {-179, -16}, {-179, -17}, {179, -17}, {179, -16}});
  const QPolygonF polar({{-180, -80}, {0, -70}, {179, -80}, {-180, -80}});
  const QPolygonF plain({{10, 10}, {20, 10}, {20, 20}, {10, 10}});
  const std::vector<QPolygonF> islands = UnwrapRing(island);
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_EQ(islands[0].boundingRect(), QRectF(QPointF(179, -17), QPointF(181, -16)));
  EXPECT_EQ(islands[1].boundingRect(), QRectF(QPointF(-181, -17), QPointF(-179, -16)));
  const std::vector<QPolygonF> pole = UnwrapRing(polar);
  ASSERT_EQ(pole.size(), 1u);
  EXPECT_EQ(pole[0].boundingRect().top(), -90);  // closed along the pole
  EXPECT_EQ(pole[0].boundingRect().width(), 360);
  EXPECT_EQ(UnwrapRing(plain), std::vector<QPolygonF>{plain});
  // The cut along the antimeridian and the pole's closing are no coast.
  for (const QPolygonF& line : CoastOf(pole[0]))
    for (const QPointF& p : line)
      EXPECT_GT(p.y(), -90);
  // The western half of an island cut at the antimeridian (as data quantized to 0.01 degrees
  // has it): its side along the cut is no coast.
  const QPolygonF half({{179, -16}, {-180, -16}, {179.995, -17}, {179, -17}, {179, -16}});
  const std::vector<QPolygonF> halves = UnwrapRing(half);
  ASSERT_EQ(halves.size(), 1u);
  const std::vector<QPolygonF> coast = CoastOf(halves[0]);
  ASSERT_EQ(coast.size(), 2u);
  EXPECT_EQ(coast[0], QPolygonF({{179, -16}, {180, -16}}));
  EXPECT_EQ(coast[1], QPolygonF({{179.995, -17}, {179, -17}, {179, -16}}));
}

// Whether `p` lies on the land of `rings` (holes counted out).
bool OnLand(const std::vector<QPolygonF>& rings, QPointF p) {
  int inside = 0;
  for (const QPolygonF& ring : rings)
    inside += ring.containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
  return inside % 2 == 1;
}

std::string WktOf(int epsg) {
  OGRSpatialReference srs;
  EXPECT_EQ(srs.importFromEPSG(epsg), OGRERR_NONE);
  char* text = nullptr;
  srs.exportToWkt(&text);
  std::string wkt = text ? text : "";
  CPLFree(text);
  return wkt;
}

TEST(Basemap, FollowsTheDatasCoordinateSystem) {
  std::optional<Basemap> basemap = Basemap::Find();
  ASSERT_TRUE(basemap.has_value()) << "the bundled basemap is not found";
  const std::vector<QPolygonF> lonLat = basemap->Rings();
  const std::vector<QPolygonF> lonLatCoasts = basemap->Coasts();
  const struct {
    int epsg;
    double lon, lat, x, y;  // a place and where the system puts it
    bool land;
    double minWidth, maxWidth;  // of the land's bounds, which hold the place
  } cases[] = {
      {3857, 0, 51.5, 0, 6.7102e6, true, 4.0e7, 4.01e7},             // Greenwich
      {3857, -30, -30, -3.3396e6, -3.5035e6, false, 4.0e7, 4.01e7},  // the South Atlantic
      {3857, 178, -17.8, 1.9815e7, -2.0142e6, true, 4.0e7, 4.01e7},  // Fiji, by the edge
      {32615, -93.2, 45, 484.2e3, 4.983e6, true, 4e6, 8e6},          // Minnesota in UTM 15N
      {32615, -70, 25, 2.8616e6, 2.9728e6, false, 4e6, 8e6},         // the Atlantic
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.epsg);
    basemap->Project(WktOf(c.epsg));
    ASSERT_FALSE(basemap->Wkt().empty());
    EXPECT_EQ(OnLand(basemap->Rings(), {c.x, c.y}), c.land) << c.lon << "," << c.lat;
    const std::optional<viewer::Extent> bounds = basemap->Bounds();
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(bounds->Contains(c.x, c.y));
    EXPECT_GE(bounds->maxX - bounds->minX, c.minWidth);
    EXPECT_LE(bounds->maxX - bounds->minX, c.maxWidth);
    // No edge jumps across the map, as one round the projection's far side would.
    double longest = 0;
    for (const auto* lines : {&basemap->Rings(), &basemap->Coasts()})
      for (const QPolygonF& line : *lines)
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
          longest = std::max(longest, QLineF(line[i], line[i + 1]).length());
    EXPECT_LT(longest, 0.05 * c.minWidth);
  }
  // Back in longitude/latitude, for a geographic system or none, the land is as read.
  for (const std::string& wkt : {WktOf(4326), std::string()}) {
    basemap->Project(WktOf(3857));
    basemap->Project(wkt);
    EXPECT_TRUE(basemap->Wkt().empty());
    EXPECT_EQ(basemap->Rings(), lonLat);
    EXPECT_EQ(basemap->Coasts(), lonLatCoasts);
  }
}

TEST(LabelPlacer, CentresLabelsKeepsThemInTheViewAndApartFromEachOther) {
  LabelPlacer placer(200, 100);
  const struct {
    QPointF anchor;
    QSizeF size;
    QRectF box;  // empty: left out
  } offers[] = {
      {{100, 50}, {40, 10}, {80, 45, 40, 10}},     // centred on its anchor
      {{110, 52}, {40, 10}, {}},                   // overlaps the first
      {{5, 50}, {40, 10}, {0, 45, 40, 10}},        // moved inside at the left edge
      {{198, 98}, {30, 10}, {170, 90, 30, 10}},    // and at the bottom right
      {{100, 80}, {260, 10}, {-30, 75, 260, 10}},  // wider than the view: centred as it is
      {{250, 50}, {10, 10}, {}},                   // an anchor outside the view
  };
  for (const auto& o : offers)
    EXPECT_EQ(placer.Place(o.anchor, o.size), o.box) << o.anchor.x() << "," << o.anchor.y();
  EXPECT_TRUE(placer.Covered({90, 50}));
  EXPECT_FALSE(placer.Covered({150, 20}));
  EXPECT_EQ(placer.Count(), 4u);
}

TEST(ScaleBar, IsARoundLengthNearItsTarget) {
  const struct {
    double unitsPerPixel, metresPerUnit;
    const char* label;
    double pixels;
  } cases[] = {
      {10, 1, "1 km", 100},  // 10 m a pixel: 1,100 m wanted
      {0.01, kMetresPerDegree, "100 km", 89.8},
      {1, 0.3048, "20 m", 65.6},  // feet
      {0.5, 0, "50 units", 100},  // unknown units
      {2e-4, 1, "2 cm", 100},
  };
  for (const auto& c : cases) {
    const ScaleBar bar = ChooseScaleBar(c.unitsPerPixel, c.metresPerUnit);
    EXPECT_EQ(bar.label.toStdString(), c.label) << c.unitsPerPixel;
    EXPECT_NEAR(bar.pixels, c.pixels, 0.1) << c.unitsPerPixel;
  }
  EXPECT_EQ(ChooseScaleBar(0, 1).pixels, 0);
  // 1:N at 96 dpi: a pixel of 1 m is 1:3780.
  EXPECT_NEAR(ScaleDenominator(1, 96), 3779.5, 0.1);
}

// Two layers of points over longitude/latitude, drawn at 1 degree a pixel over a 360 x 180 view.
class MapDrawingTest : public ::testing::Test {
 protected:
  MapDrawingTest() {
    App();
    a = tree.AddGroup(0, "A");
    b = tree.AddGroup(0, "B");
  }
  QRgb At(double x, double y) {
    scene.Update();
    scene.Render(image, camera);
    return image.pixel(static_cast<int>(x + 180), static_cast<int>(90 - y));
  }
  ItemId Add(ItemId layer, const std::string& id, double x, double y, const std::string& name) {
    return tree.AddFeature(
        layer, id,
        FeatureData{id, x, y, 0, "<FieldsData><name t=\"0,20\">" + name + "</name></FieldsData>"});
  }

  viewer::ObjectTree tree;
  ItemId a, b;
  StyleBook styles;
  MapScene scene{tree, &styles};
  viewer::Camera camera{0, 0, 1, 360, 180};
  QImage image{360, 180, QImage::Format_RGB32};
};

TEST_F(MapDrawingTest, EachLayerHasAColourOfItsOwnUntilItIsGivenAStyle) {
  Add(a, "a1", 10, 10, "One");
  Add(b, "b1", -50, 20, "Two");
  EXPECT_EQ(At(10, 10), MapScene::kFeature);
  const QRgb second = At(-50, 20);
  EXPECT_NE(second, MapScene::kFeature);
  EXPECT_EQ(second, PaletteColor(1));
  // Layer B in red with large points: the pixel 4 away is covered now.
  EXPECT_EQ(At(-46, 20), MapScene::kBackground);
  LayerStyle style = styles.StyleOf(b);
  style.color = QColor(200, 0, 0);
  style.pointSize = 12;
  style.outline = false;
  styles.SetStyle(b, style);
  EXPECT_EQ(At(-50, 20), qRgb(200, 0, 0));
  EXPECT_EQ(At(-46, 20), qRgb(200, 0, 0));
  EXPECT_EQ(At(10, 10), MapScene::kFeature);
}

TEST_F(MapDrawingTest, LabelsAreCentredOnTheirPointsAndNeverOverlap) {
  // A crowd of points a pixel apart, one near the view's right edge, one alone.
  for (int i = 0; i < 30; ++i)
    Add(a, "a" + std::to_string(i), -100 + i, 0, "Crowded place " + std::to_string(i));
  const ItemId edge = Add(a, "edge", 178, 40, "At the edge");
  const ItemId alone = Add(a, "alone", 60, -40, "Alone");
  LayerStyle style = styles.StyleOf(a);
  style.labelField = "name";
  styles.SetStyle(a, style);
  At(0, 0);
  const auto& placed = scene.PlacedLabels();
  ASSERT_GE(placed.size(), 3u);
  EXPECT_LT(placed.size(), 32u);  // the crowd does not all fit
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const QRectF& box = placed[i].second;
    EXPECT_TRUE(QRectF(image.rect()).contains(box)) << i;
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(box.intersects(placed[j].second)) << i << " and " << j;
  }
  std::map<ItemId, QRectF> boxes(placed.begin(), placed.end());
  ASSERT_TRUE(boxes.count(alone));
  EXPECT_NEAR(boxes[alone].center().x(), 60 + 180, 0.01);
  EXPECT_NEAR(boxes[alone].center().y(), 90 + 40, 0.01);
  // The one at the edge is whole, moved in.
  ASSERT_TRUE(boxes.count(edge));
  EXPECT_DOUBLE_EQ(boxes[edge].right(), 360);
  // The first of the crowd comes first.
  EXPECT_TRUE(boxes.count(tree.ItemOfObject("a0")));
  // Its halo: the label's letters are dark, ringed by light pixels.
  const QRectF box = boxes[alone];
  std::set<int> shades;
  for (int y = static_cast<int>(box.top()); y < box.bottom(); ++y)
    for (int x = static_cast<int>(box.left()); x < box.right(); ++x)
      shades.insert(qGray(image.pixel(x, y)) / 64);
  EXPECT_TRUE(shades.count(0));  // letters
  EXPECT_TRUE(shades.count(3));  // halo
}

// The states of the bundled map, annotated with their names, drawn at two sizes of the map: a
// state's label lies wholly inside it where its letters fit there, and never over another
// state while there is room inside its own; one that does not fit goes beside its state, clear
// of it, with a leader line from inside it; no two labels overlap.
TEST(StateLabels, LieInsideTheirStatesOrBesideThemWithALeader) {
  App();
  const char* data = std::getenv("VX_TEST_DATA");
  const std::string path =
      (std::filesystem::path(data ? data : "data") / "us-states-10m.topojson").string();
  viewer::ObjectTree tree;
  viewer::ImportOptions options;
  options.layerName = "states";
  options.annotateField = "name";
  const viewer::ImportedLayer layer = viewer::ImportDataset(tree, path, options).layers.at(0);
  // Each state's polygon (map units) and the label object its text names.
  std::map<ItemId, std::unique_ptr<OGRGeometry>> stateOfLabel;
  std::map<std::string, ItemId> labelNamed;
  for (const ItemId feature : tree.Children(layer.featureGroup)) {
    const std::span<const std::uint8_t> wkb = tree.Wkb(feature);
    OGRGeometry* g = nullptr;
    ASSERT_EQ(OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &g, wkb.size()), OGRERR_NONE);
    const ItemId label = tree.ItemOfObject(AnnotationIdOf(tree.AttributeText(feature)));
    ASSERT_NE(label, 0);
    stateOfLabel[label].reset(g);
    labelNamed[std::string(tree.Name(label))] = label;
  }
  ASSERT_EQ(labelNamed.size(), 56u);
  MapScene scene(tree);
  // At 800 pixels (the half of a screen 1600 wide the map keeps) every state named below has
  // its label inside it; at 640 fewer labels fit in their states.
  for (const QSize size : {QSize(800, 600), QSize(640, 420)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " pixels wide");
    // The lower 48 states in view, as `--extent -125,24,-66,50` shows them.
    const double scale = std::max(59.0 / size.width(), 26.0 / size.height());
    const viewer::Camera camera{-95.5, 37, scale, size.width(), size.height()};
    QImage image(size, QImage::Format_RGB32);
    scene.Update();
    scene.Render(image, camera);
    // A box in pixels as a polygon in map units.
    const auto inMap = [&](const QRectF& box) {
      const auto x = [&](double px) { return camera.centerX + (px - size.width() / 2.0) * scale; };
      const auto y = [&](double py) { return camera.centerY - (py - size.height() / 2.0) * scale; };
      OGRLinearRing ring;
      ring.addPoint(x(box.left()), y(box.top()));
      ring.addPoint(x(box.right()), y(box.top()));
      ring.addPoint(x(box.right()), y(box.bottom()));
      ring.addPoint(x(box.left()), y(box.bottom()));
      ring.closeRings();
      OGRPolygon polygon;
      polygon.addRing(&ring);
      return polygon;
    };
    std::map<ItemId, QRectF> boxes;
    for (const auto& [label, box] : scene.PlacedLabels())
      boxes[label] = box;
    std::map<ItemId, QLineF> leaders(scene.Leaders().begin(), scene.Leaders().end());
    for (const auto& [label, box] : boxes) {
      SCOPED_TRACE(std::string(tree.Name(label)));
      const OGRGeometry& state = *stateOfLabel.at(label);
      // The letters (the box without its halo) inside, or clear of the state with a leader from
      // inside it that crosses no other state.
      const OGRPolygon letters = inMap(box.adjusted(4, 3, -4, -3));
      if (!leaders.count(label)) {
        EXPECT_TRUE(state.Contains(&letters));
        continue;
      }
      EXPECT_FALSE(state.Intersects(&letters));
      const QPointF from = leaders[label].p1();
      OGRPoint start(camera.centerX + (from.x() - size.width() / 2.0) * scale,
                     camera.centerY - (from.y() - size.height() / 2.0) * scale);
      EXPECT_TRUE(state.Contains(&start));
      const QPointF to = leaders[label].p2();
      OGRLineString line;
      line.addPoint(start.getX(), start.getY());
      line.addPoint(camera.centerX + (to.x() - size.width() / 2.0) * scale,
                    camera.centerY - (to.y() - size.height() / 2.0) * scale);
      for (const auto& [other, otherState] : stateOfLabel)
        EXPECT_TRUE(other == label || !otherState->Intersects(&line)) << tree.Name(other);
      for (const auto& [other, otherBox] : boxes) {
        EXPECT_TRUE(other == label || !box.intersects(otherBox));
      }
    }
    // New Jersey's label, which lay over Pennsylvania, lies beside it over the sea.
    const ItemId newJersey = labelNamed.at("New Jersey");
    ASSERT_TRUE(boxes.count(newJersey));
    EXPECT_TRUE(leaders.count(newJersey));
    const OGRPolygon letters = inMap(boxes[newJersey].adjusted(4, 3, -4, -3));
    for (const auto& [label, state] : stateOfLabel)
      EXPECT_FALSE(state->Intersects(&letters)) << tree.Name(label);
    // The states that went without a label have it inside them.
    if (size.width() < 800) continue;
    for (const char* name : {"Georgia", "Illinois", "Wisconsin", "Tennessee"}) {
      const ItemId label = labelNamed.at(name);
      EXPECT_TRUE(boxes.count(label) && !leaders.count(label)) << name;
    }
  }
}

TEST_F(MapDrawingTest, ManyPointsInViewAreDrawnAsTheirDensity) {
  // Points spread over the western half, with a dense cluster at (-90, 0).
  int n = 0;
  for (int i = 0; i < 25000; ++i)
    Add(a, "s" + std::to_string(n++), -179.5 + (i % 170), -80 + (i / 170) % 160, "");
  for (int i = 0; i < 5000; ++i)
    Add(a, "c" + std::to_string(n++), -90 + 0.0001 * (i % 7), -0.0001 * (i / 7), "");
  const QRgb sparse = At(-179.5, -80);
  ASSERT_TRUE(scene.DrewDensity());
  const QRgb dense = At(-90, 0);
  EXPECT_NE(sparse, MapScene::kBackground);
  // The denser, the darker the layer's colour.
  EXPECT_LT(qGray(dense), qGray(sparse));
  EXPECT_EQ(dense, MapScene::kFeature);
  // Zoomed in on the cluster, the points are dots again.
  camera = {-90, 0, 0.00001, 360, 180};
  At(0, 0);
  EXPECT_FALSE(scene.DrewDensity());
}

TEST_F(MapDrawingTest, SelectedPointsStandOutOfTheirLayersDensity) {
  // More selected points in view than are drawn one by one, all at (10, 10), and one more point.
  std::vector<ItemId> selected;
  for (int i = 0; i < static_cast<int>(MapScene::kDotLimit) + 1000; ++i)
    selected.push_back(Add(a, "s" + std::to_string(i), 10, 10, ""));
  Add(a, "other", 50, 50, "");
  scene.SetMarks(selected, {});
  EXPECT_EQ(At(10, 10), MapScene::kSelected);
  ASSERT_TRUE(scene.DrewDensity());
  // The selection's pixel is a block three pixels wide; the other point's is one pixel.
  EXPECT_EQ(At(11, 9), MapScene::kSelected);
  EXPECT_EQ(At(9, 11), MapScene::kSelected);
  EXPECT_NE(At(12, 10), MapScene::kSelected);
  EXPECT_NE(At(50, 50), MapScene::kBackground);
  EXPECT_EQ(At(51, 50), MapScene::kBackground);
}

TEST_F(MapDrawingTest, FeatureAtFindsThePointOrLineNearestElseThePolygonUnder) {
  const ItemId point = Add(a, "p", 10, 10, "P");
  const ItemId near = Add(b, "q", 14, 10, "Q");
  const ItemId road = tree.AddFeature(a, "road", FeatureData{"road", -40, 0, 0, ""},
                                      WkbOf("LINESTRING (-40 -20, -40 20)"));
  const ItemId park = tree.AddFeature(
      b, "park", FeatureData{"park", 60, 30, 0, ""},
      WkbOf("POLYGON ((50 20, 70 20, 70 40, 50 40, 50 20), (58 28, 62 28, 62 32, 58 32, 58 28))"));
  scene.Update();
  const auto at = [&](double x, double y) {
    return scene.FeatureAt(camera, QPointF(x + 180, 90 - y), 5);
  };
  const struct {
    double x, y;
    ItemId found;
  } cases[] = {
      {10, 10, point}, {11, 11, point}, {13, 10, near},  // the nearest of two points
      {-41, 5, road},  {-40, 30, 0},                     // a line within reach, beyond its end
      {55, 25, park},  {60, 30, 0},                      // inside the polygon, in its hole
      {100, -60, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(at(c.x, c.y), c.found) << c.x << "," << c.y;
  // A hidden layer is not found.
  tree.SetVisible(b, false);
  scene.Update();
  EXPECT_EQ(at(55, 25), 0);
}

TEST_F(MapDrawingTest, AFeatureWithoutAGeometryIsNotDrawnNorZoomedTo) {
  // GDAL's import gives an empty geometry the position 0, 0 and no geometry.
  FeatureData none{"none", 0, 0, 0, ""};
  none.geometry.kind = viewer::GeometryKind::None;
  const ItemId nowhere = tree.AddFeature(a, "none", none);
  Add(a, "p", 40, 20, "P");
  EXPECT_EQ(At(0, 0), MapScene::kBackground);
  EXPECT_EQ(At(40, 20), MapScene::kFeature);
  const ItemId layer[] = {a};
  EXPECT_EQ(scene.ExtentOf(layer), (viewer::Extent{40, 20, 40, 20}));
  const ItemId alone[] = {nowhere};
  EXPECT_FALSE(scene.ExtentOf(alone).has_value());
  EXPECT_EQ(scene.FeatureAt(camera, QPointF(180, 90), 5), 0);
}

TEST_F(MapDrawingTest, FeaturesWithCoordinatesThatAreNotFiniteAreNeitherDrawnNorZoomedTo) {
  // A source with a line from 0, 0 to an infinity and points at infinities, beside two
  // finite points: the import leaves those out, so nothing is drawn at 0, 0 and the layer's
  // extent is the finite points'.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("odd.geojson"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [-10, -10]}},
      {"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [1e400, 0]]}},
      {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [Infinity, 0]}},
      {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [0, -1e400]}},
      {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [10, 10]}}]})");
  }
  const viewer::ImportResult result = viewer::ImportDataset(tree, path.toStdString());
  ASSERT_EQ(result.layers.size(), 1u);
  EXPECT_EQ(result.features, 2);
  EXPECT_EQ(At(0, 0), MapScene::kBackground);
  EXPECT_EQ(At(1, 0), MapScene::kBackground);
  EXPECT_NE(At(10, 10), MapScene::kBackground);
  const ItemId layer[] = {result.layers[0].group};
  EXPECT_EQ(scene.ExtentOf(layer), (viewer::Extent{-10, -10, 10, 10}));
}

TEST_F(MapDrawingTest, TheBasemapsLandLiesUnderTheData) {
  const std::optional<Basemap> basemap = Basemap::Find();
  ASSERT_TRUE(basemap.has_value()) << "the bundled basemap is not found";
  scene.SetBasemap(&*basemap);
  Add(a, "a1", 20, 0, "Central Africa");
  const struct {
    double x, y;
    QRgb color;
  } pixels[] = {
      {25, 5, MapScene::kLand},         // Africa
      {-30, -30, MapScene::kSea},       // the South Atlantic
      {100, 60, MapScene::kLand},       // Siberia
      {-150, 65, MapScene::kLand},      // Alaska
      {-179.5, 67.5, MapScene::kLand},  // Chukotka, past the antimeridian
      {179.5, 67.5, MapScene::kLand},   // and before it
      {20, 0, MapScene::kFeature},      // the point on top
  };
  for (const auto& p : pixels)
    EXPECT_EQ(At(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(ViewerTest, TheMapsGroundIsItsWorldAndAPickMayStartAnywhereOnIt) {
  LoadSample();
  V().Show(true);
  QCoreApplication::processEvents();
  viewer::ViewerHost& host = V().Host();
  MapView& map = V().Main().Map();
  V().Main().Tick();
  // The sample spans latitudes -46..64: the ground is the globe all the same.
  ASSERT_TRUE(host.Window().Ground().has_value());
  EXPECT_EQ(*host.Window().Ground(), viewer::kGlobe);
  const struct {
    double x, y;
    bool hit;
  } points[] = {
      {0, 0, true},                       // on the data
      {170, -80, true},                   // off the data, on the globe
      {-179, 89, true}, {181, 0, false},  // beyond it
      {0, -91, false},
  };
  // Zoomed out so the view shows beyond the globe.
  viewer::Camera camera = host.Window().GetCamera();
  camera.centerX = 0;
  camera.centerY = 0;
  camera.scale = 400.0 / std::min(camera.width, camera.height);
  host.Window().SetCamera(camera);
  for (const auto& p : points) {
    const viewer::MapPoint px = host.Window().MapToPixel({p.x, p.y});
    Variant hit, x, h, y, extra;
    host.PixelToWorld(static_cast<std::int32_t>(std::lround(px.x)),
                      static_cast<std::int32_t>(std::lround(px.y)), hit, x, h, y, extra);
    EXPECT_EQ(hit, Variant(p.hit ? viewer::kHitMap : kHitNothing)) << p.x << "," << p.y;
  }
  // A pick whose first corner is off the data but on the ground goes on to its second.
  VXSearch& panel = V().Panel();
  panel.SearchAttribute.SetListIndex(0);
  panel.SearchAttribute_Click();
  panel.GetPoint1_Click();
  const viewer::MapPoint first = host.Window().MapToPixel({170, -80});
  QTest::mouseClick(&map, Qt::LeftButton, {},
                    QPoint(static_cast<int>(first.x), static_cast<int>(first.y)));
  EXPECT_EQ(panel.PickState, 2);
  // Within the pixel the click lands on.
  EXPECT_NEAR(std::stod(panel.X1Text.Text()), 170, camera.scale);
  EXPECT_NEAR(std::stod(panel.Y1Text.Text()), -80, camera.scale);
  // Without the basemap the ground is still the globe for longitude/latitude data.
  map.ShowBasemap(false);
  V().Main().Tick();
  EXPECT_EQ(*host.Window().Ground(), viewer::kGlobe);
}

TEST_F(ViewerTest, AProjectedLayerHasTheLandProjectedUnderIt) {
  // Two places in Web Mercator: Greenwich and New York.
  const QString path = settingsDir.filePath(QStringLiteral("mercator.geojson"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"type": "FeatureCollection",
      "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3857"}},
      "features": [
        {"type": "Feature", "properties": {"name": "Greenwich"},
         "geometry": {"type": "Point", "coordinates": [0, 6710219]}},
        {"type": "Feature", "properties": {"name": "New York"},
         "geometry": {"type": "Point", "coordinates": [-8238310, 4970072]}}]})");
  }
  V().Main().Open(path.toStdString(), {}, true);
  V().Show(true);
  QCoreApplication::processEvents();
  MapView& map = V().Main().Map();
  V().Main().Tick();
  ASSERT_FALSE(map.Space().geographic);
  const Basemap* basemap = map.Scene().GetBasemap();
  ASSERT_NE(basemap, nullptr);
  EXPECT_FALSE(basemap->Wkt().empty());
  // The ground holds the projected land, about 20,037 km either side of Greenwich.
  const std::optional<viewer::Extent> ground = V().Host().Window().Ground();
  ASSERT_TRUE(ground.has_value());
  EXPECT_LT(ground->minX, -2.0e7);
  EXPECT_GT(ground->maxX, 2.0e7);
  // Land drawn in the map's units: Britain under Greenwich, sea in the Atlantic.
  map.ZoomTo({-1.2e6, 6.0e6, 1.2e6, 7.4e6});
  V().Main().Tick();
  const QImage& image = map.Image();
  ASSERT_FALSE(image.isNull());
  const auto colour = [&](double x, double y) {
    const viewer::MapPoint p = V().Host().Window().MapToPixel({x, y});
    return image.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  EXPECT_EQ(colour(-1.0e5, 6.9e6), MapScene::kLand);  // the Midlands
  EXPECT_EQ(colour(-1.1e6, 6.2e6), MapScene::kSea);   // west of Brittany
}

}  // namespace
}  // namespace vx::qt::testing
