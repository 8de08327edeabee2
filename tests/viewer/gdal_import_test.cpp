// Loading vector datasets into the object tree: datasets written here with GDAL (GeoPackage,
// shapefile, GeoJSON, CSV) are loaded and the tree is checked: layer groups, feature objects,
// positions, attribute texts as the panel cuts them, annotated layers, and errors.
#include "viewer/import/gdal_import.h"

#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tests/viewer/gdal_test_support.h"
#include "viewer/export/shape_plugin.h"
#include "viewer/host/host_core.h"
#include "viewer/import/csv_cells.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using testing::PanelAnnotationId;
using testing::PanelCut;
using testing::ParseText;

// A field value to write: null, text, integer, 64-bit integer or real.
using Value = std::variant<std::monostate, std::string, int, GIntBig, double>;

// A field to create.
struct FieldDef {
  std::string name;
  OGRFieldType type;
  int width = 0;
  int precision = 0;
};

// A feature to write: its geometry as WKT (empty: none) and one value per field.
struct FeatureDef {
  std::string wkt;
  std::vector<Value> values;
};

// A layer to write.
struct LayerFixture {
  std::string name;
  OGRwkbGeometryType type;
  std::vector<FieldDef> fields;
  std::vector<FeatureDef> features;
};

// Writes `layers` into a new dataset at `path` with the GDAL driver `driver`, in WGS 84.
void WriteDataset(const std::string& driver, const fs::path& path,
                  const std::vector<LayerFixture>& layers) {
  GDALDriver* drv = GetGDALDriverManager()->GetDriverByName(driver.c_str());
  ASSERT_NE(drv, nullptr) << driver;
  GDALDatasetUniquePtr ds(drv->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_NE(ds, nullptr) << path;
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  for (const LayerFixture& wanted : layers) {
    OGRLayer* layer = ds->CreateLayer(wanted.name.c_str(), &wgs84, wanted.type, nullptr);
    ASSERT_NE(layer, nullptr) << wanted.name;
    for (const FieldDef& f : wanted.fields) {
      OGRFieldDefn defn(f.name.c_str(), f.type);
      defn.SetWidth(f.width);
      defn.SetPrecision(f.precision);
      ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE) << f.name;
    }
    for (const FeatureDef& fs : wanted.features) {
      OGRFeature feature(layer->GetLayerDefn());
      if (!fs.wkt.empty()) {
        OGRGeometry* geometry = nullptr;
        ASSERT_EQ(OGRGeometryFactory::createFromWkt(fs.wkt.c_str(), &wgs84, &geometry),
                  OGRERR_NONE);
        feature.SetGeometryDirectly(geometry);
      }
      for (std::size_t i = 0; i < fs.values.size(); ++i) {
        const int index = static_cast<int>(i);
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, std::monostate>) {
                feature.SetFieldNull(index);
              } else if constexpr (std::is_same_v<T, std::string>) {
                feature.SetField(index, v.c_str());
              } else {
                feature.SetField(index, v);
              }
            },
            fs.values[i]);
      }
      ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
  }
}

// A temporary directory per test, removed afterwards.
class GdalImportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GDALAllRegister(); }
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vx_gdal_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The texts of the children of `group`.
  std::vector<std::optional<FeatureData>> Objects(ItemId group) const {
    std::vector<std::optional<FeatureData>> out;
    for (ItemId id : tree.Children(group))
      out.push_back(tree.Feature(id));
    return out;
  }

  fs::path dir;
  ObjectTree tree;
};

// A point layer with a field of every kind, names that are not XML names, nulls and markup.
LayerFixture PlacesLayer() {
  return {"places",
          wkbPoint,
          {{"name", OFTString, 40},
           {"count", OFTInteger},
           {"big", OFTInteger64},
           {"ratio", OFTReal},
           {"day", OFTDate},
           {"pop 2000", OFTInteger},
           {"2nd name", OFTString},
           {"xmlish", OFTString},
           {"Stra\xC3\x9F"
            "e",
            OFTString},
           {"pop_2000", OFTString}},
          {{"POINT (8.54 47.37)",
            {std::string("Z\xC3\xBCrich & <Umgebung>"), 7, GIntBig{9000000000}, 0.5,
             std::string("2024/01/31"), 1234, std::string("\"quoted\" 'single'"), std::string(""),
             std::string("Bahnhofstra\xC3\x9F"
                         "e"),
             std::string("z")}},
           {"POINT (-58.37723 -34.61315)",
            {std::string("Buenos Aires"), std::monostate{}, std::monostate{}, std::monostate{},
             std::monostate{}, -5, std::monostate{}, std::string("a>b"), std::monostate{},
             std::monostate{}}},
           {"", {std::string("nowhere"), 0, GIntBig{-1}, -2.25}}}};
}

