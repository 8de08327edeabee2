// Loading a layer as batches of typed columns gives the very tree that reading it feature by
// feature gives: every item, object ID, position, attribute text byte for byte, geometry and
// client data, and the same progress calls. Checked on the bundled sample, the shared data, and
// generated layers with every field type, nulls, empty and non-ASCII texts, markup, 64-bit
// integers, odd reals and every kind of geometry, plain and annotated, loaded into a tree that
// already holds some of their object IDs.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogr_recordbatch.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/viewer/gdal_test_support.h"
#include "viewer/import/gdal_import.h"
#include "viewer/import/gdal_import_batches.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;

// A temporary folder per test.
class GdalBatchesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GDALAllRegister(); }
  vx::testing::TempFolder folder{"vx_batches_test"};
  const fs::path& dir = folder.path();
};

// Everything the tree tells about item `id`, one line each.
std::vector<std::string> Describe(const ObjectTree& tree, ItemId id) {
  std::vector<std::string> out;
  const auto bits = [](double v) { return std::to_string(std::bit_cast<std::uint64_t>(v)); };
  out.push_back("kind " + std::to_string(static_cast<int>(tree.Kind(id))) + " parent " +
                std::to_string(tree.Parent(id)) + " next " + std::to_string(tree.NextSibling(id)) +
                " name " + std::string(tree.Name(id)));
  if (const std::optional<FeatureData> f = tree.Feature(id)) {
    out.push_back("id " + f->objectId + " at " + bits(f->x) + " " + bits(f->y) + " " + bits(f->z));
    out.push_back("text " + f->attributeText);
    const GeometryRef g = tree.Geometry(id);
    const std::span<const std::uint8_t> wkb = tree.Wkb(id);
    out.push_back("geometry " + std::to_string(static_cast<int>(g.kind)) + " " +
                  std::to_string(g.hasZ) + " " + std::string(wkb.begin(), wkb.end()));
  }
  out.push_back("info " + tree.ClientData(id, "LayerBaseInfo"));
  return out;
}

// What a load did: its result, its progress calls and the tree it left, item by item.
struct Load {
  std::vector<std::string> lines;
};

// Loads `path` into `tree` (after `prepare` has filled it) with typed batches or without.
Load LoadWith(const std::string& path, bool batches, ImportOptions options,
              void (*prepare)(ObjectTree&) = nullptr) {
  ObjectTree tree;
  if (prepare) prepare(tree);
  Load load;
  options.typedBatches = batches;
  options.progressInterval = 7;
  options.progress = [&load](std::int64_t done, std::optional<std::int64_t> total) {
    load.lines.push_back("progress " + std::to_string(done) + " of " +
                         (total ? std::to_string(*total) : "?"));
  };
  const ImportResult result = ImportDataset(tree, path, options);
  load.lines.push_back("features " + std::to_string(result.features));
  for (const ImportedLayer& l : result.layers)
    load.lines.push_back("layer " + l.name + " " + std::to_string(l.group) + " " +
                         std::to_string(l.featureGroup) + " " + std::to_string(l.labelGroup) + " " +
                         std::to_string(l.features));
  for (const std::string& w : result.warnings)
    load.lines.push_back("warning " + w);
  for (ItemId id = 1; id <= tree.LastId(); ++id)
    for (std::string& line : Describe(tree, id))
      load.lines.push_back(std::move(line));
  return load;
}

// Expects both ways of loading `path` to give the same.
void ExpectSameLoads(const std::string& path, const ImportOptions& options = {},
                     void (*prepare)(ObjectTree&) = nullptr) {
  SCOPED_TRACE(path);
  const Load typed = LoadWith(path, true, options, prepare);
  const Load features = LoadWith(path, false, options, prepare);
  ASSERT_EQ(typed.lines.size(), features.lines.size());
  for (std::size_t i = 0; i < typed.lines.size(); ++i)
    ASSERT_EQ(typed.lines[i], features.lines[i]) << "line " << i;
}

