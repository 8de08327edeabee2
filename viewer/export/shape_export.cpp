#include "viewer/export/shape_export.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "platform/text.h"
#include "viewer/export/export_gdal.h"
#include "viewer/export/shape_export_records.h"

namespace vx::viewer {

namespace {

// The widest field a dBASE table holds, in bytes.
constexpr int kMaxFieldWidth = 254;
// Decimals of a real field whose source declares none.
constexpr int kDefaultPrecision = 15;
// The widest integer field that reads back as a 32-bit integer.
constexpr int kMaxInt32Width = 9;
// The width of a 64-bit integer field whose source declares none.
constexpr int kDefaultInt64Width = 18;
// The widest integer field that reads back as a 64-bit integer.
constexpr int kMaxInt64Width = 18;

// A field as written.
struct FieldPlan {
  std::string name;
  OGRFieldType type = OFTString;
  int width = 0;
  int precision = 0;
};

// Decides the field of `column` from what its values are: one that holds every value so that
// it reads back as the same value, or nullopt when a shapefile has none.
std::optional<FieldPlan> PlanField(const ShapeColumn& column, const ColumnStats& s,
                                   std::string name) {
  FieldPlan f{std::move(name), OFTString, 0, 0};
  switch (WrittenKind(column, s)) {
    case ColumnKind::Text:
      f.type = OFTString;
      f.width = std::clamp<int>(
          std::max<int>(column.width, static_cast<int>(std::min<std::size_t>(s.maxBytes, 254))), 1,
          kMaxFieldWidth);
      break;
    case ColumnKind::Integer:
      // Nine digits at most unless a value needs more: a wider field reads back as 64-bit.
      f.type = OFTInteger;
      f.width = std::max(s.integerWidth, std::min(column.width, kMaxInt32Width));
      break;
    case ColumnKind::Integer64:
      // At least ten digits, so that it reads back as 64-bit, and no more than eighteen unless
      // a value needs them (GDAL reads a wider field of whole numbers as reals).
      f.type = OFTInteger64;
      f.width = std::max(
          {s.integerWidth, kMaxInt32Width + 1,
           std::min(column.width > 0 ? column.width : kDefaultInt64Width, kMaxInt64Width)});
      break;
    case ColumnKind::Real: {
      // The decimals the source declares (or fifteen), and more where a value needs them to
      // read back exactly; as many as the values need when those would not fit.
      f.type = OFTReal;
      const int before = std::max(s.realIntegerWidth, s.integerWidth);
      const auto width = [before](int decimals) {
        return before + (decimals > 0 ? 1 + decimals : 0);
      };
      f.precision =
          std::max(s.realDecimals, column.precision > 0 ? column.precision : kDefaultPrecision);
      if (width(f.precision) > kMaxFieldWidth) f.precision = s.realDecimals;
      if (width(f.precision) > kMaxFieldWidth) return std::nullopt;
      f.width = std::min(kMaxFieldWidth, std::max(column.width, width(f.precision)));
      break;
    }
    case ColumnKind::Date:
      f.type = OFTDate;
      f.width = 8;
      break;
  }
  return f;
}

// The types of `fields`.
std::vector<OGRFieldType> FieldTypes(std::span<const FieldPlan> fields) {
  std::vector<OGRFieldType> types;
  for (const FieldPlan& f : fields)
    types.push_back(f.type);
  return types;
}

// The shapes a shapefile holds.
enum class Family { None, Point, Line, Polygon, Other };

// The kind of one feature's geometry.
struct ShapeKind {
  Family family = Family::None;
  bool multi = false;
  bool hasZ = false;
  bool hasM = false;
};

// The kind of a WKB geometry, read from its header (ISO codes, either byte order).
ShapeKind KindOfWkb(std::span<const std::uint8_t> wkb) {
  ShapeKind k;
  if (wkb.size() < 5) return {Family::Other};
  std::uint32_t code = 0;
  if (wkb[0] == 1)
    code = wkb[1] | (wkb[2] << 8) | (wkb[3] << 16) | (static_cast<std::uint32_t>(wkb[4]) << 24);
  else
    code = (static_cast<std::uint32_t>(wkb[1]) << 24) | (wkb[2] << 16) | (wkb[3] << 8) | wkb[4];
  const std::uint32_t base = code % 1000;
  const std::uint32_t dims = code / 1000;
  k.hasZ = dims == 1 || dims == 3;
  k.hasM = dims == 2 || dims == 3;
  switch (base) {
    case 1:
      k.family = Family::Point;
      break;
    case 4:
      k.family = Family::Point, k.multi = true;
      break;
    case 2:
    case 8:
    case 9:
      k.family = Family::Line;
      break;
    case 5:
    case 11:
      k.family = Family::Line, k.multi = true;
      break;
    case 3:
    case 10:
      k.family = Family::Polygon;
      break;
    case 6:
    case 12:
      k.family = Family::Polygon, k.multi = true;
      break;
    default:
      k.family = Family::Other;
      break;
  }
  return k;
}

ShapeKind KindOf(const ExportFeature& f) {
  switch (f.data->geometry.kind) {
    case GeometryKind::Position:
      return {Family::Point, false, f.data->geometry.hasZ, false};
    case GeometryKind::None:
      return {};
    case GeometryKind::Wkb:
      return KindOfWkb(f.wkb);
  }
  return {};
}

// The layer type for `features`; `info` decides for a file without geometries.
OGRwkbGeometryType LayerType(std::span<const ExportFeature> features, const LayerBaseInfo* info,
                             const ShapefileStage& stage) {
  Family family = Family::None;
  bool multi = false, hasZ = false, hasM = false;
  for (const ExportFeature& f : features) {
    const ShapeKind k = KindOf(f);
    if (k.family == Family::None) continue;
    if (k.family == Family::Other)
      throw ShapefileError(stage.Message("the geometry of object '" + f.data->objectId +
                                         "' is of a kind a shapefile cannot hold"));
    if (family != Family::None && family != k.family)
      throw ShapefileError(
          stage.Message("the objects mix points, lines and polygons; a shapefile holds one kind"));
    family = k.family;
    multi = multi || k.multi;
    hasZ = hasZ || k.hasZ;
    hasM = hasM || k.hasM;
  }
  OGRwkbGeometryType type = wkbPoint;
  switch (family) {
    case Family::Point:
      type = multi ? wkbMultiPoint : wkbPoint;
      break;
    case Family::Line:
      type = wkbLineString;
      break;
    case Family::Polygon:
      type = wkbPolygon;
      break;
    case Family::None:
    case Family::Other:
      if (info && info->wkbType != 0) {
        const auto declared = static_cast<OGRwkbGeometryType>(info->wkbType);
        const OGRwkbGeometryType flat = wkbFlatten(OGR_GT_GetLinear(declared));
        if (flat == wkbLineString || flat == wkbMultiLineString) type = wkbLineString;
        if (flat == wkbPolygon || flat == wkbMultiPolygon) type = wkbPolygon;
        if (flat == wkbMultiPoint) type = wkbMultiPoint;
        hasZ = OGR_GT_HasZ(declared);
        hasM = OGR_GT_HasM(declared);
      }
      break;
  }
  return OGR_GT_SetModifier(type, hasZ, hasM);
}

// The geometry of `f` as the layer of type `layerType` takes it; nullptr for none.
std::unique_ptr<OGRGeometry> GeometryOf(const ExportFeature& f, OGRwkbGeometryType layerType) {
  std::unique_ptr<OGRGeometry> geometry = FeatureGeometry(f, true);
  if (geometry && wkbFlatten(layerType) == wkbMultiPoint &&
      wkbFlatten(geometry->getGeometryType()) == wkbPoint)
    geometry.reset(OGRGeometryFactory::forceToMultiPoint(geometry.release()));
  return geometry;
}

// A folder in GDAL's in-memory file system, removed with its files when left. The shapefile is
// written here first: the shapefile driver seeks before nearly every write, which on a real
// file costs a system call per record, and then the finished files go to disk in one write
// each.
class MemoryFolder {
 public:
  MemoryFolder() {
    static std::atomic<std::uint64_t> folders{0};
    path_ =
        "/vsimem/vx-shape-export-" + std::to_string(::getpid()) + "-" + std::to_string(++folders);
  }
  ~MemoryFolder() {
    for (const std::string& name : Files())
      VSIUnlink(File(name).c_str());
    VSIRmdir(path_.c_str());
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  // The path of file `name` in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The names of the files in the folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    const CPLStringList list(VSIReadDir(path_.c_str()));
    for (int i = 0; i < list.size(); ++i)
      if (std::string_view(list[i]) != "." && std::string_view(list[i]) != "..")
        names.emplace_back(list[i]);
    return names;
  }
  // The bytes of file `name`; empty when there is none.
  std::string_view Bytes(const std::string& name) const {
    vsi_l_offset size = 0;
    const GByte* bytes = VSIGetMemFileBuffer(File(name).c_str(), &size, FALSE);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes), size)
                 : std::string_view();
  }
  // Removes every file of the folder.
  void Clear() const {
    for (const std::string& name : Files())
      VSIUnlink(File(name).c_str());
  }
  // Writes every file of the folder into the staging folder of `stage`, a file named in
  // `replaced` with the bytes given there instead; the first failure is thrown.
  void CopyTo(const ShapefileStage& stage,
              std::span<const std::pair<std::string, std::string_view>> replaced = {}) const {
    for (const std::string& name : Files()) {
      const auto other = std::find_if(replaced.begin(), replaced.end(),
                                      [&](const auto& r) { return r.first == name; });
      if (other != replaced.end()) {
        stage.Write(name, other->second);
        continue;
      }
      vsi_l_offset size = 0;
      const GByte* bytes = VSIGetMemFileBuffer(File(name).c_str(), &size, FALSE);
      if (!bytes && size != 0) throw ShapefileError(stage.Message("'" + name + "' was lost"));
      stage.Write(name, std::string_view(reinterpret_cast<const char*>(bytes),
                                         static_cast<std::size_t>(size)));
    }
  }

