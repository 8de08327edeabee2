// The shape export plug-in on the viewer's own tree: what it writes (geometries, typed fields,
// short names, .prj and .cpg), how it replaces a shapefile, and what a failed export leaves.
#include <gtest/gtest.h>
#include <ogr_geometry.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/raised_error.h"
#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/export_values.h"
#include "viewer/export/shape_plugin.h"
#include "viewer/export/shape_schema.h"
#include "viewer/host/host_core.h"
#include "viewer/import/gdal_import.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using vx::testing::RaisedError;
using vx::testing::ReadShapefile;
using vx::testing::ShapefileContents;
using vx::testing::TempFolder;
using Values = std::vector<std::optional<std::string>>;
using Numbers = std::vector<std::optional<double>>;

// A column of numbers as numbers (a real field reads back with all its decimals).
Numbers AsNumbers(const Values& values) {
  Numbers numbers;
  for (const auto& v : values)
    numbers.push_back(v ? std::optional<double>(std::stod(*v)) : std::nullopt);
  return numbers;
}

// A GeoJSON layer of two polygons whose fields need everything the export does: a real, two
// integers whose names shorten to the same ten bytes, texts with markup and non-ASCII, a null.
constexpr const char* kParcels = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"name": "Fish & <Chips>", "area_km2": 1.25,
   "population_total": 120, "population_urban": 100},
  "geometry": {"type": "Polygon", "coordinates": [[[0,0],[4,0],[4,3],[0,0]]]}},
 {"type": "Feature", "properties": {"name": "\"Zürich\"", "area_km2": -0.5,
   "population_total": null, "population_urban": 7},
  "geometry": {"type": "Polygon", "coordinates": [[[10,10],[12,10],[12,12],[10,10]]]}}]})";

// Dates, times and date-times, and numbers that need every digit a double has, or very many.
constexpr const char* kMeasures = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"day": "2024-01-02", "at": "10:20:30",
   "stamp": "2024-01-02T10:20:30", "ratio": 2.5, "huge": 1e200, "fine": 1e-20,
   "exact": 0.30000000000000004, "count": 9223372036854775807, "small": 123456789012345678},
  "geometry": {"type": "Point", "coordinates": [1, 2]}},
 {"type": "Feature", "properties": {"day": "1999-12-31", "at": "23:59:59.5",
   "stamp": "2024-01-02T10:20:30.5+02:00", "ratio": -1e-7, "huge": -3, "fine": 5,
   "exact": 1, "count": -9223372036854775808, "small": -12},
  "geometry": {"type": "Point", "coordinates": [3, 4]}},
 {"type": "Feature", "properties": {"day": null, "at": null, "stamp": null, "ratio": null,
   "huge": null, "fine": null, "exact": null, "count": null, "small": null},
  "geometry": {"type": "Point", "coordinates": [5, 6]}}]})";

class ShapePluginTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = folder.path(); }

  ObjectTree& Tree() { return core->tree; }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The names in the test folder with their contents.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
      files[e.path().filename().string()] = e.is_regular_file() ? Read(e.path().filename()) : "/";
    return files;
  }
  // Loads kParcels; returns its layer group.
  ItemId Parcels() {
    Write("parcels.geojson", kParcels);
    return ImportDataset(Tree(), Path("parcels.geojson")).layers.at(0).group;
  }
  // The values of the element `key` of the attribute texts of `group`'s children, as the
  // panel's table shows them (nullopt for an empty one).
  Values TableValues(ItemId group, std::string_view key) {
    Values values;
    AttributeTextReader reader;
    for (ItemId child = Tree().FirstChild(group); child != 0; child = Tree().NextSibling(child)) {
      std::optional<std::string> value;
      EXPECT_TRUE(reader.Read(Tree().AttributeText(child)));
      for (const AttributeTextField& f : reader.Fields())
        if (f.name == key && !f.value.empty()) value = std::string(f.value);
      values.push_back(value);
    }
    return values;
  }
  // A group of feature objects with these attribute texts, each at a point.
  ItemId GroupOf(const std::vector<std::string>& texts) {
    const ItemId group = Tree().AddGroup(0, "g");
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string id = "f" + std::to_string(group) + "." + std::to_string(i);
      Tree().AddFeature(group, id, FeatureData{id, double(i), 1, 0, texts[i]});
    }
    return group;
  }
  void Export(ItemId group, const std::string& path) {
    plugin.Export(group, "<FileName>" + path + "</FileName>");
  }

  std::shared_ptr<HostCore> core = std::make_shared<HostCore>();
  ShapePlugin plugin{core};
  TempFolder folder{"vx_shape_plugin"};
  fs::path dir;
};