// Whether every layer of the dataset at `path` is read as typed batches.
bool ReadAsBatches(const std::string& path) {
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  if (!ds || ds->GetLayerCount() == 0) return false;
  for (OGRLayer* layer : ds->GetLayers())
    if (!LayerBatches::Open(*layer, {1, false, -1})) return false;
  return true;
}

// The dataset at `source` copied into a GeoPackage at `target`.
void CopyToGeoPackage(const std::string& source, const std::string& target) {
  GDALDatasetUniquePtr src(GDALDataset::Open(source.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_NE(src, nullptr) << source;
  const char* args[] = {"-f", "GPKG", nullptr};
  GDALVectorTranslateOptions* options =
      GDALVectorTranslateOptionsNew(const_cast<char**>(args), nullptr);
  GDALDatasetH source_handle = GDALDataset::ToHandle(src.get());
  int failed = 0;
  GDALDatasetH out =
      GDALVectorTranslate(target.c_str(), nullptr, 1, &source_handle, options, &failed);
  GDALVectorTranslateOptionsFree(options);
  ASSERT_NE(out, nullptr) << target;
  ASSERT_EQ(failed, 0);
  GDALClose(out);
}

// A field to create and the values of the features, by field.
struct Field {
  const char* name;
  OGRFieldType type;
  OGRFieldSubType subtype = OFSTNone;
  int width = 0;
  int precision = 0;
};

// Writes a GeoPackage layer "mixed" of `count` features with `fields`; feature i gets the
// geometry `geometries[i % size]` (empty text: none) and, per field, a value made by `value`.
// A layer of geometry type wkbNone has no geometry column.
template <typename Value>
void WriteLayer(const std::string& path, const std::vector<Field>& fields,
                const std::vector<std::string>& geometries, int count, Value value,
                const char* layerName = "mixed", OGRwkbGeometryType type = wkbUnknown) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_NE(ds, nullptr);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = ds->CreateLayer(layerName, &wgs84, type, nullptr);
  ASSERT_NE(layer, nullptr);
  for (const Field& f : fields) {
    OGRFieldDefn defn(f.name, f.type);
    defn.SetSubType(f.subtype);
    defn.SetWidth(f.width);
    defn.SetPrecision(f.precision);
    ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE) << f.name;
  }
  ASSERT_EQ(ds->StartTransaction(), OGRERR_NONE);
  for (int i = 0; i < count; ++i) {
    OGRFeature feature(layer->GetLayerDefn());
    const std::string& wkt = geometries[static_cast<std::size_t>(i) % geometries.size()];
    if (!wkt.empty()) {
      OGRGeometry* g = nullptr;
      ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt.c_str(), &wgs84, &g), OGRERR_NONE) << wkt;
      feature.SetGeometryDirectly(g);
    }
    for (int f = 0; f < static_cast<int>(fields.size()); ++f)
      value(feature, f, i);
    ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE) << CPLGetLastErrorMsg();
  }
  ASSERT_EQ(ds->CommitTransaction(), OGRERR_NONE);
}

// Geometries of every kind, in the order features get them.
const std::vector<std::string> kGeometries = {
    "POINT (8.54 47.37)",
    "POINT Z (1 2 3)",
    "",
    "POINT EMPTY",
    "LINESTRING (0 0,1 1,2 0)",
    "POLYGON ((0 0,4 0,4 4,0 4,0 0),(1 1,2 1,2 2,1 2,1 1))",
    "MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((10 10,12 10,12 12,10 10)))",
    "POLYGON ((0 0,2 2,2 0,0 2,0 0))",  // a bow tie, made valid to be placed
    "POINT M (5 6 7)",
    "MULTIPOINT (1 1,2 2)",
    "GEOMETRYCOLLECTION (POINT (1 1),LINESTRING (0 0,3 3))",
    "POINT (-180 -90)",
};

