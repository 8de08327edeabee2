// Reading a shapefile back with GDAL for the export tests: its geometry type, coordinate
// system, fields and every feature's values and geometry.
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
  struct Row {
    std::vector<std::optional<std::string>> values;  // nullopt for NULL
    std::string wkt;                                 // "" without geometry
    std::unique_ptr<OGRGeometry> geometry;
  };
  std::vector<Row> rows;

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

inline ShapefileContents ReadShapefile(const std::string& path) {
  GDALAllRegister();
  ShapefileContents c;
  constexpr const char* kShapefile[] = {"ESRI Shapefile", nullptr};
  GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR, kShapefile));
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
  }
  for (auto& feature : *layer) {
    ShapefileContents::Row row;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      if (feature->IsFieldSetAndNotNull(i))
        row.values.emplace_back(feature->GetFieldAsString(i));
      else
        row.values.emplace_back(std::nullopt);
    }
    if (const OGRGeometry* g = feature->GetGeometryRef()) {
      row.wkt = g->exportToWkt();
      row.geometry.reset(g->clone());
    }
    c.rows.push_back(std::move(row));
  }
  return c;
}

}  // namespace vx::testing
