// A GeoPackage of N points with F fields, as census and parcel tables have them: field f is text
// ("name" and a number) when f % 3 is 0, a whole number when 1, a real when 2. Written once into
// the build folder and reused.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

// The path of the dataset of `count` points with `fields` fields, written on first use.
inline std::string WideDataset(std::int64_t count, int fields) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(VX_BENCH_DATA_DIR) / ("vx_wide_" + std::to_string(fields) + "x" +
                                                       std::to_string(count) + "_v1.gpkg");
  if (fs::exists(path)) return path.string();
  GDALAllRegister();
  const fs::path partial = path.string() + ".partial.gpkg";
  fs::remove(partial);
  {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDatasetUniquePtr ds(driver->Create(partial.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) throw std::runtime_error("cannot create " + partial.string());
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer = ds->CreateLayer("wide", &wgs84, wkbPoint, nullptr);
    constexpr OGRFieldType kTypes[] = {OFTString, OFTInteger, OFTReal};
    for (int f = 0; f < fields; ++f) {
      OGRFieldDefn defn(("field_" + std::to_string(f)).c_str(), kTypes[f % 3]);
      if (layer->CreateField(&defn) != OGRERR_NONE) throw std::runtime_error("field failed");
    }
    ds->StartTransaction();
    OGRFeature feature(layer->GetLayerDefn());
    for (std::int64_t i = 0; i < count; ++i) {
      const OGRPoint point(static_cast<double>(i % 3600) * 0.1 - 180,
                           static_cast<double>(i / 3600 % 1800) * 0.1 - 90);
      feature.SetGeometry(&point);
      for (int f = 0; f < fields; ++f) {
        const std::int64_t v = (i * 7919 + f * 104729) % 1000000;
        switch (f % 3) {
          case 0:
            feature.SetField(f, ("name " + std::to_string(v)).c_str());
            break;
          case 1:
            feature.SetField(f, static_cast<int>(v));
            break;
          default:
            feature.SetField(f, static_cast<double>(v) / 8.0);
            break;
        }
      }
      feature.SetFID(OGRNullFID);
      if (layer->CreateFeature(&feature) != OGRERR_NONE) throw std::runtime_error("write failed");
    }
    ds->CommitTransaction();
  }
  fs::rename(partial, path);
  return path.string();
}

}  // namespace bench