TEST_F(GdalImportTest, PointLayerGivesFeaturesPositionsAndPanelReadableTexts) {
  const fs::path path = dir / "places.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer()});
  const ImportResult result = ImportDataset(tree, path.string());

  ASSERT_EQ(result.layers.size(), 1u);
  EXPECT_EQ(result.features, 3);
  const ItemId group = result.layers[0].group;
  EXPECT_EQ(tree.Children(0), std::vector<ItemId>{group});
  EXPECT_EQ(tree.Kind(group), ItemKind::Group);
  EXPECT_EQ(tree.Name(group), "places");

  const std::vector<ItemId> items = tree.Children(group);
  ASSERT_EQ(items.size(), 3u);
  struct Expected {
    std::string id;
    double x, y;
    std::vector<std::string> escaped;  // as the panel cuts them
    std::vector<std::string> decoded;  // as an XML parser reads them
  };
  const Expected expected[] = {
      {"places:1",
       8.54,
       47.37,
       {"Z\xC3\xBCrich &amp; &lt;Umgebung&gt;", "7", "9000000000", "0.5", "2024/01/31", "1234",
        "\"quoted\" 'single'", "",
        "Bahnhofstra\xC3\x9F"
        "e",
        "z"},
       {"Z\xC3\xBCrich & <Umgebung>", "7", "9000000000", "0.5", "2024/01/31", "1234",
        "\"quoted\" 'single'", "",
        "Bahnhofstra\xC3\x9F"
        "e",
        "z"}},
      {"places:2",
       -58.37723,
       -34.61315,
       {"Buenos Aires", "", "", "", "", "-5", "", "a&gt;b", "", ""},
       {"Buenos Aires", "", "", "", "", "-5", "", "a>b", "", ""}},
      {"places:3",
       0,
       0,
       {"nowhere", "0", "-1", "-2.25", "", "", "", "", "", ""},
       {"nowhere", "0", "-1", "-2.25", "", "", "", "", "", ""}},
  };
  const std::vector<std::string> names = {"name",
                                          "count",
                                          "big",
                                          "ratio",
                                          "day",
                                          "pop_2000",
                                          "_2nd_name",
                                          "_xmlish",
                                          "Stra\xC3\x9F"
                                          "e",
                                          "pop_2000_2"};
  const std::vector<std::string> types = {"0,40", "1,0", "1,0", "2,0", "0,0",
                                          "1,0",  "0,0", "0,0", "0,0", "0,0"};
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(tree.Kind(items[i]), ItemKind::Feature);
    EXPECT_EQ(tree.Name(items[i]), expected[i].id);
    const std::optional<FeatureData> data = tree.Feature(items[i]);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->objectId, expected[i].id);
    EXPECT_EQ(tree.ItemOfObject(expected[i].id), items[i]);
    EXPECT_DOUBLE_EQ(data->x, expected[i].x);  // longitude
    EXPECT_DOUBLE_EQ(data->y, expected[i].y);  // latitude
    std::string rest;
    EXPECT_EQ(PanelCut(data->attributeText, names.size(), &rest), expected[i].escaped);
    EXPECT_EQ(rest, "</pop_2000_2></FieldsData>");
    EXPECT_EQ(PanelAnnotationId(data->attributeText), "");
    const auto parsed = ParseText(data->attributeText);
    EXPECT_EQ(parsed.names, names);
    EXPECT_EQ(parsed.types, types);
    EXPECT_EQ(parsed.values, expected[i].decoded);
  }

  const auto info = ParseLayerBaseInfo(tree.ClientData(group, "LayerBaseInfo"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->layer, "places");
  EXPECT_EQ(info->geometryType, "POINT");
  EXPECT_EQ(info->wkbType, static_cast<int>(wkbPoint));
  EXPECT_EQ(info->srsAuthority, "EPSG:4326");
  EXPECT_NE(info->srsWkt.find("WGS 84"), std::string::npos);
  ASSERT_EQ(info->fields.size(), names.size());
  EXPECT_EQ(info->fields[5], (LayerFieldInfo{"pop 2000", "pop_2000", "Integer", 1, 0, 0}));
  EXPECT_EQ(info->fields[2].type, "Integer64");
  EXPECT_EQ(info->fields[4].type, "Date");
  EXPECT_EQ(info->fields[0].width, 40);
}