TEST_F(ShapePluginTest, WritesTheLoadedGeometriesAndTheSchemasFields) {
  const ItemId layer = Parcels();
  Export(layer, Path("out.shp"));
  const ShapefileContents shp = ReadShapefile(Path("out.shp"));
  ASSERT_TRUE(shp.opened);
  EXPECT_EQ(shp.geometryType, wkbPolygon);
  EXPECT_EQ(shp.srs, "EPSG:4326");
  EXPECT_EQ(shp.fieldNames,
            (std::vector<std::string>{"name", "area_km2", "population", "populati_1"}));
  EXPECT_EQ(shp.fieldTypes,
            (std::vector<OGRFieldType>{OFTString, OFTReal, OFTInteger, OFTInteger}));
  EXPECT_EQ(shp.Column("name"), (Values{"Fish & <Chips>", "\"Zürich\""}));
  EXPECT_EQ(AsNumbers(shp.Column("area_km2")), (Numbers{1.25, -0.5}));
  EXPECT_EQ(shp.Column("population"), (Values{"120", std::nullopt}));
  EXPECT_EQ(shp.Column("populati_1"), (Values{"100", "7"}));
  ASSERT_EQ(shp.rows.size(), 2u);
  // The polygons themselves, not the points the panel shows for them (rings may turn round).
  for (const auto& [row, area, minX, maxY] :
       {std::tuple{0, 6.0, 0.0, 3.0}, std::tuple{1, 2.0, 10.0, 12.0}}) {
    const auto* polygon = dynamic_cast<const OGRPolygon*>(shp.rows[row].geometry.get());
    ASSERT_NE(polygon, nullptr) << shp.rows[row].wkt;
    OGREnvelope envelope;
    polygon->getEnvelope(&envelope);
    EXPECT_DOUBLE_EQ(polygon->get_Area(), area);
    EXPECT_EQ(envelope.MinX, minX);
    EXPECT_EQ(envelope.MaxY, maxY);
  }
  EXPECT_EQ(Read("out.cpg"), "UTF-8");
  EXPECT_NE(Read("out.prj").find("WGS"), std::string::npos);
}

TEST_F(ShapePluginTest, EveryValueReadsBackAsTheTableShowsIt) {
  Write("measures.geojson", kMeasures);
  const ImportResult loaded = ImportDataset(Tree(), Path("measures.geojson"));
  const ItemId layer = loaded.layers.at(0).group;
  const std::optional<LayerBaseInfo> info =
      ParseLayerBaseInfo(Tree().ClientData(layer, "LayerBaseInfo"));
  ASSERT_TRUE(info);
  std::vector<std::string> sourceTypes;
  for (const LayerFieldInfo& f : info->fields)
    sourceTypes.push_back(f.type);
  ASSERT_EQ(sourceTypes, (std::vector<std::string>{"Date", "Time", "DateTime", "Real", "Real",
                                                   "Real", "Real", "Integer64", "Integer64"}));
  Export(layer, Path("m.shp"));
  const ShapefileContents shp = ReadShapefile(Path("m.shp"), true);
  ASSERT_TRUE(shp.opened);
  EXPECT_EQ(shp.fieldTypes,
            (std::vector<OGRFieldType>{OFTDate, OFTString, OFTString, OFTReal, OFTReal, OFTReal,
                                       OFTReal, OFTInteger64, OFTInteger64}));
  // Dates as dates; a shapefile has no time of day, so times and date-times stay the texts
  // the table shows.
  for (const char* text : {"day", "at", "stamp"})
    EXPECT_EQ(shp.Column(text), TableValues(layer, text)) << text;
  for (const char* real : {"ratio", "huge", "fine", "exact"}) {
    std::vector<std::optional<double>> shown;
    for (const auto& v : TableValues(layer, real))
      shown.push_back(v ? ParseReal(*v) : std::nullopt);
    EXPECT_EQ(shp.Numbers(real), shown) << real;
  }
  EXPECT_EQ(shp.Column("count"), TableValues(layer, "count"));
  EXPECT_EQ(shp.Column("small"), TableValues(layer, "small"));
  // Eighteen digits read back as 64-bit integers without asking GDAL to look at the values.
  EXPECT_EQ(ReadShapefile(Path("m.shp")).fieldTypes.back(), OFTInteger64);
}

