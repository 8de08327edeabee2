// GDAL as this target links it (with PROJ and sqlite3, built for it): the drivers the viewer
// reads and writes open the sample data and files made here, with their fields, values,
// geometry and coordinate systems, and what is written reads back as it was. Arguments: the
// sample data folder, PROJ's data folder and an empty scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "tests/windows/test_arguments.h"

namespace vx {
namespace {

// One place written into a database and read back.
struct Place {
  std::string name;
  // Needs 64 bits: the last of kPlaces has 5000000000, above the 32-bit limit of 4294967295.
  std::int64_t population;
  double area;
  // Longitude in x and latitude in y, in degrees; Wgs84() sets the axis order to match.
  double x, y;
};

// The order matters: RoundTrip compares by position, and the GeoPackage test refers to the last
// entry as kPlaces[4]. The names bring in letters outside ASCII, single quotes and a comma.
const std::vector<Place> kPlaces = {
    {"São Paulo", 10021295, 1521.11, -46.63611, -23.5475},
    {"İstanbul", 14804116, 5343.02, 28.94966, 41.01384},
    {"Reykjavík", 118918, 273.0, -21.89541, 64.13548},
    {"Xi’an", 6501190, 10108.0, 108.92861, 34.25833},
    {"Quoted 'name', with a comma", 5000000000, 0.5, 0.0, 0.0},
};

// An index past the end gives an empty string. SetUpTestSuite asks for PROJ's folder before SetUp
// has checked the number of arguments, so a missing one must not be read out of range here.
const std::string& Argument(std::size_t i) {
  static const std::string none;
  return i < testing::TestArguments().size() ? testing::TestArguments()[i] : none;
}
std::string Data(const std::string& name) {
  return Argument(0) + "/" + name;
}
const std::string& ProjData() {
  return Argument(1);
}
std::string Scratch(const std::string& name) {
  return Argument(2) + "/" + name;
}

// Null when no vector driver can open the path; the verbose flag makes GDAL report the reason. The
// returned pointer closes the dataset when it goes out of scope, and the layers taken from it end
// with it.
GDALDatasetUniquePtr Open(const std::string& path, const char* const* options = nullptr) {
  return GDALDatasetUniquePtr(GDALDataset::Open(
      path.c_str(), GDAL_OF_VECTOR | GDAL_OF_VERBOSE_ERROR, nullptr, options, nullptr));
}
GDALDatasetUniquePtr Create(const char* driver, const std::string& path) {
  GDALDriver* found = GetGDALDriverManager()->GetDriverByName(driver);
  if (found == nullptr) return nullptr;
  // Zero width, height and bands with an unknown pixel type is how GDAL is asked for a dataset
  // that holds vector layers and no raster.
  return GDALDatasetUniquePtr(found->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
}
OGRSpatialReference Wgs84() {
  OGRSpatialReference srs;
  EXPECT_EQ(srs.importFromEPSG(4326), OGRERR_NONE) << "PROJ's database is read";
  // EPSG:4326 itself puts latitude first. The traditional order makes x the longitude, so a point
  // built from Place's x and y lands where it is meant to.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}
// The layer's fields as NAME:TYPE, in order.
std::vector<std::string> Fields(OGRLayer& layer) {
  // An entry reads like "population:Integer64", so one vector comparison checks names, types,
  // order and number of fields together.
  std::vector<std::string> fields;
  OGRFeatureDefn* defn = layer.GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    const OGRFieldDefn* field = defn->GetFieldDefn(i);
    fields.push_back(std::string(field->GetNameRef()) + ":" +
                     OGRFieldDefn::GetFieldTypeName(field->GetType()));
  }
  return fields;
}
const char* EpsgCode(OGRLayer& layer) {
  const OGRSpatialReference* srs = layer.GetSpatialRef();
  // The text belongs to the layer's reference system, so it must be used while the dataset is
  // open. A layer without a system gives "none", which fails a comparison with "4326" in readable
  // form.
  return srs == nullptr ? "none" : srs->GetAuthorityCode(nullptr);
}

class Gdal : public ::testing::Test {
 protected:
  // Runs once, before the first test: the drivers must be registered before any is looked up, and
  // PROJ's search path set before Wgs84() asks for an EPSG code. The path list ends with a null
  // pointer.
  static void SetUpTestSuite() {
    GDALAllRegister();
    const char* const search[] = {ProjData().c_str(), nullptr};
    OSRSetPROJSearchPaths(search);
  }
  // A fatal failure here keeps the test body from running, so the bodies can use the three folders
  // without checking again.
  void SetUp() override { ASSERT_EQ(testing::TestArguments().size(), 3u) << "three folders"; }
};

TEST_F(Gdal, TheViewersDriversAreBuilt) {
  for (const char* name :
       {"ESRI Shapefile", "GeoJSON", "TopoJSON", "GPKG", "SQLite", "CSV", "Memory"}) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name);
    ASSERT_NE(driver, nullptr) << name;
    EXPECT_NE(driver->GetMetadataItem(GDAL_DCAP_VECTOR), nullptr) << name;
  }
}

TEST_F(Gdal, TheSampleGeoJsonReadsWithItsFieldsValuesAndCoordinateSystem) {
  GDALDatasetUniquePtr cities = Open(Data("world-cities-2000.geojson"));
  ASSERT_NE(cities, nullptr);
  ASSERT_EQ(cities->GetLayerCount(), 1);
  OGRLayer& layer = *cities->GetLayer(0);
  EXPECT_EQ(Fields(layer), (std::vector<std::string>{
                               "cityId:String", "name:String", "altName:String", "country:String",
                               "featureCode:String", "adminCode:String", "population:Integer"}));
  EXPECT_STREQ(EpsgCode(layer), "4326");

  // The count and the sum take in the whole file, so a dropped feature or a misread population
  // shows even outside the three cities checked below.
  std::int64_t count = 0, population = 0;
  for (const OGRFeatureUniquePtr& feature : layer) {
    population += feature->GetFieldAsInteger64("population");
    ++count;
  }
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(population, 1685238203);

  struct City {
    GIntBig fid;
    const char* name;
    const char* country;
    int population;
    double x, y;
  };
  // Ids 0 and 1999 are the two ends of 2000 features numbered from 0; the one between them has a
  // name outside ASCII.
  for (const City& city : {City{0, "Shanghai", "CN", 22315474, 121.45806, 31.22222},
                           City{14, "São Paulo", "BR", 10021295, -46.63611, -23.5475},
                           City{1999, "Zelenograd", "RU", 215727, 37.18139, 55.9825}}) {
    // Fetched by id, so the loop above having read the layer to its end does not matter. The
    // caller owns the feature, hence the smart pointer.
    OGRFeatureUniquePtr feature(layer.GetFeature(city.fid));
    ASSERT_NE(feature, nullptr) << city.name;
    EXPECT_STREQ(feature->GetFieldAsString("name"), city.name);
    EXPECT_STREQ(feature->GetFieldAsString("country"), city.country);
    EXPECT_EQ(feature->GetFieldAsInteger("population"), city.population);
    const OGRPoint* point = feature->GetGeometryRef()->toPoint();
    EXPECT_DOUBLE_EQ(point->getX(), city.x) << city.name;
    EXPECT_DOUBLE_EQ(point->getY(), city.y) << city.name;
  }
}

TEST_F(Gdal, TheStatesTopoJsonReadsItsObjectsAsLayers) {
  GDALDatasetUniquePtr atlas = Open(Data("us-states-10m.topojson"));
  ASSERT_NE(atlas, nullptr);
  OGRLayer* states = atlas->GetLayerByName("states");
  ASSERT_NE(states, nullptr);
  ASSERT_NE(atlas->GetLayerByName("nation"), nullptr);
  EXPECT_EQ(atlas->GetLayerByName("nation")->GetFeatureCount(), 1);
  EXPECT_EQ(states->GetFeatureCount(), 56);

  // If no feature is named California, this keeps its initial value and the extent checks below
  // fail.
  OGREnvelope california;
  std::int64_t polygons = 0;
  for (const OGRFeatureUniquePtr& feature : *states) {
    const OGRGeometry* shape = feature->GetGeometryRef();
    ASSERT_NE(shape, nullptr);
    // Flattening drops the Z and M variants of a type, so a polygon with heights would still count
    // as a polygon.
    const OGRwkbGeometryType type = wkbFlatten(shape->getGeometryType());
    polygons += type == wkbPolygon || type == wkbMultiPolygon;
    if (std::string(feature->GetFieldAsString("name")) == "California")
      shape->getEnvelope(&california);
  }
  EXPECT_EQ(polygons, 56);
  // The arcs decoded through the file's transform land on the state's known extent.
  EXPECT_NEAR(california.MinX, -124.41, 0.1);
  EXPECT_NEAR(california.MaxX, -114.13, 0.1);
  EXPECT_NEAR(california.MinY, 32.53, 0.1);
  EXPECT_NEAR(california.MaxY, 42.01, 0.1);
}

// Writes kPlaces into a new PATH with DRIVER, reads them back and compares them field by field.
void RoundTrip(const char* driver, const std::string& path) {
  {
    // The inner scope closes the dataset before the file is opened again, so the comparison reads
    // what was stored and not what the writer still holds.
    GDALDatasetUniquePtr out = Create(driver, path);
    ASSERT_NE(out, nullptr) << driver;
    OGRSpatialReference wgs84 = Wgs84();
    // The later lookup by name and the GeoPackage test's index table, rtree_places_geom, both
    // depend on the name "places".
    OGRLayer* layer = out->CreateLayer("places", &wgs84, wkbPoint, nullptr);
    ASSERT_NE(layer, nullptr);
    for (auto [name, type] : {std::pair{"name", OFTString}, std::pair{"population", OFTInteger64},
                              std::pair{"area", OFTReal}}) {
      OGRFieldDefn field(name, type);
      ASSERT_EQ(layer->CreateField(&field), OGRERR_NONE) << name;
    }
    // One transaction holds the five inserts; it has to be committed before the scope ends and
    // closes the dataset.
    ASSERT_EQ(out->StartTransaction(), OGRERR_NONE);
    for (const Place& place : kPlaces) {
      OGRFeatureUniquePtr feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
      feature->SetField("name", place.name.c_str());
      // The cast selects SetField's 64-bit overload whatever type std::int64_t is on the target.
      feature->SetField("population", static_cast<GIntBig>(place.population));
      feature->SetField("area", place.area);
      // The feature takes ownership of the point, so it is not deleted here. CreateFeature below
      // does not take the feature, which its smart pointer frees.
      feature->SetGeometryDirectly(new OGRPoint(place.x, place.y));
      ASSERT_EQ(layer->CreateFeature(feature.get()), OGRERR_NONE);
    }
    ASSERT_EQ(out->CommitTransaction(), OGRERR_NONE);
  }
  GDALDatasetUniquePtr in = Open(path);
  ASSERT_NE(in, nullptr) << path;
  OGRLayer* layer = in->GetLayerByName("places");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Fields(*layer),
            (std::vector<std::string>{"name:String", "population:Integer64", "area:Real"}));
  EXPECT_STREQ(EpsgCode(*layer), "4326");
  std::size_t i = 0;
  for (const OGRFeatureUniquePtr& feature : *layer) {
    // Stops before kPlaces is read past its end if there are too many rows; the count after the
    // loop catches too few. Rows are expected in the order they were written.
    ASSERT_LT(i, kPlaces.size());
    const Place& place = kPlaces[i++];
    EXPECT_EQ(feature->GetFieldAsString("name"), place.name);
    EXPECT_EQ(feature->GetFieldAsInteger64("population"), place.population);
    // Exact equality is intended: these databases store doubles in binary, so no rounding through
    // text takes place.
    EXPECT_EQ(feature->GetFieldAsDouble("area"), place.area);
    const OGRPoint* point = feature->GetGeometryRef()->toPoint();
    EXPECT_EQ(point->getX(), place.x);
    EXPECT_EQ(point->getY(), place.y);
  }
  EXPECT_EQ(i, kPlaces.size());
}

