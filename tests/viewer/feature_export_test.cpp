// Writing feature objects to GeoPackage, GeoJSON, CSV and FlatGeobuf files with GDAL: each
// format read back has every feature in order (a FlatGeobuf file in its spatial index's) with
// its geometry and its typed values (NULLs kept), and the coordinate system; a file there is
// replaced, and a path that cannot be written is refused with the reason, leaving the folder as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/export_features.h"
#include "viewer/export/feature_export.h"
#include "viewer/import/gdal_import.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using vx::testing::ReadVectorFile;
using vx::testing::ShapefileContents;
using vx::testing::TempFolder;
using Values = std::vector<std::optional<std::string>>;

// Points with a text, a 32-bit and a 64-bit whole number, a real and a date, some NULL.
constexpr const char* kPlaces = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Zürich & <Co>", "pop": 421878,
   "big": 9007199254740993, "area": 87.88, "founded": "1218-05-01"},
  "geometry": {"type": "Point", "coordinates": [8.5417, 47.3769]}},
 {"type": "Feature", "properties": {"name": null, "pop": null, "big": -5, "area": null,
   "founded": null},
  "geometry": {"type": "Point", "coordinates": [-0.1276, 51.5072]}},
 {"type": "Feature", "properties": {"name": "Ōsaka", "pop": 2752412, "big": 0, "area": -0.5,
   "founded": "0645-01-01"},
  "geometry": {"type": "Point", "coordinates": [135.5023, 34.6937]}}]})";

// A polygon and a multipolygon.
constexpr const char* kParcels = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "one"},
  "geometry": {"type": "Polygon", "coordinates": [[[0,0],[4,0],[4,3],[0,0]]]}},
 {"type": "Feature", "properties": {"name": "two"},
  "geometry": {"type": "MultiPolygon", "coordinates": [[[[10,10],[12,10],[12,12],[10,10]]],
    [[[20,20],[21,20],[21,21],[20,20]]]]}}]})";

class FeatureExportTest : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return folder.path() / name; }
  // Loads GeoJSON `text` and gathers its features; `info` receives the layer's schema.
  GatheredFeatures Load(const char* text, std::optional<LayerBaseInfo>& info) {
    const fs::path source = Path("source-" + std::to_string(++loads) + ".geojson");
    std::ofstream(source) << text;
    const ItemId group = ImportDataset(tree, source.string()).layers.at(0).group;
    fs::remove(source);
    info = ParseLayerBaseInfo(tree.ClientData(group, "LayerBaseInfo"));
    std::vector<ItemId> items;
    for (ItemId c = tree.FirstChild(group); c != 0; c = tree.NextSibling(c))
      items.push_back(c);
    return GatheredFeatures(tree, items);
  }
  // Writes the features of GeoJSON `text` to `name` in `format`.
  void Write(const char* text, const std::string& name, ExportFormat format) {
    std::optional<LayerBaseInfo> info;
    const GatheredFeatures gathered = Load(text, info);
    WriteFeatures(Path(name), format, "out", ExportColumns(info, gathered.Features()),
                  info ? &*info : nullptr, gathered.Features());
  }
  // The file `name` read back in `format`.
  ShapefileContents Read(const std::string& name, ExportFormat format) const {
    constexpr const char* kCsvPoints[] = {"X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y",
                                          "KEEP_GEOM_COLUMNS=NO", nullptr};
    const std::string driver(FormatInfo(format).driver);
    return ReadVectorFile(Path(name).string(), driver.c_str(),
                          format == ExportFormat::Csv ? kCsvPoints : nullptr);
  }
  // What the test folder holds, by name.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ObjectTree tree;
  TempFolder folder{"vx_feature_export"};
  int loads = 0;
};

