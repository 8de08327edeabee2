// Writing feature objects to an ESRI shapefile with GDAL: the features' own geometries, one
// field per column with a type and width that hold every value (text up to the format's 254
// bytes), the values decoded from the attribute texts (numbers as numbers with the digits that
// make them read back as the same numbers, dates as dates, times and date-times as the texts
// they are shown as, empty values as NULL), a .prj when the layer has a coordinate system and a
// .cpg saying UTF-8. The file is written in memory, then beside its path, and replaces what was
// there only when complete (see viewer/export/shapefile_stage.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "viewer/export/export_values.h"
#include "viewer/export/shape_schema.h"
#include "viewer/export/shapefile_stage.h"
#include "viewer/tree/layer_base_info.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// Who writes the records: this module where it can (a layer of 2D points, byte for byte as
// GDAL writes them), or GDAL's shapefile driver always.
enum class RecordWriter { Fastest, Gdal };

// Writes `features` with the fields `columns` to the shapefile at `path`; `info`, when given,
// supplies the coordinate system and the geometry type of a file without geometries. A column
// guessed from a type code whose values are not all numbers becomes text, as does a date column
// with a value that is not a date; a declared numeric column's non-numbers are NULL. A column of
// reals that no field of 254 characters holds exactly (1e300 beside 2.5) is refused, naming it,
// as are features that mix points, lines and polygons or hold a geometry a shapefile cannot (a
// collection). `tell` is told each staging folder found beside the path and left as it is
// (viewer/staging/replace_recovery.h), once. Throws ShapefileError.
void WriteShapefile(const std::filesystem::path& path, std::span<const ShapeColumn> columns,
                    const LayerBaseInfo* info, std::span<const ExportFeature> features,
                    RecordWriter writer = RecordWriter::Fastest, NoticeSink tell = {});

}  // namespace vx::viewer