// Texts that need escaping, or not, or are not ASCII.
const char* const kTexts[] = {"Z\xC3\xBCrich & <Umgebung>",
                              "",
                              "plain",
                              "\"quoted\" 'single'",
                              "a>b",
                              "S\xC3\xA3o Paulo",
                              "tab\there\nline",
                              "ctl\x01x",
                              "bad\xFFutf8",
                              "\xE6\x9D\xB1\xE4\xBA\xAC",
                              "[bracket]",
                              "&amp; already"};

// Every field type the batches take: integers of each width, reals plain and with a declared
// precision, texts.
const std::vector<Field> kTypedFields = {
    {"name", OFTString, OFSTNone, 40},
    {"count", OFTInteger},
    {"big", OFTInteger64},
    {"ratio", OFTReal},
    {"money", OFTReal, OFSTNone, 12, 3},
    {"flags", OFTInteger},
    {"small", OFTInteger, OFSTInt16},
    {"json", OFTString, OFSTJSON},
    {"pop 2000", OFTString},
    {"Stra\xC3\x9F"
     "e",
     OFTInteger},
};

void TypedValue(OGRFeature& feature, int f, int i) {
  if ((i + f) % 5 == 3) {
    feature.SetFieldNull(f);  // a null in every column, now and then
    return;
  }
  static const double kReals[] = {0.5,
                                  -2.25,
                                  1e300,
                                  1.0 / 3,
                                  123456789.125,
                                  -0.0,
                                  1e-7,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  5e15,
                                  42};
  switch (f) {
    case 0:
    case 8:
      feature.SetField(f, kTexts[static_cast<std::size_t>(i + f) % std::size(kTexts)]);
      break;
    case 1:
      feature.SetField(f, i % 2 ? -i * 1000 : i);
      break;
    case 2:
      feature.SetField(f, static_cast<GIntBig>(i) * 9000000007LL * (i % 2 ? -1 : 1));
      break;
    case 3:
    case 4:
      feature.SetField(f, kReals[static_cast<std::size_t>(i * 3 + f) % std::size(kReals)]);
      break;
    case 5:
      feature.SetField(f, i % 2);
      break;
    case 6:
      feature.SetField(f, (i * 37) % 65536 - 32768);
      break;
    case 7:
      feature.SetField(f, i % 2 ? "{\"a\": [1, 2]}" : "[]");
      break;
    default:
      feature.SetField(f, i * 11);
      break;
  }
}

TEST_F(GdalBatchesTest, TypedColumnsGiveWhatFeatureReadsGive) {
  // More features than one batch holds, so that the batches are merged in order.
  const std::string path = (dir / "typed.gpkg").string();
  WriteLayer(path, kTypedFields, kGeometries, 20000, TypedValue);
  ASSERT_TRUE(ReadAsBatches(path));
  ExpectSameLoads(path);
}

TEST_F(GdalBatchesTest, AnnotatedLayersAndTakenIdsComeOutTheSame) {
  const std::string path = (dir / "typed.gpkg").string();
  WriteLayer(path, kTypedFields, kGeometries, 300, TypedValue);
  ASSERT_TRUE(ReadAsBatches(path));
  // Some single IDs are taken already, and so is the first feature's: the whole layer takes
  // another key, and single IDs under it get a suffix.
  const auto prepare = [](ObjectTree& tree) {
    const ItemId mine = tree.AddGroup(0, "mine");
    for (const char* id : {"mixed:1", "mixed#2:5", "mixed#2:6:label", "mixed#2:299"})
      tree.AddFeature(mine, id, FeatureData{id, 0, 0, 0, ""});
  };
  ExpectSameLoads(path, {}, prepare);
  for (const char* label : {"name", "count", "ratio", "small"}) {
    ImportOptions options;
    options.annotateField = label;
    ExpectSameLoads(path, options, prepare);
  }
}