TEST_F(Gdal, AGeoPackageIsWrittenReadBackAndSearchedThroughItsSpatialIndex) {
  const std::string path = Scratch("places.gpkg");
  // A fatal assertion inside RoundTrip returns from that function alone, so this test goes on and
  // checks its own Open.
  RoundTrip("GPKG", path);
  GDALDatasetUniquePtr in = Open(path);
  ASSERT_NE(in, nullptr);
  // The layer's R*Tree holds every place, and a spatial filter finds those in its rectangle.
  OGRLayer* index = in->ExecuteSQL("SELECT COUNT(*) FROM rtree_places_geom", nullptr, nullptr);
  ASSERT_NE(index, nullptr) << "the R*Tree index is made";
  OGRFeatureUniquePtr rows(index->GetNextFeature());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetFieldAsInteger64(0), static_cast<GIntBig>(kPlaces.size()));
  // A result set goes back to the dataset that made it, while that dataset is still open.
  in->ReleaseResultSet(index);
  OGRLayer& places = *in->GetLayerByName("places");
  // Longitude -50 to 30 and latitude -30 to 45. Reykjavík at 64.1 north and Xi’an at 108.9 east
  // fall outside; the place at 0, 0 is inside.
  places.SetSpatialFilterRect(-50, -30, 30, 45);
  std::vector<std::string> found;
  for (const OGRFeatureUniquePtr& feature : places)
    found.push_back(feature->GetFieldAsString(0));
  // Sorted because a filtered read need not follow insertion order. The order is by bytes, so
  // "İstanbul", whose first byte is above 0x7F, comes last.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{kPlaces[4].name, "São Paulo", "İstanbul"}));
}

