// The schema of a loaded layer, kept as the "LayerBaseInfo" client data of its layer group so
// that the shape export can recreate the fields. The text is one JSON object:
//
//   {
//     "format": "vx.layer-base-info", "version": 1,
//     "layer": "cities",                  // the source layer's name
//     "geometry": {"type": "POINT",        // OGC name of the layer's geometry type
//                  "wkbType": 1,           // the same as an OGRwkbGeometryType number
//                  "hasZ": false, "hasM": false},
//     "srs": {"authority": "EPSG:4326",    // "" when the coordinate system has no code
//             "wkt": "GEOGCS[...]"},       // "" when the layer has no coordinate system
//     "fields": [                          // in the order of the attribute text's elements
//       {"name": "pop 2000",               // the source field's name
//        "xmlName": "pop_2000",            // its element name in the attribute text
//        "type": "Integer",                // the source type's name (String, Integer, Integer64,
//                                          //   Real, Date, Time, DateTime, ... as GDAL names it)
//        "code": 1,                        // the type code of the "t" attribute
//        "width": 10, "precision": 0}      // as the source declares them (0: unknown)
//     ]
//   }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::viewer {

// One field of a layer.
struct LayerFieldInfo {
  std::string name;     // the source field's name
  std::string xmlName;  // element name in the attribute text
  std::string type;     // source type name, e.g. "String", "Integer64", "Real", "Date"
  int code = 0;         // type code written in the "t" attribute
  int width = 0;        // declared width (0: unknown)
  int precision = 0;    // declared precision (0: unknown)

  friend bool operator==(const LayerFieldInfo&, const LayerFieldInfo&) = default;
};

// The schema of a layer.
struct LayerBaseInfo {
  std::string layer;                   // the source layer's name
  std::string geometryType;            // OGC geometry type name ("POINT", "POLYGON", ...)
  int wkbType = 0;                     // OGRwkbGeometryType number (0: unknown)
  bool hasZ = false;                   // geometries carry heights
  bool hasM = false;                   // geometries carry measures
  std::string srsAuthority;            // e.g. "EPSG:4326"; empty when none
  std::string srsWkt;                  // coordinate system as WKT; empty when none
  std::vector<LayerFieldInfo> fields;  // in attribute text order

  friend bool operator==(const LayerBaseInfo&, const LayerBaseInfo&) = default;
};

// The JSON text of `info` (format above).
std::string FormatLayerBaseInfo(const LayerBaseInfo& info);
// Reads a text written by FormatLayerBaseInfo; nullopt when it is not one.
std::optional<LayerBaseInfo> ParseLayerBaseInfo(std::string_view text);

}  // namespace vx::viewer
