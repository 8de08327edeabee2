/*
 * Writes a set of features through a GDAL driver in a temporary folder next to the target, then
 * renames the results into place. WriteFeatures checks the path, decodes the attribute texts into
 * cells and per-column statistics, and derives the field names and types from them before GDAL
 * creates anything. The cells are then read back in exactly the order they were decoded, one per
 * column for each feature. The dataset has to be closed before the renames, because closing it
 * still writes data.
 */
#include "viewer/export/feature_export.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text.h"
#include "viewer/export/export_gdal.h"

namespace vx::viewer {

namespace fs = std::filesystem;

namespace {

// The longest field name written, in bytes (GeoPackage and GeoJSON take any; it keeps names
// distinct without regard to case, which a GeoPackage needs).
constexpr std::size_t kMaxFieldName = 1024;

// A folder beside the file written, removed with what it holds when left.
class SaveFolder {
 public:
  // Creates it in `folder`; throws the reason when it cannot.
  explicit SaveFolder(const fs::path& folder) {
    // The folder lies beside the target so that the final rename stays within one file system,
    // where it replaces a file in one step. mkdtemp overwrites the X's in place, so the pattern is
    // the real path afterwards.
    std::string pattern = (folder / ".vx-save-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category());
    path_ = pattern;
  }
  ~SaveFolder() {
    // The error_code overload keeps the destructor from throwing, which matters when it runs while
    // an export error is already propagating.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The geometry type written in a WKB header (ISO codes, either byte order); wkbUnknown when
// there is none.
OGRwkbGeometryType TypeOfWkb(std::span<const std::uint8_t> wkb) {
  if (wkb.size() < 5) return wkbUnknown;
  // For example, the bytes 01 E9 03 00 00 give 1001: base type 1 with dims 1, a point with Z. That
  // equals the wkbPoint25D of a position with Z, so both kinds can share a layer. The top byte is
  // widened to unsigned before the shift because it could overflow an int.
  const std::uint32_t code =
      wkb[0] == 1
          ? wkb[1] | (wkb[2] << 8) | (wkb[3] << 16) | (static_cast<std::uint32_t>(wkb[4]) << 24)
          : (static_cast<std::uint32_t>(wkb[1]) << 24) | (wkb[2] << 16) | (wkb[3] << 8) | wkb[4];
  const std::uint32_t dims = code / 1000;
  return OGR_GT_SetModifier(static_cast<OGRwkbGeometryType>(code % 1000), dims == 1 || dims == 3,
                            dims == 2 || dims == 3);
}

// The layer's geometry type: the one every feature with a geometry has, else wkbUnknown (any);
// wkbNone when no feature has one.
OGRwkbGeometryType LayerType(std::span<const ExportFeature> features) {
  std::optional<OGRwkbGeometryType> common;
  for (const ExportFeature& f : features) {
    OGRwkbGeometryType type = wkbNone;
    switch (f.data->geometry.kind) {
      case GeometryKind::None:
        // Continues the feature loop, so a feature without geometry has no say in the common type.
        continue;
      case GeometryKind::Position:
        type = f.data->geometry.hasZ ? wkbPoint25D : wkbPoint;
        break;
      case GeometryKind::Wkb:
        type = TypeOfWkb(f.wkb);
        break;
    }
    // The comparison is exact: a polygon beside a multipolygon, or a point beside a point with Z,
    // already makes the layer wkbUnknown.
    if (common && *common != type) return wkbUnknown;
    common = type;
  }
  return common.value_or(wkbNone);
}

OGRFieldType FieldType(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Integer:
      return OFTInteger;
    case ColumnKind::Integer64:
      return OFTInteger64;
    case ColumnKind::Real:
      return OFTReal;
    case ColumnKind::Date:
      return OFTDate;
    case ColumnKind::Text:
      break;
  }
  return OFTString;
}

// `wanted`, or the first of wanted_1, wanted_2, ... that none of `names` is (without regard
// to ASCII case).
std::string FreeName(const std::string& wanted, const std::vector<std::string>& names) {
  // With names "fid" and "FID_1", wanted "fid" becomes "fid_2".
  std::string name = wanted;
  for (int n = 1;; ++n) {
    bool taken = false;
    for (const std::string& other : names)
      taken = taken || EqualsIgnoringAsciiCase(other, name);
    if (!taken) return name;
    name = wanted + "_" + std::to_string(n);
  }
}

}  // namespace

const ExportFormatInfo& FormatInfo(ExportFormat format) {
  for (const ExportFormatInfo& f : kExportFormats)
    if (f.format == format) return f;
  return kExportFormats[0];
}

void WriteFeatures(const fs::path& path, ExportFormat format, std::string_view layerName,
                   std::span<const ShapeColumn> columns, const LayerBaseInfo* info,
                   std::span<const ExportFeature> features) {
  const auto error = [&](const std::string& reason) {
    return FeatureExportError("Cannot write '" + path.string() + "': " + reason);
  };
  if (path.filename().empty() || path.filename() == "." || path.filename() == "..")
    throw error("no file name");
  std::error_code ec;
  if (fs::is_directory(path, ec)) throw error("a folder has that name");
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) throw error("no such folder");
  // Being optional lets the constructor's exception be caught here while the folder itself lives
  // until the function ends, whether by return or by throw.
  std::optional<SaveFolder> staging;
  try {
    staging.emplace(folder);
  } catch (const std::system_error& e) {
    throw error(std::strerror(e.code().value()));
  }