TEST_F(GdalImportTest, LinesAndPolygonsArePlacedOnThemselves) {
  struct Case {
    const char* wkt;
    std::optional<std::pair<double, double>> centroid;  // when that is the position
    const char* onto;  // what the position must lie on (the valid form of an invalid ring)
  } cases[] = {
      {"POLYGON ((0 0, 4 0, 4 2, 0 2, 0 0))", std::pair{2.0, 1.0}, nullptr},
      {"POLYGON ((0 0, 3 0, 0 3, 0 0))", std::pair{1.0, 1.0}, nullptr},
      // An L, whose centroid lies in the corner it does not cover, and a C.
      {"POLYGON ((0 0, 4 0, 4 1, 1 1, 1 4, 0 4, 0 0))", std::nullopt, nullptr},
      {"POLYGON ((0 0, 3 0, 3 3, 0 3, 0 2, 2 2, 2 1, 0 1, 0 0))", std::nullopt, nullptr},
      {"LINESTRING (10 20, 14 20)", std::pair{12.0, 20.0}, nullptr},
      {"LINESTRING (0 0, 4 0, 4 4)", std::nullopt, nullptr},
      {"MULTIPOINT ((1 1), (3 5))", std::nullopt, nullptr},
      // A ring across the antimeridian that crosses itself: its centroid lies at X = 623. The
      // larger of its two triangles is the one at X = 170.
      {"POLYGON ((170 0, -170 10, -170 0, 170 12, 170 0))", std::nullopt,
       "POLYGON ((170 12, 170 0, -15.4545454545455 5.45454545454545, 170 12))"},
      // A small island and a large one: the large one gets the point.
      {"MULTIPOLYGON (((0 0, 2 0, 2 2, 0 2, 0 0)), ((10 0, 13 0, 13 3, 10 3, 10 0)))", std::nullopt,
       "POLYGON ((10 0, 13 0, 13 3, 10 3, 10 0))"},
  };
  LayerFixture shapes{"shapes", wkbUnknown, {{"kind", OFTString}}, {}};
  for (const Case& c : cases)
    shapes.features.push_back({c.wkt, {std::string(c.wkt)}});
  shapes.features.push_back({"POLYGON EMPTY", {std::string("empty")}});
  const fs::path path = dir / "shapes.geojson";
  WriteDataset("GeoJSON", path, {shapes});
  const ImportResult result = ImportDataset(tree, path.string());
  ASSERT_EQ(result.layers.size(), 1u);
  const auto objects = Objects(result.layers[0].group);
  ASSERT_EQ(objects.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.wkt);
    const FeatureData& at = *objects[i];
    if (c.centroid) {
      EXPECT_NEAR(at.x, c.centroid->first, 1e-9);
      EXPECT_NEAR(at.y, c.centroid->second, 1e-9);
    } else {
      OGRGeometry* centroidOf = nullptr;
      ASSERT_EQ(OGRGeometryFactory::createFromWkt(c.wkt, nullptr, &centroidOf), OGRERR_NONE);
      OGRPoint centroid;
      centroidOf->Centroid(&centroid);
      OGRGeometryFactory::destroyGeometry(centroidOf);
      EXPECT_FALSE(std::abs(at.x - centroid.getX()) < 1e-9 &&
                   std::abs(at.y - centroid.getY()) < 1e-9);
    }
    OGRGeometry* shape = nullptr;
    ASSERT_EQ(OGRGeometryFactory::createFromWkt(c.onto ? c.onto : c.wkt, nullptr, &shape),
              OGRERR_NONE);
    OGRPoint point(at.x, at.y);
    // On the shape, allowing for the rounding of a computed vertex.
    EXPECT_LT(shape->Distance(&point), 1e-9) << at.x << " " << at.y;
    OGRGeometryFactory::destroyGeometry(shape);
  }
  EXPECT_EQ(objects.back()->x, 0);
  EXPECT_EQ(objects.back()->y, 0);
  EXPECT_EQ(objects[0]->objectId, "shapes:0");  // GeoJSON numbers features from 0
}

TEST_F(GdalImportTest, AShapefileWithoutItsDbfLoadsWithAWarning) {
  const LayerFixture parcels{
      "parcels", wkbPoint, {{"owner", OFTString, 12}}, {{"POINT (1 2)", {std::string("A")}}}};
  const fs::path path = dir / "parcels.shp";
  WriteDataset("ESRI Shapefile", path, {parcels});
  EXPECT_TRUE(ImportDataset(tree, path.string()).warnings.empty());
  ASSERT_TRUE(fs::remove(dir / "parcels.dbf"));
  ObjectTree fresh;
  const ImportResult result = ImportDataset(fresh, path.string());
  EXPECT_EQ(result.features, 1);
  EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                 "'parcels.shp' has no .dbf file: its features have no attribute "
                                 "fields"}));
}

TEST_F(GdalImportTest, ShapefileKeepsDeclaredWidthsAndCodes) {
  const LayerFixture parcels{
      "parcels",
      wkbPolygon,
      {{"owner", OFTString, 12}, {"area", OFTReal, 12, 3}, {"no", OFTInteger, 6}},
      {{"POLYGON ((0 0, 2 0, 2 2, 0 2, 0 0))", {std::string("A & B"), 1.5, 42}},
       {"POLYGON ((10 10, 12 10, 12 12, 10 12, 10 10))",
        {std::monostate{}, std::monostate{}, std::monostate{}}}}};
  const fs::path path = dir / "parcels.shp";
  WriteDataset("ESRI Shapefile", path, {parcels});
  const ImportResult result = ImportDataset(tree, path.string());
  ASSERT_EQ(result.layers.size(), 1u);
  const auto objects = Objects(result.layers[0].group);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->objectId, "parcels:0");
  EXPECT_DOUBLE_EQ(objects[1]->x, 11);
  EXPECT_DOUBLE_EQ(objects[1]->y, 11);
  const auto parsed = ParseText(objects[0]->attributeText);
  EXPECT_EQ(parsed.names, (std::vector<std::string>{"owner", "area", "no"}));
  EXPECT_EQ(parsed.types, (std::vector<std::string>{"0,12", "2,12", "1,6"}));
  EXPECT_EQ(PanelCut(objects[0]->attributeText, 3),
            (std::vector<std::string>{"A &amp; B", "1.500", "42"}));
  // A shapefile has no nulls for numbers in every GDAL version; the text still has three fields.
  EXPECT_EQ(ParseText(objects[1]->attributeText).names.size(), 3u);
}