TEST_F(FeatureExportTest, EachFormatReadsBackWithTheFeaturesTypedValuesAndGeometries) {
  const struct {
    ExportFormat format;
    OGRFieldType date;                  // how the format keeps a date
    std::optional<std::string> noName;  // how it keeps a NULL text
  } formats[] = {
      {ExportFormat::GeoPackage, OFTDate, std::nullopt},
      {ExportFormat::GeoJson, OFTDate, std::nullopt},
      // A CSV file has no NULL text: an empty one.
      {ExportFormat::Csv, OFTDate, ""},
      {ExportFormat::FlatGeobuf, OFTDateTime, std::nullopt},
  };
  for (const auto& f : formats) {
    const std::string name = "places." + std::string(FormatInfo(f.format).extension);
    SCOPED_TRACE(name);
    Write(kPlaces, name, f.format);
    ShapefileContents c = Read(name, f.format);
    ASSERT_TRUE(c.opened);
    ASSERT_EQ(c.rows.size(), 3u);
    if (f.format == ExportFormat::FlatGeobuf) {
      // Its spatial index orders the features along it: back to the order written.
      const std::vector<std::string> order = {"9007199254740993", "-5", "0"};
      std::sort(c.rows.begin(), c.rows.end(), [&](const auto& a, const auto& b) {
        return std::find(order.begin(), order.end(), *a.values[2]) <
               std::find(order.begin(), order.end(), *b.values[2]);
      });
    }
    EXPECT_EQ(c.srs, "EPSG:4326");
    EXPECT_EQ(c.fieldNames, (std::vector<std::string>{"name", "pop", "big", "area", "founded"}));
    EXPECT_EQ(c.fieldTypes,
              (std::vector<OGRFieldType>{OFTString, OFTInteger, OFTInteger64, OFTReal, f.date}));
    EXPECT_EQ(c.Column("name"), (Values{"Zürich & <Co>", f.noName, "Ōsaka"}));
    EXPECT_EQ(c.Column("pop"), (Values{"421878", std::nullopt, "2752412"}));
    EXPECT_EQ(c.Column("big"), (Values{"9007199254740993", "-5", "0"}));
    EXPECT_EQ(c.Numbers("area"), (std::vector<std::optional<double>>{87.88, std::nullopt, -0.5}));
    EXPECT_EQ(c.rows[1].values[4], std::nullopt);
    EXPECT_EQ(c.rows[0].values[4]->substr(0, 10), "1218/05/01");
    for (const auto& [row, x, y] : {std::tuple{0, 8.5417, 47.3769}, {2, 135.5023, 34.6937}}) {
      const auto* point = dynamic_cast<const OGRPoint*>(c.rows[row].geometry.get());
      ASSERT_NE(point, nullptr) << c.rows[row].wkt;
      EXPECT_DOUBLE_EQ(point->getX(), x);
      EXPECT_DOUBLE_EQ(point->getY(), y);
    }
  }
}

TEST_F(FeatureExportTest, PolygonsKeepTheirShapesInEveryFormat) {
  for (const ExportFormatInfo& f : kExportFormats) {
    const std::string name = "parcels." + std::string(f.extension);
    SCOPED_TRACE(name);
    Write(kParcels, name, f.format);
    // A CSV file holds them as WKT.
    constexpr const char* kCsvWkt[] = {"GEOM_POSSIBLE_NAMES=WKT", "KEEP_GEOM_COLUMNS=NO", nullptr};
    ShapefileContents c = ReadVectorFile(Path(name).string(), std::string(f.driver).c_str(),
                                         f.format == ExportFormat::Csv ? kCsvWkt : nullptr);
    ASSERT_EQ(c.rows.size(), 2u);
    // (The order is the test above's.)
    std::sort(c.rows.begin(), c.rows.end(),
              [](const auto& a, const auto& b) { return a.values[0] < b.values[0]; });
    EXPECT_EQ(c.Column("name"), (Values{"one", "two"}));
    for (const auto& [row, area] : {std::pair{0, 6.0}, {1, 2.5}}) {
      ASSERT_NE(c.rows[row].geometry, nullptr);
      const auto* surface = c.rows[row].geometry.get();
      EXPECT_DOUBLE_EQ(
          row == 0 ? surface->toPolygon()->get_Area() : surface->toMultiPolygon()->get_Area(), area)
          << c.rows[row].wkt;
    }
  }
}

TEST_F(FeatureExportTest, AFileThereIsReplacedAndABadPathIsRefusedWithItsReason) {
  Write(kParcels, "out.gpkg", ExportFormat::GeoPackage);
  Write(kPlaces, "out.gpkg", ExportFormat::GeoPackage);
  EXPECT_EQ(Read("out.gpkg", ExportFormat::GeoPackage).rows.size(), 3u);
  fs::create_directory(Path("taken.geojson"));
  const std::vector<std::string> before = Names();
  const struct {
    fs::path path;
    std::string reason;
  } bad[] = {
      {Path("missing") / "out.geojson", "no such folder"},
      {Path("taken.geojson"), "a folder has that name"},
  };
  for (const auto& b : bad) {
    try {
      Write(kPlaces, fs::relative(b.path, folder.path()).string(), ExportFormat::GeoJson);
      ADD_FAILURE() << b.path << " was written";
    } catch (const FeatureExportError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write '" + b.path.string() + "': " + b.reason);
    }
    EXPECT_EQ(Names(), before) << b.path;
  }
}

}  // namespace
}  // namespace vx::viewer