  const ExportFormatInfo& kind = FormatInfo(format);
  const ExportValues values = DecodeExportValues(features, columns);
  std::vector<std::string> wanted;
  for (const ShapeColumn& c : columns)
    wanted.push_back(c.name);
  const std::vector<std::string> names = ShortFieldNames(wanted, kMaxFieldName);
  std::vector<OGRFieldType> types;
  for (std::size_t c = 0; c < columns.size(); ++c)
    types.push_back(FieldType(WrittenKind(columns[c], values.stats[c])));

  RegisterDrivers();
  FirstFailure failure;
  const auto fail = [&](std::string_view what) { throw error(failure.Text(what)); };
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(std::string(kind.driver).c_str());
  if (!driver) throw error("GDAL has no " + std::string(kind.name) + " driver");
  const fs::path staged = staging->Path() / path.filename();
  {
    // The dataset lives in an inner block, so when something below throws it is closed before the
    // staging folder is removed.
    GDALDatasetUniquePtr dataset(driver->Create(staged.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) fail("the file cannot be created");
    const OGRwkbGeometryType layerType = LayerType(features);
    CPLStringList options;
    if (format == ExportFormat::GeoPackage) {
      // Its own columns take names no field has.
      options.SetNameValue("FID", FreeName("fid", names).c_str());
      options.SetNameValue("GEOMETRY_NAME", FreeName("geom", names).c_str());
    } else if (format == ExportFormat::Csv) {
      // Flattening ignores Z and M, so points with Z count as points too. A mix of 2D and Z points
      // has type wkbUnknown and is therefore written as WKT.
      const bool points = wkbFlatten(layerType) == wkbPoint;
      options.SetNameValue("GEOMETRY", !points                  ? "AS_WKT"
                                       : OGR_GT_HasZ(layerType) ? "AS_XYZ"
                                                                : "AS_XY");
      options.SetNameValue("CREATE_CSVT", "YES");
    }
    std::optional<OGRSpatialReference> srs = SpatialReference(info);
    OGRLayer* layer = dataset->CreateLayer(std::string(layerName).c_str(), srs ? &*srs : nullptr,
                                           layerType, options.List());
    if (!layer) fail("the layer cannot be created");
    for (std::size_t c = 0; c < columns.size(); ++c) {
      OGRFieldDefn defn(names[c].c_str(), types[c]);
      if (layer->CreateField(&defn, FALSE) != OGRERR_NONE)
        fail("field '" + names[c] + "' cannot be created");
    }
    // A driver without transactions returns an error here, which is no failure: the features are
    // then written without one and the commit is skipped.
    const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
    OGRFeature feature(layer->GetLayerDefn());
    // Runs on across the runs: with runs of 8192 features, the second run starts at
    // features[8192].
    std::size_t next = 0;
    for (const ExportValues::Run& run : values.runs) {
      ValueTable::Cursor cells(run.cells);
      for (std::size_t k = 0; k < run.features; ++k) {
        const ExportFeature& f = features[next++];
        // The one feature object is reused, and CreateFeature may store the new row's ID in it.
        // Without this reset the next feature would ask for that same ID.
        feature.SetFID(OGRNullFID);
        // Every column takes its cell, even an empty one; skipping one would shift all later
        // values of the run into wrong columns.
        for (std::size_t c = 0; c < columns.size(); ++c)
          SetFieldValue(feature, static_cast<int>(c), types[c], cells.Next());
        // The feature takes ownership of the released geometry and frees the previous one.
        feature.SetGeometryDirectly(FeatureGeometry(f, false).release());
        if (layer->CreateFeature(&feature) != OGRERR_NONE || failure.Failed())
          fail("object '" + f.data->objectId + "' cannot be written");
      }
    }
    if (transaction && dataset->CommitTransaction() != OGRERR_NONE)
      fail("the file cannot be completed");
    dataset.reset();  // writes what is left and closes the file
    // Closing through reset() returns no status, so errors from the last writes show up only here.
    if (failure.Failed()) fail("the file cannot be completed");
  }
  // The side files (a CSV file's .csvt) first, the file itself last.
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(staging->Path(), ec))
    if (entry.path().filename() != path.filename()) written.push_back(entry.path());
  // If an earlier rename fails, the file at the target path is still untouched.
  written.push_back(staged);
  for (const fs::path& file : written)
    if (::rename(file.c_str(), (folder / file.filename()).c_str()) != 0)
      throw error(std::strerror(errno));
}

}  // namespace vx::viewer