TEST_F(Gdal, AnSqliteDatabaseIsWrittenAndReadBack) {
  RoundTrip("SQLite", Scratch("places.sqlite"));
}

TEST_F(Gdal, ACsvWithCoordinateColumnsReadsAsPoints) {
  const std::string path = Scratch("cities.csv");
  {
    // Binary mode keeps the line ends as written, and the scope closes the file before GDAL opens
    // it.
    std::ofstream csv(path, std::ios::binary);
    csv << "name,country,population,lon,lat\r\n"
           "Shanghai,CN,22315474,121.45806,31.22222\r\n"
           "\"Washington, D.C.\",US,689545,-77.03637,38.89511\r\n"
           "São Paulo,BR,10021295,-46.63611,-23.5475\r\n";
    ASSERT_TRUE(csv.good());
  }
  // The name options turn the lon and lat columns into point geometry, while both stay as fields.
  // Type detection gives the numbers their Integer and Real types; without it they would read as
  // String.
  const char* const options[] = {"X_POSSIBLE_NAMES=lon", "Y_POSSIBLE_NAMES=lat",
                                 "AUTODETECT_TYPE=YES", nullptr};
  GDALDatasetUniquePtr cities = Open(path, options);
  ASSERT_NE(cities, nullptr);
  OGRLayer& layer = *cities->GetLayer(0);
  EXPECT_EQ(Fields(layer),
            (std::vector<std::string>{"name:String", "country:String", "population:Integer",
                                      "lon:Real", "lat:Real"}));
  struct Row {
    const char* name;
    int population;
    double x, y;
  };
  const Row rows[] = {{"Shanghai", 22315474, 121.45806, 31.22222},
                      {"Washington, D.C.", 689545, -77.03637, 38.89511},
                      {"São Paulo", 10021295, -46.63611, -23.5475}};
  std::size_t i = 0;
  for (const OGRFeatureUniquePtr& feature : layer) {
    ASSERT_LT(i, std::size(rows));
    const Row& row = rows[i++];
    EXPECT_STREQ(feature->GetFieldAsString("name"), row.name);
    EXPECT_EQ(feature->GetFieldAsInteger("population"), row.population);
    const OGRGeometry* geometry = feature->GetGeometryRef();
    ASSERT_NE(geometry, nullptr) << row.name;
    EXPECT_DOUBLE_EQ(geometry->toPoint()->getX(), row.x);
    EXPECT_DOUBLE_EQ(geometry->toPoint()->getY(), row.y);
  }
  EXPECT_EQ(i, std::size(rows));
}