TEST_F(GdalImportTest, AShapefileWrittenByTheExportReadsBackItsIntegersExactly) {
  // 64-bit integers at both ends of their range need a field of 20 digits, which GDAL alone
  // reads as a real (INT64_MAX would come back as 9223372036854775808); beside them a small
  // 64-bit integer and a real, whose types stay what they were.
  const LayerFixture source{
      "counts",
      wkbPoint,
      {{"count", OFTInteger64}, {"small", OFTInteger64}, {"ratio", OFTReal}},
      {{"POINT (1 2)", {GIntBig{std::numeric_limits<std::int64_t>::max()}, GIntBig{12}, 2.5}},
       {"POINT (3 4)", {GIntBig{std::numeric_limits<std::int64_t>::min()}, GIntBig{-3}, -0.125}},
       {"POINT (5 6)", {GIntBig{0}, GIntBig{7}, 1.0}}}};
  WriteDataset("GPKG", dir / "counts.gpkg", {source});
  auto core = std::make_shared<HostCore>();
  const ItemId loaded =
      ImportDataset(core->tree, (dir / "counts.gpkg").string()).layers.at(0).group;
  ShapePlugin(core).Export(loaded, "<FileName>" + (dir / "counts.shp").string() + "</FileName>");
  ObjectTree back;
  const ItemId reloaded = ImportDataset(back, (dir / "counts.shp").string()).layers.at(0).group;

  // Each feature's integers as the panel cuts them, and each field's type and code, as loaded.
  const auto values = [](const ObjectTree& t, ItemId group) {
    std::set<std::vector<std::string>> rows;  // the export need not keep the order
    for (ItemId id : t.Children(group))
      rows.insert(PanelCut(t.AttributeText(id), 2));
    return rows;
  };
  const auto types = [](const ObjectTree& t, ItemId group) {
    std::vector<std::pair<std::string, int>> out;
    const std::optional<LayerBaseInfo> info =
        ParseLayerBaseInfo(t.ClientData(group, "LayerBaseInfo"));
    if (!info) return out;
    for (const LayerFieldInfo& f : info->fields)
      out.emplace_back(f.type, f.code);
    return out;
  };
  EXPECT_EQ(values(back, reloaded), values(core->tree, loaded));
  EXPECT_EQ(values(back, reloaded).count({"9223372036854775807", "12"}), 1u);
  EXPECT_EQ(types(back, reloaded), types(core->tree, loaded));
}

TEST_F(GdalImportTest, AShapefilesRealsAreShownAsItsTableHoldsThem) {
  // Exported points and polygons (their records written by the export, and by GDAL) read back
  // with the digits they were typed with; a table GDAL itself wrote shows all its decimals, as
  // it holds them.
  const std::vector<double> reals = {5329.024, 0.1234567890123, -12.5, 2};
  const auto layerOf = [&](const std::string& name, OGRwkbGeometryType type, const char* wkt) {
    LayerFixture layer{name, type, {{"ratio", OFTReal}}, {}};
    for (const double r : reals)
      layer.features.push_back({wkt, {r}});
    return layer;
  };
  WriteDataset("GPKG", dir / "source.gpkg",
               {layerOf("points", wkbPoint, "POINT (1 2)"),
                layerOf("parcels", wkbPolygon, "POLYGON ((0 0,1 0,1 1,0 0))")});
  LayerFixture printed = layerOf("printed", wkbPoint, "POINT (1 2)");
  printed.fields[0].width = 24;
  printed.fields[0].precision = 15;
  WriteDataset("ESRI Shapefile", dir / "printed.shp", {printed});
  const auto shown = [](const ObjectTree& t, ItemId group) {
    std::vector<std::string> out;
    for (const ItemId id : t.Children(group))
      out.push_back(PanelCut(t.AttributeText(id), 1).at(0));
    return out;
  };
  for (const char* layer : {"points", "parcels"}) {
    SCOPED_TRACE(layer);
    auto core = std::make_shared<HostCore>();
    ImportOptions only;
    only.layerName = layer;
    const ItemId loaded =
        ImportDataset(core->tree, (dir / "source.gpkg").string(), only).layers.at(0).group;
    const fs::path shp = dir / (std::string(layer) + ".shp");
    ShapePlugin(core).Export(loaded, "<FileName>" + shp.string() + "</FileName>");
    ObjectTree back;
    const ItemId reloaded = ImportDataset(back, shp.string()).layers.at(0).group;
    EXPECT_EQ(shown(back, reloaded),
              (std::vector<std::string>{"5329.024", "0.1234567890123", "-12.5", "2"}));
  }
  ObjectTree other;
  const ItemId group = ImportDataset(other, (dir / "printed.shp").string()).layers.at(0).group;
  EXPECT_EQ(shown(other, group),
            (std::vector<std::string>{"5329.024000000000342", "0.123456789012300",
                                      "-12.500000000000000", "2.000000000000000"}));
}