TEST_F(GdalBatchesTest, LayersWithFieldsTheColumnsDoNotGiveAreReadFeatureByFeature) {
  // Dates, times, 32-bit floats, binaries and booleans: the layer is read feature by feature,
  // and a load of it gives what it always gave.
  const std::vector<Field> fields = {{"name", OFTString},
                                     {"day", OFTDate},
                                     {"when", OFTDateTime},
                                     {"time", OFTTime},
                                     {"single", OFTReal, OFSTFloat32},
                                     {"blob", OFTBinary},
                                     {"big", OFTInteger64},
                                     {"flag", OFTInteger, OFSTBoolean}};
  const std::string path = (dir / "dates.gpkg").string();
  WriteLayer(path, fields, kGeometries, 40, [](OGRFeature& feature, int f, int i) {
    if ((i + f) % 4 == 3) return;  // unset
    switch (f) {
      case 0:
        feature.SetField(f, kTexts[static_cast<std::size_t>(i) % std::size(kTexts)]);
        break;
      case 1:
        feature.SetField(f, 1990 + i, 1 + i % 12, 1 + i % 28);
        break;
      case 2:
        feature.SetField(f, 2000 + i, 2, 29, i % 24, 30, 15.5f, i % 2 ? 100 : 0);
        break;
      case 3:
        feature.SetField(f, 0, 0, 0, i % 24, i % 60, static_cast<float>(i % 60));
        break;
      case 4:
        feature.SetField(f, 1.0 / (i + 1));
        break;
      case 5: {
        const GByte bytes[] = {0, 1, 2, static_cast<GByte>(i)};
        feature.SetField(f, 4, bytes);
        break;
      }
      case 6:
        feature.SetField(f, static_cast<GIntBig>(i) << 40);
        break;
      default:
        feature.SetField(f, i % 3 == 0);
        break;
    }
  });
  EXPECT_FALSE(ReadAsBatches(path));
  ExpectSameLoads(path);
  ImportOptions annotated;
  annotated.annotateField = "day";
  ExpectSameLoads(path, annotated);
}

TEST_F(GdalBatchesTest, TheSampleAndTheSharedDataLoadTheSame) {
  std::vector<std::string> sources;
  const char* data = std::getenv("VX_TEST_DATA");
  ASSERT_NE(data, nullptr);
  sources.push_back((fs::path(data) / "world-cities-2000.geojson").string());
  // The shared datasets lie beside the repository where they are handed out with it, or where
  // VX_SHARED_DATA says.
  const char* sharedData = std::getenv("VX_SHARED_DATA");
  const fs::path shared = sharedData
                              ? fs::path(sharedData)
                              : fs::path(data).parent_path().parent_path() / "shared" / "data";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(shared, ec))
    if (entry.path().extension() == ".geojson" || entry.path().extension() == ".topojson")
      sources.push_back(entry.path().string());
  for (const std::string& source : sources) {
    const std::string path = (dir / (fs::path(source).stem().string() + ".gpkg")).string();
    CopyToGeoPackage(source, path);
    ASSERT_TRUE(ReadAsBatches(path)) << source;
    ExpectSameLoads(path);
    // The source itself, read feature by feature by its own driver either way.
    ExpectSameLoads(source);
  }
  if (sources.size() == 1) std::cout << "[ note ] no shared data found at " << shared << '\n';
}

TEST_F(GdalBatchesTest, ALayerWithoutGeometryOrFeaturesLoadsTheSame) {
  const std::string path = (dir / "table.gpkg").string();
  {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRLayer* table = ds->CreateLayer("table", nullptr, wkbNone, nullptr);
    OGRFieldDefn name("name", OFTString);
    table->CreateField(&name);
    for (int i = 0; i < 5; ++i) {
      OGRFeature feature(table->GetLayerDefn());
      feature.SetField(0, kTexts[i]);
      ASSERT_EQ(table->CreateFeature(&feature), OGRERR_NONE);
    }
    ds->CreateLayer("empty", nullptr, wkbPoint, nullptr);
  }
  ASSERT_TRUE(ReadAsBatches(path));
  ExpectSameLoads(path);
}

