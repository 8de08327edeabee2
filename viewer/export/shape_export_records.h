// The records of a shapefile of 2D points (.shp, .shx and .dbf) written straight from the
// decoded values, byte for byte as GDAL's shapefile driver writes them but for the reals, at a
// fraction of its cost: the driver formats every number through printf, builds a feature and a
// geometry object per record and seeks before every write. GDAL still writes the files
// themselves for an empty layer of the same fields (their headers, the .prj and the .cpg); the
// header of the .dbf gives the fields' layout, and the records are put after the headers here,
// the counts, lengths and extent in the headers made what the driver makes them. A real is
// written as the shortest digits that read back as the same double (5329.024, where the driver
// writes all the field's decimals: 5329.024000000000342), right-aligned in its field; in the
// .dbf of any other layer GDAL writes, the reals are written again here for the same reason.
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

// Which fields of the records CompleteDbf writes: all of them, after the header of an empty
// table, or the reals alone, over the records GDAL wrote.
enum class DbfFields { All, Reals };

// The .dbf GDAL wrote (`dbf`: its header, which gives the fields' layout, the records it
// counts and what follows them) with the records of `values` (one field per column, of the
// types `types`) formatted in on several threads: in place of the records it had, counted in
// the header, or, for `DbfFields::Reals`, the reals of the records it has for the same values;
// nullopt when a value would make GDAL widen its field (a whole number wider than the field),
// which GDAL is then left to do, or when the header cannot be read or counts other records.
std::optional<std::string> CompleteDbf(std::string_view dbf, const ExportValues& values,
                                       std::span<const OGRFieldType> types,
                                       DbfFields which = DbfFields::All);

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
