// Reading a shapefile (or another file of one layer) back with GDAL for the export tests: its
// geometry type, coordinate system, fields and every feature's values and geometry.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::testing {

struct ShapefileContents {
  bool opened = false;
  std::string layer;  // the layer's name
  OGRwkbGeometryType geometryType = wkbUnknown;
  std::string srs;  // "AUTHORITY:CODE", "other" or "" without one
  std::vector<std::string> fieldNames;
  std::vector<OGRFieldType> fieldTypes;
  std::vector<int> fieldWidths;
  std::vector<int> fieldPrecisions;
  struct Row {
    std::vector<std::optional<std::string>> values;  // nullopt for NULL
    std::vector<std::optional<double>> numbers;      // the values of real fields as read
    std::string wkt;                                 // "" without geometry
    std::unique_ptr<OGRGeometry> geometry;
  };
  std::vector<Row> rows;

  // The numbers of real field `name`, one per row.
  std::vector<std::optional<double>> Numbers(const std::string& name) const {
    std::vector<std::optional<double>> out;
    for (std::size_t f = 0; f < fieldNames.size(); ++f)
      if (fieldNames[f] == name)
        for (const Row& r : rows)
          out.push_back(r.numbers[f]);
    return out;
  }
  // The values of field `name`, one per row.
  std::vector<std::optional<std::string>> Column(const std::string& name) const {
    std::vector<std::optional<std::string>> out;
    for (std::size_t f = 0; f < fieldNames.size(); ++f)
      if (fieldNames[f] == name)
        for (const Row& r : rows)
          out.push_back(r.values[f]);
    return out;
  }
};

// Reads the single-layer file at `path` with GDAL's driver `driver`, given `options` (a
// null-terminated list, or nullptr) to open it.
inline ShapefileContents ReadVectorFile(const std::string& path, const char* driver,
                                        const char* const* options = nullptr) {
  GDALAllRegister();
  ShapefileContents c;
  const char* drivers[] = {driver, nullptr};
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR, drivers, options));
  if (!ds || ds->GetLayerCount() != 1) return c;
  c.opened = true;
  OGRLayer* layer = ds->GetLayer(0);
  c.layer = layer->GetName();
  c.geometryType = layer->GetGeomType();
  if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
    OGRSpatialReference copy(*srs);
    copy.AutoIdentifyEPSG();
    const char* name = copy.GetAuthorityName(nullptr);
    const char* code = copy.GetAuthorityCode(nullptr);
    c.srs = name && code ? std::string(name) + ":" + code : "other";
  }
  OGRFeatureDefn* defn = layer->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    c.fieldNames.emplace_back(defn->GetFieldDefn(i)->GetNameRef());
    c.fieldTypes.push_back(defn->GetFieldDefn(i)->GetType());
    c.fieldWidths.push_back(defn->GetFieldDefn(i)->GetWidth());
    c.fieldPrecisions.push_back(defn->GetFieldDefn(i)->GetPrecision());
  }
  for (auto& feature : *layer) {
    ShapefileContents::Row row;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      if (feature->IsFieldSetAndNotNull(i)) {
        row.values.emplace_back(feature->GetFieldAsString(i));
        row.numbers.emplace_back(feature->GetFieldAsDouble(i));
      } else {
        row.values.emplace_back(std::nullopt);
        row.numbers.emplace_back(std::nullopt);
      }
    }
    if (const OGRGeometry* g = feature->GetGeometryRef()) {
      row.wkt = g->exportToWkt();
      row.geometry.reset(g->clone());
    }
    c.rows.push_back(std::move(row));
  }
  return c;
}

// Reads the shapefile at `path`; `adjustTypes` has GDAL look at the values of a number field
// without decimals to tell 64-bit integers from reals (it reads one of 19 digits or more as a
// real otherwise).
inline ShapefileContents ReadShapefile(const std::string& path, bool adjustTypes = false) {
  constexpr const char* kAdjust[] = {"ADJUST_TYPE=YES", nullptr};
  return ReadVectorFile(path, "ESRI Shapefile", adjustTypes ? kAdjust : nullptr);
}

}  // namespace vx::testing