TEST_F(GdalBatchesTest, LayersOfAnyWidthLoadWholeEitherWay) {
  // GDAL 3.6's GeoPackage stream fails on a table whose FID, fields and geometry outnumber
  // SQLite's 127 function arguments, and never ends: such layers are read feature by feature.
  // Either way every feature comes with every value.
  const struct {
    int fields;
    OGRwkbGeometryType type;
  } cases[] = {{126, wkbUnknown}, {300, wkbUnknown}, {1000, wkbUnknown},
               {126, wkbNone},    {300, wkbNone},    {1000, wkbNone}};
  constexpr int kFeatures = 12;
  constexpr OGRFieldType kTypes[] = {OFTString, OFTInteger, OFTReal, OFTInteger64};
  const auto expected = [](int f, int i) {
    switch (f % 4) {
      case 0:
        return "v" + std::to_string(f) + "&<" + std::to_string(i);
      case 1:
        return std::to_string(f * 1000 + i);
      case 2:
        return std::to_string(f) + ".5";
      default:
        return std::to_string(static_cast<GIntBig>(f) * 10000000000LL + i);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fields) + " fields, geometry " + std::to_string(c.type));
    std::vector<std::string> names;
    for (int f = 0; f < c.fields; ++f)
      names.push_back("f" + std::to_string(f));
    std::vector<Field> fields;
    for (int f = 0; f < c.fields; ++f)
      fields.push_back({names[static_cast<std::size_t>(f)].c_str(), kTypes[f % 4]});
    const std::string path =
        (dir / ("wide" + std::to_string(c.fields) + "_" + std::to_string(c.type) + ".gpkg"))
            .string();
    const std::vector<std::string> geometries =
        c.type == wkbNone
            ? std::vector<std::string>{""}
            : std::vector<std::string>{"POINT (8.5 47.4)", "POLYGON ((0 0,1 0,1 20,0 0))"};
    WriteLayer(
        path, fields, geometries, kFeatures,
        [&](OGRFeature& feature, int f, int i) {
          switch (f % 4) {
            case 0:
              feature.SetField(f, expected(f, i).c_str());
              break;
            case 1:
              feature.SetField(f, f * 1000 + i);
              break;
            case 2:
              feature.SetField(f, f + 0.5);
              break;
            default:
              feature.SetField(f, static_cast<GIntBig>(f) * 10000000000LL + i);
              break;
          }
        },
        "wide", c.type);
    ExpectSameLoads(path);
    ObjectTree tree;
    const ImportResult result = ImportDataset(tree, path);
    ASSERT_EQ(result.features, kFeatures);
    for (ItemId id = tree.FirstChild(result.layers.at(0).group); id; id = tree.NextSibling(id)) {
      const std::optional<FeatureData> feature = tree.Feature(id);
      ASSERT_TRUE(feature);
      const int i = std::stoi(feature->objectId.substr(feature->objectId.find(':') + 1)) - 1;
      const std::vector<std::string> values =
          testing::PanelCut(feature->attributeText, static_cast<std::size_t>(c.fields));
      ASSERT_EQ(values.size(), static_cast<std::size_t>(c.fields));
      for (int f = 0; f < c.fields; f += 37) {
        std::string value = expected(f, i);
        if (f % 4 == 0) value.replace(value.find("&<"), 2, "&amp;&lt;");
        ASSERT_EQ(values[static_cast<std::size_t>(f)], value) << "field " << f;
      }
    }
  }
}

// A layer whose Arrow stream hands out the first `good` batches of `inner`'s and then fails the
// way GDAL 3.6's GeoPackage stream fails: each further call reports the failure and gives an
// empty batch, and the stream never ends.
class FailingStreamLayer : public OGRLayer {
 public:
  FailingStreamLayer(OGRLayer& inner, int good) : inner_(inner), good_(good) {
    const int columns =
        1 + inner.GetLayerDefn()->GetFieldCount() + inner.GetLayerDefn()->GetGeomFieldCount();
    children_.resize(static_cast<std::size_t>(columns));
    for (ArrowArray& child : children_)
      childPointers_.push_back(&child);
  }
  ~FailingStreamLayer() override {
    if (inner_stream_.release) inner_stream_.release(&inner_stream_);
  }