TEST_F(GdalImportTest, CsvWithCoordinateColumnsLoadsAsPoints) {
  struct Case {
    const char* header;
    const char* row;
  };
  const Case cases[] = {{"name,lon,lat,pop", "Lima,-77.0282,-12.0432,7737002"},
                        {"name,longitude,latitude,pop", "Lima,-77.0282,-12.0432,7737002"},
                        {"name,x,y,pop", "Lima,-77.0282,-12.0432,7737002"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const fs::path path = dir / ("table" + std::to_string(++n) + ".csv");
    std::ofstream(path) << c.header << "\n" << c.row << "\n";
    ObjectTree fresh;
    const ImportResult result = ImportDataset(fresh, path.string());
    ASSERT_EQ(result.layers.size(), 1u);
    const auto items = fresh.Children(result.layers[0].group);
    ASSERT_EQ(items.size(), 1u);
    const std::optional<FeatureData> data = fresh.Feature(items[0]);
    EXPECT_DOUBLE_EQ(data->x, -77.0282);
    EXPECT_DOUBLE_EQ(data->y, -12.0432);
    const auto parsed = ParseText(data->attributeText);
    ASSERT_EQ(parsed.names.size(), 4u);
    EXPECT_EQ(parsed.types[0].substr(0, 2), "0,");  // name: text
    EXPECT_EQ(parsed.types[3].substr(0, 2), "1,");  // pop: integer
    EXPECT_EQ(parsed.values[3], "7737002");
  }
}

TEST_F(GdalImportTest, CsvValuesAreShownAsWrittenAndNumericOnlyWhenTheyReadBack) {
  const fs::path path = dir / "kinds.csv";
  std::ofstream(path) << "name,code,flag,lon,lat,ratio,quoted,n,gap\n"
                      << "A,01234,T,10.50,47,0.5,\"12\",7,5\n"
                      << "B,17,F,11,48.25,-2.25,\"13\",-3,\n";
  const ImportResult result = ImportDataset(tree, path.string());
  ASSERT_EQ(result.layers.size(), 1u);
  const auto items = tree.Children(result.layers[0].group);
  ASSERT_EQ(items.size(), 2u);
  struct Column {
    const char* name;
    char code;              // the type code written before the comma
    const char* values[2];  // as the file holds them
  } columns[] = {
      {"name", '0', {"A", "B"}},
      {"code", '0', {"01234", "17"}},  // a leading zero does not read back
      {"flag", '0', {"T", "F"}},       // detected as booleans, shown as written
      {"lon", '0', {"10.50", "11"}},   // a trailing zero does not read back
      {"lat", '2', {"47", "48.25"}},   // every value reads back
      {"ratio", '2', {"0.5", "-2.25"}},
      {"quoted", '0', {"12", "13"}},  // quoted values stay text
      {"n", '1', {"7", "-3"}},
      {"gap", '1', {"5", ""}},  // an empty value is no number and no objection
  };
  for (std::size_t row = 0; row < 2; ++row) {
    const std::optional<FeatureData> data = tree.Feature(items[row]);
    const auto parsed = ParseText(data->attributeText);
    ASSERT_EQ(parsed.names.size(), std::size(columns));
    for (std::size_t i = 0; i < std::size(columns); ++i) {
      EXPECT_EQ(parsed.names[i], columns[i].name);
      EXPECT_EQ(parsed.types[i][0], columns[i].code) << columns[i].name;
      EXPECT_EQ(parsed.values[i], columns[i].values[row]) << columns[i].name;
    }
  }
  EXPECT_DOUBLE_EQ(tree.Feature(items[0])->x, 10.5);  // the position is still the number
  EXPECT_DOUBLE_EQ(tree.Feature(items[1])->y, 48.25);
  const auto info = ParseLayerBaseInfo(tree.ClientData(result.layers[0].group, "LayerBaseInfo"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->fields[1].type, "String");
  EXPECT_EQ(info->fields[1].code, 0);
  EXPECT_EQ(info->fields[7].type, "Integer");
}

TEST_F(GdalImportTest, FeaturesWithCoordinatesThatAreNotFiniteAreLeftOutWithAWarning) {
  // Each source as GDAL reads it: a CSV coordinate cell that reads as NaN or an infinity gives
  // no point, while an empty or other text gives a feature without geometry at 0, 0; other
  // formats hand out the non-finite coordinates (a GeoJSON point with a NaN is empty to GDAL).
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  // The shapefile writer takes no infinity: one is put in its file's place afterwards.
  const auto shapefile = [&] {
    const fs::path path = dir / "shape.shp";
    WriteDataset("ESRI Shapefile", path,
                 {{"shape",
                   wkbPoint,
                   {{"n", OFTInteger}},
                   {{"POINT (1 2)", {1}}, {"POINT (7.5e307 2)", {2}}, {"POINT (3 2)", {3}}}}});
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const double mark = 7.5e307, inf = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i)
      if (std::memcmp(bytes.data() + i, &mark, 8) == 0) std::memcpy(bytes.data() + i, &inf, 8);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const struct {
    fs::path path;
    std::vector<std::string> kept;
    std::string warning;  // empty: none
  } cases[] = {
      {write("cells.csv",
             "name,x,y\na,1,2\nb,nan,2\nc,,\nd,inf,3\ne,-Infinity,4\nf,1.#INF,5\ng,abc,6\n"
             "h,1e400,7\ni,5,info\nj,3,NaN\n"),
       {"cells:1", "cells:3", "cells:7", "cells:9"},
       "layer 'cells': 6 features with a coordinate that is not a finite number are left out "
       "(the first: cells:2)"},
      // GDAL takes the point from lon (before x, by its names), so x's NaN is a value only.
      {write("xlon.csv", "name,x,lon,y\nk,nan,,3\nl,1,inf,3\nm,nan,2,3\n"),
       {"xlon:1", "xlon:3"},
       "layer 'xlon': 1 feature with a coordinate that is not a finite number is left out "
       "(xlon:2)"},
      {write("table.csv", "name,v\na,nan\nb,inf\n"), {"table:1", "table:2"}, ""},
      {write("points.geojson",
             R"({"type": "FeatureCollection", "features": [
               {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [Infinity, 2]}},
               {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 2]}},
               {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [1, -1e400]}},
               {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [NaN, 2]}},
               {"type": "Feature", "properties": {}, "geometry": {"type": "Point", "coordinates": [1, 2, 1e999]}},
               {"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [1e400, 0]]}}]})"),
       {"points:1", "points:3"},
       "layer 'points': 4 features with a coordinate that is not a finite number are left out "
       "(the first: points:0)"},
      {shapefile(),
       {"shape:0", "shape:2"},
       "layer 'shape': 1 feature with a coordinate that is not a finite number is left out "
       "(shape:1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    ObjectTree fresh;
    const ImportResult result = ImportDataset(fresh, c.path.string());
    ASSERT_EQ(result.layers.size(), 1u);
    std::vector<std::string> kept;
    for (const ItemId id : fresh.Children(result.layers[0].group)) {
      const std::optional<FeatureData> f = fresh.Feature(id);
      kept.push_back(f->objectId);
      EXPECT_TRUE(std::isfinite(f->x) && std::isfinite(f->y) && std::isfinite(f->z));
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(result.features, static_cast<std::int64_t>(c.kept.size()));
    EXPECT_EQ(result.warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector{c.warning});
  }
}

