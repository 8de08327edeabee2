// A GeoPackage of N points with ten fields made from the bundled world cities: the cities are
// taken in turn, each copy moved by a small jitter, with the cities' seven attributes and three
// more (a serial number and two reals). Written once into the build folder and reused.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// One source city: its attributes as the GeoJSON holds them.
struct City {
  double lon = 0, lat = 0;
  std::string cityId, name, altName, country, featureCode, adminCode;
  std::int32_t population = 0;
};

// The bundled cities.
inline std::vector<City> ReadCities() {
  GDALAllRegister();
  GDALDatasetUniquePtr src(GDALDataset::Open(VX_CITIES_GEOJSON, GDAL_OF_VECTOR | GDAL_OF_READONLY));
  if (!src) throw std::runtime_error("cannot open " VX_CITIES_GEOJSON);
  std::vector<City> cities;
  for (const auto& f : *src->GetLayer(0)) {
    City c;
    if (const OGRGeometry* g = f->GetGeometryRef()) {
      c.lon = g->toPoint()->getX();
      c.lat = g->toPoint()->getY();
    }
    c.cityId = f->GetFieldAsString("cityId");
    c.name = f->GetFieldAsString("name");
    c.altName = f->GetFieldAsString("altName");
    c.country = f->GetFieldAsString("country");
    c.featureCode = f->GetFieldAsString("featureCode");
    c.adminCode = f->GetFieldAsString("adminCode");
    c.population = f->GetFieldAsInteger("population");
    cities.push_back(std::move(c));
  }
  if (cities.empty()) throw std::runtime_error("no cities in " VX_CITIES_GEOJSON);
  return cities;
}

// The path of the dataset of `count` points, written on first use.
inline std::string CitiesDataset(std::int64_t count) {
  namespace fs = std::filesystem;
  const fs::path path =
      fs::path(VX_BENCH_DATA_DIR) / ("vx_cities_" + std::to_string(count) + "_v1.gpkg");
  if (fs::exists(path)) return path.string();
  const std::vector<City> cities = ReadCities();
  const fs::path partial = path.string() + ".partial.gpkg";
  fs::remove(partial);
  {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr ds(driver->Create(partial.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) throw std::runtime_error("cannot create " + partial.string());
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer = ds->CreateLayer("cities", &wgs84, wkbPoint, nullptr);
    const struct {
      const char* name;
      OGRFieldType type;
    } fields[] = {{"cityId", OFTString},      {"name", OFTString},        {"altName", OFTString},
                  {"country", OFTString},     {"featureCode", OFTString}, {"adminCode", OFTString},
                  {"population", OFTInteger}, {"serial", OFTInteger64},   {"elevation", OFTReal},
                  {"density", OFTReal}};
    for (const auto& f : fields) {
      OGRFieldDefn defn(f.name, f.type);
      layer->CreateField(&defn);
    }
    ds->StartTransaction();
    OGRFeature feature(layer->GetLayerDefn());
    std::uint64_t seed = 88172645463325252ull;
    const auto jitter = [&seed] {  // xorshift: -0.05 .. 0.05 degrees
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      return (static_cast<double>(seed % 100001) / 100000.0 - 0.5) * 0.1;
    };
    for (std::int64_t i = 0; i < count; ++i) {
      const City& c = cities[static_cast<std::size_t>(i) % cities.size()];
      const OGRPoint point(c.lon + jitter(), c.lat + jitter());
      feature.SetGeometry(&point);
      feature.SetField(0, c.cityId.c_str());
      feature.SetField(1, c.name.c_str());
      feature.SetField(2, c.altName.c_str());
      feature.SetField(3, c.country.c_str());
      feature.SetField(4, c.featureCode.c_str());
      feature.SetField(5, c.adminCode.c_str());
      feature.SetField(6, c.population);
      feature.SetField(7, static_cast<GIntBig>(i));
      feature.SetField(8, static_cast<double>(i % 4000) * 0.25 - 30.0);
      feature.SetField(9, static_cast<double>(c.population % 9973) / 7.0);
      feature.SetFID(OGRNullFID);
      if (layer->CreateFeature(&feature) != OGRERR_NONE) throw std::runtime_error("write failed");
    }
    ds->CommitTransaction();
  }
  fs::rename(partial, path);
  return path.string();
}

}  // namespace bench