  void ResetReading() override { inner_.ResetReading(); }
  OGRFeature* GetNextFeature() override { return inner_.GetNextFeature(); }
  OGRFeatureDefn* GetLayerDefn() override { return inner_.GetLayerDefn(); }
  int TestCapability(const char* capability) override { return inner_.TestCapability(capability); }
  const char* GetFIDColumn() override { return inner_.GetFIDColumn(); }
  bool GetArrowStream(ArrowArrayStream* out, CSLConstList options) override {
    if (!inner_.GetArrowStream(&inner_stream_, options)) return false;
    *out = {};
    out->get_schema = [](ArrowArrayStream* s, ArrowSchema* schema) {
      ArrowArrayStream& inner = Self(s).inner_stream_;
      return inner.get_schema(&inner, schema);
    };
    out->get_next = [](ArrowArrayStream* s, ArrowArray* batch) { return Self(s).Next(batch); };
    out->get_last_error = [](ArrowArrayStream*) -> const char* { return nullptr; };
    out->release = [](ArrowArrayStream* s) { s->release = nullptr; };
    out->private_data = this;
    return true;
  }

  int failedCalls = 0;  // calls of get_next that failed

 private:
  static FailingStreamLayer& Self(ArrowArrayStream* s) {
    return *static_cast<FailingStreamLayer*>(s->private_data);
  }
  int Next(ArrowArray* batch) {
    if (handed_ < good_) {
      ++handed_;
      return inner_stream_.get_next(&inner_stream_, batch);
    }
    // A loader that asked again and again would never end; the test ends it.
    if (++failedCalls > 100) return EIO;
    CPLError(CE_Failure, CPLE_AppDefined, "disk I/O error");
    const auto release = [](ArrowArray* a) { a->release = nullptr; };
    for (ArrowArray& child : children_) {
      child = {};
      child.release = release;
    }
    *batch = {};
    batch->n_children = static_cast<std::int64_t>(children_.size());
    batch->children = childPointers_.data();
    batch->release = release;
    return 0;
  }

  OGRLayer& inner_;                         // the layer read
  int good_;                                // batches handed over before the failure
  int handed_ = 0;                          // batches handed over so far
  ArrowArrayStream inner_stream_{};         // the inner layer's stream
  std::vector<ArrowArray> children_;        // the columns of an empty batch
  std::vector<ArrowArray*> childPointers_;  // pointers to them
};

TEST_F(GdalBatchesTest, AStreamThatFailsWithEmptyBatchesEndsTheReadAtOnce) {
  const std::string path = (dir / "typed.gpkg").string();
  WriteLayer(path, kTypedFields, kGeometries, 30, TypedValue);
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
  ASSERT_NE(ds, nullptr);
  // Failing from the first batch on: the stream is not used, the feature reads take the layer.
  {
    FailingStreamLayer layer(*ds->GetLayer(0), 0);
    EXPECT_EQ(LayerBatches::Open(layer, {1, false, -1}), nullptr);
    EXPECT_EQ(layer.failedCalls, 1);
  }
  // Failing after the first batch: what was read is handed over, then the failure is thrown.
  FailingStreamLayer layer(*ds->GetLayer(0), 1);
  const std::unique_ptr<LayerBatches> batches = LayerBatches::Open(layer, {1, false, -1});
  ASSERT_NE(batches, nullptr);
  std::size_t rows = 0;
  try {
    batches->Run("typed", [&](PreparedBatch& batch) { rows += batch.features.Size(); });
    ADD_FAILURE() << "the read did not fail";
  } catch (const BatchReadError& e) {
    EXPECT_STREQ(e.what(), "disk I/O error");
  }
  EXPECT_EQ(rows, 30u);
  EXPECT_EQ(layer.failedCalls, 1);
}

}  // namespace
}  // namespace vx::viewer