TEST(ReadsBackAsNumberTest, OnlyTheImportersOwnFormReadsBack) {
  struct Case {
    const char* text;
    bool integer, real;
  } cases[] = {
      {"7", true, true},      {"-3", true, true},     {"0", true, true},
      {"0.5", false, true},   {"1e+20", false, true}, {"01234", false, false},
      {"+7", false, false},   {"-0", false, true},    {"1.50", false, false},
      {"1e20", false, false}, {" 7", false, false},   {"7 ", false, false},
      {"T", false, false},    {"", false, false},     {"inf", false, false},
      {"nan", false, false},  {"0x10", false, false}, {"99999999999999999999", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadsBackAsNumber(c.text, kIntegerCode), c.integer) << c.text;
    EXPECT_EQ(ReadsBackAsNumber(c.text, kRealCode), c.real) << c.text;
    EXPECT_FALSE(ReadsBackAsNumber(c.text, kTextCode)) << c.text;
  }
}

TEST_F(GdalImportTest, LayerFilterLoadsOnlyThatLayer) {
  LayerFixture other{"other", wkbPoint, {{"v", OFTInteger}}, {{"POINT (1 2)", {5}}}};
  const fs::path path = dir / "two.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer(), other});

  const ImportResult all = ImportDataset(tree, path.string());
  ASSERT_EQ(all.layers.size(), 2u);
  EXPECT_EQ(tree.Name(all.layers[1].group), "other");

  ObjectTree fresh;
  ImportOptions options;
  options.layerName = "other";
  const ImportResult one = ImportDataset(fresh, path.string(), options);
  ASSERT_EQ(one.layers.size(), 1u);
  EXPECT_EQ(fresh.Children(0), std::vector<ItemId>{one.layers[0].group});
  EXPECT_EQ(fresh.Name(one.layers[0].group), "other");
  EXPECT_EQ(one.features, 1);
}

TEST_F(GdalImportTest, AnnotatedLayerLinksEveryFeatureToItsLabel) {
  const fs::path path = dir / "places.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer()});
  ImportOptions options;
  options.annotateField = "name";
  const ImportResult result = ImportDataset(tree, path.string(), options);
  ASSERT_EQ(result.layers.size(), 1u);
  const ImportedLayer& layer = result.layers[0];
  EXPECT_EQ(tree.Children(layer.group),
            (std::vector<ItemId>{layer.featureGroup, layer.labelGroup}));
  EXPECT_EQ(tree.Kind(layer.featureGroup), ItemKind::Group);
  EXPECT_EQ(tree.Kind(layer.labelGroup), ItemKind::Group);
  EXPECT_EQ(tree.ClientData(layer.featureGroup, "LayerBaseInfo"),
            tree.ClientData(layer.group, "LayerBaseInfo"));

  const std::vector<ItemId> features = tree.Children(layer.featureGroup);
  const std::vector<ItemId> labels = tree.Children(layer.labelGroup);
  ASSERT_EQ(features.size(), 3u);
  ASSERT_EQ(labels.size(), 3u);
  const std::string texts[] = {"Z\xC3\xBCrich & <Umgebung>", "Buenos Aires", "nowhere"};
  std::set<std::string> ids;
  for (std::size_t i = 0; i < features.size(); ++i) {
    const std::optional<FeatureData> feature = tree.Feature(features[i]);
    ASSERT_TRUE(feature);
    EXPECT_EQ(tree.Kind(features[i]), ItemKind::Feature);
    const std::string labelId = PanelAnnotationId(feature->attributeText);
    EXPECT_EQ(labelId, feature->objectId + ":label");
    EXPECT_EQ(ParseText(feature->attributeText).annotationId, labelId);
    EXPECT_EQ(tree.ItemOfObject(labelId), labels[i]);
    EXPECT_EQ(tree.Kind(labels[i]), ItemKind::Annotation);
    const std::optional<FeatureData> label = tree.Feature(labels[i]);
    EXPECT_EQ(label->attributeText, texts[i]);
    EXPECT_EQ(tree.Name(labels[i]), texts[i]);
    EXPECT_EQ(label->x, feature->x);
    EXPECT_EQ(label->y, feature->y);
    // The fields come after the annotation attribute, unchanged.
    EXPECT_EQ(PanelCut(feature->attributeText, 10).at(1), i == 0 ? "7" : i == 1 ? "" : "0");
    ids.insert(feature->objectId);
    ids.insert(labelId);
  }
  EXPECT_EQ(ids.size(), 6u);
}