TEST_F(Gdal, TheSampleWrittenAsAShapefileReadsBackEqual) {
  GDALDatasetUniquePtr cities = Open(Data("world-cities-2000.geojson"));
  ASSERT_NE(cities, nullptr);
  OGRLayer& source = *cities->GetLayer(0);
  const std::string path = Scratch("cities.shp");
  {
    GDALDatasetUniquePtr out = Create("ESRI Shapefile", path);
    ASSERT_NE(out, nullptr);
    // As the viewer's export writes it: UTF-8 text, which keeps every name.
    const char* const options[] = {"ENCODING=UTF-8", nullptr};
    // The layer name decides the file names, so "cities" must match cities.shp and cities.prj as
    // they are opened below.
    ASSERT_NE(out->CopyLayer(&source, "cities", const_cast<char**>(options)), nullptr);
  }
  std::ifstream prj(Scratch("cities.prj"));
  const std::string wkt((std::istreambuf_iterator<char>(prj)), std::istreambuf_iterator<char>());
  // A search from the end limited to position 0 succeeds only when the text starts with this
  // prefix, the name Esri's form of WKT gives the system.
  EXPECT_EQ(wkt.rfind("GEOGCS[\"GCS_WGS_1984\"", 0), 0u) << wkt;

  GDALDatasetUniquePtr shapefile = Open(path);
  ASSERT_NE(shapefile, nullptr);
  OGRLayer& layer = *shapefile->GetLayer(0);
  // Shapefile field names are cut to ten characters.
  EXPECT_EQ(Fields(layer), (std::vector<std::string>{
                               "cityId:String", "name:String", "altName:String", "country:String",
                               "featureCod:String", "adminCode:String", "population:Integer"}));
  EXPECT_STREQ(EpsgCode(layer), "4326");
  ASSERT_EQ(layer.GetFeatureCount(), source.GetFeatureCount());
  // CopyLayer has read the source to its end. Without the rewind, the first GetNextFeature below
  // would return null.
  source.ResetReading();
  for (const OGRFeatureUniquePtr& feature : layer) {
    // The two layers are read in step, which relies on the copy keeping the source's order.
    OGRFeatureUniquePtr original(source.GetNextFeature());
    ASSERT_NE(original, nullptr);
    // Fields are matched by index, since featureCode has become featureCod in the copy.
    for (int f = 0; f < original->GetFieldCount(); ++f)
      EXPECT_STREQ(feature->GetFieldAsString(f), original->GetFieldAsString(f))
          << "feature " << feature->GetFID() << ", field " << f;
    EXPECT_TRUE(feature->GetGeometryRef()->Equals(original->GetGeometryRef()))
        << "feature " << feature->GetFID();
  }
}

}  // namespace
}  // namespace vx
