// The records of a shapefile of 2D points (.shp, .shx and .dbf) written straight from the
// decoded values, byte for byte as GDAL's shapefile driver writes them, at a fraction of its
// cost: the driver formats every number through printf, builds a feature and a geometry object
// per record and seeks before every write. GDAL still writes the files themselves for an empty
// layer of the same fields (their headers, the .prj and the .cpg); the header of the .dbf gives
// the fields' layout, and the records are put after the headers here, the counts, lengths and
// extent in the headers made what the driver makes them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ogr_core.h>

#include "viewer/export/export_values.h"

namespace vx::viewer {

// Whether the records of `features` can be written here: each one's geometry a 2D point or none.
bool OwnPointRecords(std::span<const ExportFeature> features);

// The .dbf GDAL wrote for the empty layer (`dbf`: its header, which gives the fields' layout,
// and what follows it) with the records of `values` (one field per column, of the types
// `types`) put in after the header and counted in it, formatted on several threads; nullopt
// when a value would make GDAL widen its field (a whole number wider than the field), which
// GDAL is then left to do, or when the header cannot be read.
std::optional<std::string> CompleteDbf(std::string_view dbf, const ExportValues& values,
                                       std::span<const OGRFieldType> types);

// The .shp and .shx GDAL wrote for the empty layer (each its header and what follows it) with
// the point records of `features` put in, and the counts, lengths and extent in their headers
// made what GDAL makes them.
struct PointFiles {
  std::string shp;
  std::string shx;
};
PointFiles CompletePointFiles(std::string_view shp, std::string_view shx,
                              std::span<const ExportFeature> features);

}  // namespace vx::viewer