TEST_F(GdalImportTest, LoadingTwiceGivesDistinctObjectIds) {
  const fs::path path = dir / "places.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer()});
  ImportOptions options;
  options.annotateField = "name";
  const ImportResult first = ImportDataset(tree, path.string(), options);
  const ImportResult second = ImportDataset(tree, path.string(), options);
  const ImportResult third = ImportDataset(tree, path.string());
  const auto idOf = [&](const ImportResult& r) {
    return tree.Feature(tree.FirstChild(r.layers[0].featureGroup))->objectId;
  };
  EXPECT_EQ(idOf(first), "places:1");
  EXPECT_EQ(idOf(second), "places#2:1");
  EXPECT_EQ(idOf(third), "places#3:1");
  const ItemId label = tree.FirstChild(second.layers[0].labelGroup);
  EXPECT_EQ(tree.Feature(label)->objectId, "places#2:1:label");
  EXPECT_EQ(PanelAnnotationId(
                tree.Feature(tree.FirstChild(second.layers[0].featureGroup))->attributeText),
            "places#2:1:label");
}

TEST_F(GdalImportTest, SingleObjectIdsAlreadyTakenGetASuffix) {
  const fs::path path = dir / "places.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer()});
  const ItemId mine = tree.AddGroup(0, "mine");
  tree.AddFeature(mine, "a", FeatureData{"places:2", 0, 0, 0, ""});
  tree.AddFeature(mine, "b", FeatureData{"places:3:label", 0, 0, 0, ""});
  ImportOptions options;
  options.annotateField = "name";
  const ImportResult result = ImportDataset(tree, path.string(), options);
  const std::vector<ItemId> features = tree.Children(result.layers[0].featureGroup);
  const std::vector<ItemId> labels = tree.Children(result.layers[0].labelGroup);
  ASSERT_EQ(features.size(), 3u);
  ASSERT_EQ(labels.size(), 3u);
  const char* ids[] = {"places:1", "places:2~2", "places:3~2"};
  const char* names[] = {"Z\xC3\xBCrich & <Umgebung>", "Buenos Aires", "nowhere"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<FeatureData> feature = tree.Feature(features[i]);
    EXPECT_EQ(feature->objectId, ids[i]);
    EXPECT_EQ(tree.Name(features[i]), ids[i]);
    const std::string labelId = PanelAnnotationId(feature->attributeText);
    EXPECT_EQ(labelId, std::string(ids[i]) + ":label");
    EXPECT_EQ(tree.ItemOfObject(labelId), labels[i]);
    EXPECT_EQ(ParseText(feature->attributeText).values.at(0), names[i]);
  }
  EXPECT_EQ(tree.ItemOfObject("places:2"), tree.FirstChild(mine));  // untouched
}

TEST_F(GdalImportTest, LayerNamesWithMarkupStillGiveVerbatimAnnotationIds) {
  LayerFixture layer{
      "a&b \"c\"", wkbPoint, {{"label", OFTString}}, {{"POINT (1 1)", {std::string("x")}}}};
  const fs::path path = dir / "odd.gpkg";
  WriteDataset("GPKG", path, {layer});
  ImportOptions options;
  options.annotateField = "label";
  const ImportResult result = ImportDataset(tree, path.string(), options);
  const ItemId feature = tree.FirstChild(result.layers[0].featureGroup);
  EXPECT_EQ(tree.Name(result.layers[0].group), "a&b \"c\"");
  const std::string id = PanelAnnotationId(tree.Feature(feature)->attributeText);
  EXPECT_EQ(id, "a_b _c_:1:label");
  EXPECT_NE(tree.ItemOfObject(id), 0);
}

TEST_F(GdalImportTest, ReportsProgress) {
  LayerFixture layer{"many", wkbPoint, {{"v", OFTInteger}}, {}};
  for (int i = 0; i < 5; ++i)
    layer.features.push_back({"POINT (0 0)", {i}});
  const fs::path path = dir / "many.gpkg";
  WriteDataset("GPKG", path, {layer});
  std::vector<std::pair<std::int64_t, std::optional<std::int64_t>>> calls;
  ImportOptions options;
  options.progressInterval = 2;
  options.progress = [&](std::int64_t done, std::optional<std::int64_t> total) {
    calls.emplace_back(done, total);
  };
  ImportDataset(tree, path.string(), options);
  using Call = std::pair<std::int64_t, std::optional<std::int64_t>>;
  EXPECT_EQ(calls, (std::vector<Call>{{2, 5}, {4, 5}, {5, 5}}));
}

