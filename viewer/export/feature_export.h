// Writing feature objects with GDAL to a GeoPackage, GeoJSON, CSV or FlatGeobuf file: the
// features' own geometries (a CSV file holds points as X and Y columns, other shapes as WKT),
// one typed field per column (texts, whole numbers of 32 or 64 bits, reals and dates, as the
// layer's schema declares them or its values turn out, empty values as NULL; a CSV file says the
// types in its .csvt), and the layer's coordinate system. The file is written in a private
// folder beside its path and takes the place of what was there only when complete.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>

#include "viewer/export/export_values.h"
#include "viewer/export/shape_schema.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

// The formats, and what each is called, which GDAL driver writes it and its file extension.
enum class ExportFormat { GeoPackage, GeoJson, Csv, FlatGeobuf };
struct ExportFormatInfo {
  ExportFormat format;
  std::string_view name;       // as a file dialog lists it
  std::string_view driver;     // GDAL's driver
  std::string_view extension;  // without the dot
};
inline constexpr ExportFormatInfo kExportFormats[] = {
    {ExportFormat::GeoPackage, "GeoPackage", "GPKG", "gpkg"},
    {ExportFormat::GeoJson, "GeoJSON", "GeoJSON", "geojson"},
    {ExportFormat::Csv, "CSV", "CSV", "csv"},
    {ExportFormat::FlatGeobuf, "FlatGeobuf", "FlatGeobuf", "fgb"},
};
// The entry of `format` in kExportFormats.
const ExportFormatInfo& FormatInfo(ExportFormat format);

// A file that cannot be written; what() says "Cannot write 'PATH': REASON" in one line.
class FeatureExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `features`, in order, with the fields `columns` as layer `layer` to `path` in
// `format`; `info`, when given, supplies the coordinate system. Replaces a file at `path`.
// Throws FeatureExportError, and leaves what was at `path` as it was.
void WriteFeatures(const std::filesystem::path& path, ExportFormat format, std::string_view layer,
                   std::span<const ShapeColumn> columns, const LayerBaseInfo* info,
                   std::span<const ExportFeature> features);

}  // namespace vx::viewer