TEST_F(ShapePluginTest, WithoutAReadableSchemaTheAttributeTextTypesTheFields) {
  for (const char* info : {"", "not a schema"}) {
    SCOPED_TRACE(info);
    const ItemId group =
        GroupOf({"<FieldsData><Real t=\"2,8\">1.5</Real><Whole t=\"1,4\">12</Whole>"
                 "<Mixed t=\"1,4\">3</Mixed><Label t=\"0,9\">a &amp; b</Label></FieldsData>",
                 "<FieldsData><Real t=\"2,8\"></Real><Whole t=\"1,4\">-4</Whole>"
                 "<Mixed t=\"1,4\">n/a</Mixed><Label t=\"0,9\"></Label></FieldsData>"});
    Tree().SetClientData(group, "LayerBaseInfo", info);
    Export(group, Path("guessed.shp"));
    const ShapefileContents shp = ReadShapefile(Path("guessed.shp"));
    EXPECT_EQ(shp.fieldNames, (std::vector<std::string>{"Real", "Whole", "Mixed", "Label"}));
    EXPECT_EQ(shp.fieldTypes,
              (std::vector<OGRFieldType>{OFTReal, OFTInteger, OFTString, OFTString}));
    EXPECT_EQ(AsNumbers(shp.Column("Real")), (Numbers{1.5, std::nullopt}));
    EXPECT_EQ(shp.Column("Whole"), (Values{"12", "-4"}));
    EXPECT_EQ(shp.Column("Mixed"), (Values{"3", "n/a"}));
    EXPECT_EQ(shp.Column("Label"), (Values{"a & b", std::nullopt}));
    EXPECT_EQ(shp.srs, "");
    EXPECT_FALSE(fs::exists(Path("guessed.prj")));
  }
}

TEST_F(ShapePluginTest, AnExistingShapefileIsReplacedWithItsSideFiles) {
  Write("old.shp", "old");
  Write("old.shx", "old");
  Write("old.dbf", "old");
  Write("old.prj", "old");
  Write("old.QIX", "old");
  Write("old.txt", "not the shapefile's");
  Write("older.shp", "another shapefile");
  Export(GroupOf({"<FieldsData><A t=\"0,3\">x</A></FieldsData>"}), Path("old.shp"));
  const std::map<std::string, std::string> files = Folder();
  std::vector<std::string> names;
  for (const auto& [name, text] : files)
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"old.cpg", "old.dbf", "old.shp", "old.shx", "old.txt",
                                             "older.shp"}));
  EXPECT_EQ(files.at("older.shp"), "another shapefile");
  EXPECT_EQ(ReadShapefile(Path("old.shp")).Column("A"), (Values{"x"}));
}

TEST_F(ShapePluginTest, AFailedExportReportsWhyAndLeavesTheFolderAsItWas) {
  const ItemId mixed = Parcels();
  Tree().AddFeature(mixed, "point", FeatureData{"point", 1, 2, 0, ""});
  // 1e300 needs 301 digits before the point, 2.5 one after it.
  const ItemId unfit = GroupOf({"<FieldsData><ratio t=\"2,8\">1e+300</ratio></FieldsData>",
                                "<FieldsData><ratio t=\"2,8\">2.5</ratio></FieldsData>"});
  Write("file", "a file, not a folder");
  Write("kept.shp", "old");
  Write("kept.dbf", "old");
  fs::create_directory(dir / "folder.shp");
  const struct {
    const char* name;
    ItemId group;
    std::string path;
    const char* reason;
  } cases[] = {
      {"no folder", mixed, Path("missing/x.shp"), "no such folder"},
      {"a file as folder", mixed, Path("file/x.shp"), "no such folder"},
      {"a folder at the path", mixed, Path("folder.shp"), "a folder has that name"},
      {"another extension", mixed, Path("x.dbf"), "ends in .shp"},
      {"mixed kinds", mixed, Path("kept.shp"), "mix points, lines and polygons"},
      {"a number no field holds exactly", unfit, Path("kept.shp"),
       "field 'ratio' holds numbers too large or too precise"},
  };
  const std::map<std::string, std::string> before = Folder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = RaisedError([&] { Export(c.group, c.path); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 75);
    EXPECT_EQ(error->source, kViewerErrorSource);
    EXPECT_NE(error->description.find(c.reason), std::string::npos) << error->description;
    EXPECT_EQ(Folder(), before);
  }
}

TEST_F(ShapePluginTest, ARequestWithoutAFileOrALiveGroupIsRefused) {
  const ItemId group = GroupOf({"<FieldsData><A t=\"0,3\">x</A></FieldsData>"});
  const ItemId feature = Tree().FirstChild(group);
  const struct {
    ItemId group;
    std::string request;
  } cases[] = {
      {group, "out.shp"},
      {group, "<FileName></FileName>"},
      {feature, "<FileName>" + Path("a.shp") + "</FileName>"},
      {9999, "<FileName>" + Path("a.shp") + "</FileName>"},
  };
  for (const auto& c : cases) {
    const auto error = RaisedError([&] { plugin.Export(c.group, c.request); });
    ASSERT_TRUE(error) << c.request;
    EXPECT_EQ(error->number, err::kInvalidProcedureCall) << c.request;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace vx::viewer