TEST_F(GdalImportTest, ErrorsAreDatasetErrorsAndLeaveTheTreeAlone) {
  const fs::path gpkg = dir / "places.gpkg";
  WriteDataset("GPKG", gpkg, {PlacesLayer()});
  // A shapefile whose attribute table is cut short: reading stops with an error mid-layer.
  LayerFixture many{"many", wkbPoint, {{"v", OFTString, 200}}, {}};
  for (int i = 0; i < 50; ++i)
    many.features.push_back({"POINT (1 1)", {std::string(150, 'x')}});
  WriteDataset("ESRI Shapefile", dir / "many.shp", {many});
  fs::resize_file(dir / "many.dbf", fs::file_size(dir / "many.dbf") / 2);
  const fs::path junk = dir / "junk.txt";
  std::ofstream(junk) << "\x01\x02 not a dataset";
  tree.AddGroup(0, "existing");

  struct Case {
    std::string path;
    ImportOptions options;
    std::string message;  // part of the error text
  };
  ImportOptions unknownLayer;
  unknownLayer.layerName = "nope";
  ImportOptions unknownField;
  unknownField.annotateField = "nope";
  const Case cases[] = {
      {(dir / "missing.gpkg").string(), {}, "no such file"},
      {junk.string(), {}, "as a vector dataset"},
      {gpkg.string(), unknownLayer, "No layer 'nope'"},
      {gpkg.string(), unknownField, "No field 'nope' in layer 'places'"},
      {(dir / "many.shp").string(), {}, "Reading layer 'many' failed after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ImportDataset(tree, c.path, c.options);
      ADD_FAILURE() << "no error";
    } catch (const DatasetError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    EXPECT_EQ(tree.Size(), 1u);
  }
}

TEST_F(GdalImportTest, ProgressCallbackThatThrowsLeavesTheTreeAlone) {
  const fs::path path = dir / "places.gpkg";
  WriteDataset("GPKG", path, {PlacesLayer()});
  ImportOptions options;
  options.progressInterval = 1;
  options.progress = [](std::int64_t done, std::optional<std::int64_t>) {
    if (done == 2) throw std::runtime_error("cancelled");
  };
  EXPECT_THROW(ImportDataset(tree, path.string(), options), std::runtime_error);
  EXPECT_EQ(tree.Size(), 0u);
}

TEST_F(GdalImportTest, SampleCitiesLoadWithSensibleCodes) {
  const char* data = std::getenv("VX_TEST_DATA");
  const fs::path path = fs::path(data ? data : "data") / "world-cities-2000.geojson";
  ASSERT_TRUE(fs::exists(path)) << path;
  const ImportResult result = ImportDataset(tree, path.string());
  ASSERT_EQ(result.layers.size(), 1u);
  EXPECT_EQ(result.features, 2000);
  const ItemId first = tree.FirstChild(result.layers[0].group);
  const std::optional<FeatureData> shanghai = tree.Feature(first);
  ASSERT_TRUE(shanghai);
  EXPECT_DOUBLE_EQ(shanghai->x, 121.45806);
  EXPECT_DOUBLE_EQ(shanghai->y, 31.22222);
  const auto parsed = ParseText(shanghai->attributeText);
  EXPECT_EQ(parsed.names, (std::vector<std::string>{"cityId", "name", "altName", "country",
                                                    "featureCode", "adminCode", "population"}));
  EXPECT_EQ(parsed.types,
            (std::vector<std::string>{"0,0", "0,0", "0,0", "0,0", "0,0", "0,0", "1,0"}));
  EXPECT_EQ(parsed.values[1], "Shanghai");
  EXPECT_EQ(parsed.values[6], "22315474");
  // Every feature's text has the same fields, and every object ID is distinct.
  std::set<std::string> ids;
  for (ItemId id : tree.Children(result.layers[0].group)) {
    const std::optional<FeatureData> f = tree.Feature(id);
    std::string rest;
    EXPECT_EQ(PanelCut(f->attributeText, 7, &rest).size(), 7u);
    EXPECT_EQ(rest, "</population></FieldsData>");
    ids.insert(f->objectId);
  }
  EXPECT_EQ(ids.size(), 2000u);
}

// The open dialog offers what a load accepts: every layer by name with its fields, and a
// missing file is the load's own error.
TEST_F(GdalImportTest, ListedLayersAndFieldsAreWhatALoadAccepts) {
  const char* data = std::getenv("VX_TEST_DATA");
  const fs::path path = fs::path(data ? data : "data") / "world-cities-2000.geojson";
  const std::vector<DatasetLayer> layers = ListDatasetLayers(path.string());
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].fields, (std::vector<std::string>{"cityId", "name", "altName", "country",
                                                        "featureCode", "adminCode", "population"}));
  EXPECT_EQ(layers[0].features, 2000);
  ImportOptions options;
  options.layerName = layers[0].name;
  options.annotateField = layers[0].fields[1];
  const ImportResult result = ImportDataset(tree, path.string(), options);
  EXPECT_EQ(result.features, 2000);
  EXPECT_NE(result.layers[0].labelGroup, 0);
  EXPECT_THROW(ListDatasetLayers((dir / "missing.geojson").string()), DatasetError);
}

}  // namespace
}  // namespace vx::viewer