 private:
  std::string path_;
};

}  // namespace

void WriteShapefile(const std::filesystem::path& path, std::span<const ShapeColumn> columns,
                    const LayerBaseInfo* info, std::span<const ExportFeature> features,
                    RecordWriter writer, NoticeSink tell) {
  ShapefileStage stage(path, std::move(tell));
  const OGRwkbGeometryType layerType = LayerType(features, info, stage);

  // The values of every feature, and what each column's values are.
  const ExportValues values = DecodeExportValues(features, columns);
  const std::vector<ColumnStats>& stats = values.stats;
  std::vector<std::string> wanted;
  wanted.reserve(columns.size());
  for (const ShapeColumn& c : columns)
    wanted.push_back(c.name);
  const std::vector<std::string> names = ShortFieldNames(wanted);
  std::vector<FieldPlan> fields;
  fields.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::optional<FieldPlan> field = PlanField(columns[c], stats[c], names[c]);
    if (!field)
      throw ShapefileError(stage.Message("field '" + columns[c].name +
                                         "' holds numbers too large or too precise for a "
                                         "shapefile to keep exactly"));
    fields.push_back(std::move(*field));
  }

  RegisterDrivers();
  FirstFailure failure;
  const auto fail = [&](std::string_view what) {
    throw ShapefileError(stage.Message(failure.Text(what)));
  };
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  if (!driver) fail("GDAL has no shapefile driver");
  const MemoryFolder memory;
  const std::string fileName = stage.Target().filename().string();
  std::optional<OGRSpatialReference> srs = SpatialReference(info);
  // The dataset in the memory folder with its layer and fields, and no features yet.
  OGRLayer* layer = nullptr;
  const auto create = [&] {
    GDALDatasetUniquePtr dataset(
        driver->Create(memory.File(fileName).c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) fail("the file cannot be created");
    constexpr const char* kLayerOptions[] = {"ENCODING=UTF-8", nullptr};
    layer = dataset->CreateLayer(stage.Target().stem().c_str(), srs ? &*srs : nullptr, layerType,
                                 const_cast<char**>(kLayerOptions));
    if (!layer) fail("the layer cannot be created");
    for (const FieldPlan& f : fields) {
      OGRFieldDefn defn(f.name.c_str(), f.type);
      defn.SetWidth(f.width);
      defn.SetPrecision(f.precision);
      if (layer->CreateField(&defn, FALSE) != OGRERR_NONE)
        fail("field '" + f.name + "' cannot be created");
    }
    return dataset;
  };

  // A layer of 2D points: GDAL writes the files of the empty layer, the records are put in
  // here. Should a value need GDAL to widen its field, GDAL writes the records after all.
  if (writer == RecordWriter::Fastest && layerType == wkbPoint && OwnPointRecords(features)) {
    create().reset();  // writes the headers and closes the files
    if (failure.Failed()) fail("the file cannot be completed");
    const std::string stem = std::filesystem::path(fileName).stem().string();
    if (const std::optional<std::string> dbf =
            CompleteDbf(memory.Bytes(stem + ".dbf"), values, FieldTypes(fields))) {
      const PointFiles files =
          CompletePointFiles(memory.Bytes(stem + ".shp"), memory.Bytes(stem + ".shx"), features);
      const std::pair<std::string, std::string_view> replaced[] = {
          {stem + ".shp", files.shp}, {stem + ".shx", files.shx}, {stem + ".dbf", *dbf}};
      memory.CopyTo(stage, replaced);
      stage.Commit();
      return;
    }
    memory.Clear();
  }

  GDALDatasetUniquePtr dataset = create();
  OGRFeature feature(layer->GetLayerDefn());
  std::string cut;
  const auto write = [&](const ExportFeature& f, ValueTable::Cursor& cells) {
    feature.SetFID(OGRNullFID);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const auto i = static_cast<int>(c);
      const std::string_view value = cells.Next();
      // A text too long for its field is cut at a character boundary rather than inside a
      // UTF-8 sequence.
      if (fields[c].type == OFTString && value.size() > static_cast<std::size_t>(fields[c].width)) {
        cut.assign(Utf8Prefix(value, static_cast<std::size_t>(fields[c].width)));
        feature.SetField(i, cut.c_str());
      } else {
        SetFieldValue(feature, i, fields[c].type, value);
      }
    }
    feature.SetGeometryDirectly(GeometryOf(f, layerType).release());
    if (layer->CreateFeature(&feature) != OGRERR_NONE || failure.Failed())
      fail("object '" + f.data->objectId + "' cannot be written");
  };
  std::size_t next = 0;  // the feature written next
  for (const ExportValues::Run& run : values.runs) {
    ValueTable::Cursor cells(run.cells);
    for (std::size_t k = 0; k < run.features; ++k)
      write(features[next++], cells);
  }
  dataset.reset();  // writes the headers and closes the files
  if (failure.Failed()) fail("the file cannot be completed");
  // The reals in their shortest digits, as the own records have them.
  const std::string dbfName = std::filesystem::path(fileName).stem().string() + ".dbf";
  if (const std::optional<std::string> dbf =
          CompleteDbf(memory.Bytes(dbfName), values, FieldTypes(fields), DbfFields::Reals)) {
    const std::pair<std::string, std::string_view> replaced[] = {{dbfName, *dbf}};
    memory.CopyTo(stage, replaced);
  } else {
    memory.CopyTo(stage);
  }
  stage.Commit();
}

}  // namespace vx::viewer
