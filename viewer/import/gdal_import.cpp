#include "viewer/import/gdal_import.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "platform/text.h"
#include "viewer/import/csv_cells.h"
#include "viewer/import/database_key_order.h"
#include "viewer/import/database_source.h"
#include "viewer/import/dbf_texts.h"
#include "viewer/import/gdal_axes.h"
#include "viewer/import/gdal_errors.h"
#include "viewer/import/gdal_field_text.h"
#include "viewer/import/gdal_import_batches.h"
#include "viewer/import/gdal_import_geometry.h"
#include "viewer/staging/replace_recovery.h"
#include "viewer/tree/attribute_text.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kLayerBaseInfoKey = "LayerBaseInfo";

// Open options for the CSV driver, so that a table with coordinate columns loads as points and
// its numeric columns as numbers (quoted values stay text).
constexpr const char* kCsvOpenOptions[] = {
    "X_POSSIBLE_NAMES=lon*,x,easting",
    "Y_POSSIBLE_NAMES=lat*,y,northing",
    "AUTODETECT_TYPE=YES",
    "QUOTED_FIELDS_AS_STRING=YES",
    nullptr,
};

// Registers GDAL's drivers once per process.
void RegisterDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

// The field types of every layer of a dataset as GDAL declared them when it opened the file,
// by layer name.
using DeclaredTypes = std::map<std::string, std::vector<OGRFieldType>, std::less<>>;

// Whether a shapefile's layer has a number field without decimals that GDAL reads as a real: one
// of 19 digits or more, which may hold 64-bit integers that a double cannot keep (INT64_MAX).
bool HasWideWholeNumbers(GDALDataset& dataset) {
  for (OGRLayer* layer : dataset.GetLayers()) {
    const OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      const OGRFieldDefn* field = defn->GetFieldDefn(i);
      if (field->GetType() == OFTReal && field->GetPrecision() == 0) return true;
    }
  }
  return false;
}

// Opens `path` as a vector dataset, a database with `password` when one is given; CSV files are
// opened again with the coordinate options. A shapefile with wide number fields without
// decimals is opened again with GDAL looking at their values, so that a column of 64-bit
// integers reads as one; `declared` then receives the types of the first opening, for the
// fields GDAL changed. A source that is no file is GDAL's to open; one that no driver knows is
// reported as a missing file.
GDALDatasetUniquePtr OpenDataset(const std::string& path, const std::string& password,
                                 ErrorCapture& errors, DeclaredTypes* declared = nullptr) {
  constexpr unsigned kFlags = GDAL_OF_VECTOR | GDAL_OF_READONLY;
  GDALDatasetUniquePtr dataset;
  if (!password.empty() && IsDatabaseSource(path)) {
    constexpr const char* kPostgresOnly[] = {"PostgreSQL", nullptr};
    const std::string option = "PASSWORD=" + password;
    const char* options[] = {option.c_str(), nullptr};
    dataset.reset(GDALDataset::Open(path.c_str(), kFlags, kPostgresOnly, options));
  } else {
    dataset.reset(GDALDataset::Open(path.c_str(), kFlags));
  }
  if (!dataset) {
    std::error_code ec;
    if (!IsDatabaseSource(path) && !path.starts_with("/vsi") &&
        !std::filesystem::exists(path, ec) &&
        !GDALIdentifyDriverEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr)) {
      throw DatasetError("Cannot open '" + MaskPasswords(path) + "': no such file");
    }
    throw DatasetError("Cannot open '" + MaskPasswords(path) + "' as a vector dataset" +
                       errors.Detail());
  }
  if (GDALDriver* driver = dataset->GetDriver();
      driver && std::string_view(driver->GetDescription()) == "CSV") {
    dataset.reset();
    constexpr const char* kCsvOnly[] = {"CSV", nullptr};
    dataset.reset(GDALDataset::Open(path.c_str(), kFlags, kCsvOnly, kCsvOpenOptions));
    if (!dataset) {
      throw DatasetError("Cannot open '" + MaskPasswords(path) + "' as a CSV table" +
                         errors.Detail());
    }
  } else if (declared && driver && std::string_view(driver->GetDescription()) == "ESRI Shapefile" &&
             HasWideWholeNumbers(*dataset)) {
    for (OGRLayer* layer : dataset->GetLayers()) {
      std::vector<OGRFieldType>& types = (*declared)[layer->GetName()];
      const OGRFeatureDefn* defn = layer->GetLayerDefn();
      for (int i = 0; i < defn->GetFieldCount(); ++i)
        types.push_back(defn->GetFieldDefn(i)->GetType());
    }
    constexpr const char* kShapefileOnly[] = {"ESRI Shapefile", nullptr};
    constexpr const char* kAdjustTypes[] = {"ADJUST_TYPE=YES", nullptr};
    GDALDatasetUniquePtr adjusted(
        GDALDataset::Open(path.c_str(), kFlags, kShapefileOnly, kAdjustTypes));
    if (adjusted && adjusted->GetLayerCount() == dataset->GetLayerCount()) {
      dataset = std::move(adjusted);
    } else {
      declared->clear();
    }
  }
  return dataset;
}

// Whether `dataset` was opened by GDAL's shapefile driver.
bool IsShapefile(GDALDataset& dataset) {
  const GDALDriver* driver = dataset.GetDriver();
  return driver && std::string_view(driver->GetDescription()) == "ESRI Shapefile";
}

// The file of shapefile layer `layer` among `files` with the extension `extension` (".dbf", in
// either case); empty when there is none.
std::string LayerFile(const CPLStringList& files, OGRLayer& layer, std::string_view extension) {
  for (int i = 0; i < files.size(); ++i) {
    const std::filesystem::path file(files[i]);
    if (file.stem().string() != layer.GetName()) continue;
    if (AsciiLowerCase(file.extension().string()) == extension) return files[i];
  }
  return {};
}

// The tables of a shapefile's layers as written, by layer name, for the layers with reals.
using StoredTables = std::map<std::string, std::unique_ptr<DbfTexts>, std::less<>>;

// Opens `path` as OpenDataset does. A shapefile is opened as one set of files: an interrupted
// replacement of it is undone first, and exports to its folder wait while GDAL opens its files
// (viewer/staging/replace_recovery.h), which it then reads through. `notices` receives the
// staging folders found and left; `stored`, when given, the tables of its layers with reals,
// opened with GDAL's files. A database is opened with `password` (when given).
GDALDatasetUniquePtr OpenAsOneSet(const std::string& path, const std::string& password,
                                  ErrorCapture& errors, std::vector<std::string>& notices,
                                  DeclaredTypes* declared = nullptr,
                                  StoredTables* stored = nullptr) {
  if (IsDatabaseSource(path)) return OpenDataset(path, password, errors, declared);
  try {
    const ShapefileReading reading(path);
    notices = reading.Notices();
    GDALDatasetUniquePtr dataset = OpenDataset(path, password, errors, declared);
    if (stored && IsShapefile(*dataset)) {
      const CPLStringList files(dataset->GetFileList());
      for (OGRLayer* layer : dataset->GetLayers()) {
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (int i = 0; i < defn->GetFieldCount(); ++i) {
          if (defn->GetFieldDefn(i)->GetType() != OFTReal) continue;
          const std::string dbf = LayerFile(files, *layer, ".dbf");
          if (!dbf.empty()) (*stored)[layer->GetName()] = DbfTexts::Open(dbf);
          break;
        }
      }
    }
    return dataset;
  } catch (const UnfinishedReplacement& e) {
    throw DatasetError("Cannot open '" + MaskPasswords(path) + "': " + e.what());
  }
}

// A warning for every shapefile layer of `dataset` that has no .dbf file: GDAL loads such a
// layer with no fields, so the panel would show no rows, without saying why.
std::vector<std::string> MissingDbfWarnings(GDALDataset& dataset,
                                            const std::vector<OGRLayer*>& layers) {
  std::vector<std::string> warnings;
  if (!IsShapefile(dataset)) return warnings;
  const CPLStringList files(dataset.GetFileList());
  for (OGRLayer* layer : layers) {
    if (!LayerFile(files, *layer, ".dbf").empty()) continue;
    const std::string shp =
        std::filesystem::path(LayerFile(files, *layer, ".shp")).filename().string();
    warnings.push_back("'" + (shp.empty() ? std::string(layer->GetName()) : shp) +
                       "' has no .dbf file: its features have no attribute fields");
  }
  return warnings;
}

// The list "a, b, c" of names, for messages.
template <typename Range, typename Name>
std::string JoinNames(const Range& range, Name name) {
  std::string out;
  for (const auto& item : range) {
    if (!out.empty()) out += ", ";
    out += name(item);
  }
  return out.empty() ? "none" : out;
}

// The type code of a source field type.
int TypeCode(OGRFieldType type) {
  switch (type) {
    case OFTInteger:
    case OFTInteger64:
      return kIntegerCode;
    case OFTReal:
      return kRealCode;
    default:
      return kTextCode;
  }
}

// The layer's name made fit to stand in an object ID that is written verbatim in an attribute.
std::string LayerKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == '&' || c == '<' || c == '>' || c == '"') c = '_';
  }
  return key;
}

// The coordinate system of a layer as authority code and WKT; both empty when it has none.
void DescribeSrs(const OGRSpatialReference* layerSrs, LayerBaseInfo& info) {
  if (!layerSrs) return;
  OGRSpatialReference srs(*layerSrs);
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (!srs.GetAuthorityName(nullptr)) srs.AutoIdentifyEPSG();
  const char* authority = srs.GetAuthorityName(nullptr);
  const char* code = srs.GetAuthorityCode(nullptr);
  if (authority && code) info.srsAuthority = std::string(authority) + ":" + code;
  // WKT1 where it can express the system, WKT2 otherwise.
  constexpr const char* kWkt1[] = {"FORMAT=WKT1", nullptr};
  constexpr const char* kWkt2[] = {"FORMAT=WKT2_2018", nullptr};
  for (const char* const* format : {kWkt1, kWkt2}) {
    char* wkt = nullptr;
    const OGRErr err = srs.exportToWkt(&wkt, format);
    const bool ok = err == OGRERR_NONE && wkt && *wkt;
    if (ok) info.srsWkt = wkt;
    CPLFree(wkt);
    if (ok) return;
  }
}

// Everything about one source layer that the load needs before reading its features.
struct LayerPlan {
  OGRLayer* layer = nullptr;           // the source layer (owned by the dataset)
  OGRLayer* rows = nullptr;            // where its features are read: itself or `ordered`
  ResultLayer ordered;                 // a database table's rows in key order; null for others
  std::string name;                    // its name
  std::vector<AttributeField> fields;  // element names, codes and widths
  LayerBaseInfo info;                  // the "LayerBaseInfo" schema
  int labelField = -1;                 // index of the label field; -1 for a plain layer
  std::optional<std::int64_t> count;   // feature count, when the driver knows it cheaply
  bool swapXY = false;                 // the data holds northing (latitude) first
  std::unique_ptr<CsvCells> cells;     // a CSV table's cells as written; null for other formats
  std::unique_ptr<DbfTexts> stored;    // a shapefile's table as written, for its reals; or null
};

// Reads the schema of `layer` and checks the label field. A `csv` table's values are taken as
// written, and its detected numeric columns are checked against them.
LayerPlan PlanLayer(OGRLayer* layer, const ImportOptions& options, const std::string& path,
                    bool csv, const DeclaredTypes& declared, std::unique_ptr<DbfTexts> stored) {
  LayerPlan plan;
  plan.layer = layer;
  plan.rows = layer;
  plan.name = layer->GetName();
  OGRFeatureDefn* defn = layer->GetLayerDefn();
  const int fieldCount = defn->GetFieldCount();
  std::vector<std::string> names;
  names.reserve(fieldCount);
  for (int i = 0; i < fieldCount; ++i)
    names.emplace_back(defn->GetFieldDefn(i)->GetNameRef());
  const std::vector<std::string> xmlNames = MakeXmlNames(names);

  LayerBaseInfo& info = plan.info;
  info.layer = plan.name;
  const OGRwkbGeometryType geomType = layer->GetGeomType();
  info.geometryType = OGRToOGCGeomType(geomType);
  info.wkbType = static_cast<int>(geomType);
  info.hasZ = OGR_GT_HasZ(geomType) != 0;
  info.hasM = OGR_GT_HasM(geomType) != 0;
  DescribeSrs(layer->GetSpatialRef(), info);
  plan.swapXY = FirstDataAxisIsNorthing(layer->GetSpatialRef());
  const auto declaredTypes = declared.find(plan.name);
  for (int i = 0; i < fieldCount; ++i) {
    const OGRFieldDefn* field = defn->GetFieldDefn(i);
    OGRFieldType type = field->GetType();
    // A field GDAL typed anew from its values is one of whole numbers declared wider than 32
    // bits: it stays the 64-bit integer its width says (what the export writes back).
    if (declaredTypes != declared.end() &&
        static_cast<std::size_t>(i) < declaredTypes->second.size() &&
        declaredTypes->second[static_cast<std::size_t>(i)] != type)
      type = OFTInteger64;
    const int code = TypeCode(type);
    plan.fields.push_back({xmlNames[i], code, field->GetWidth()});
    info.fields.push_back({names[i], xmlNames[i], OGRFieldDefn::GetFieldTypeName(type), code,
                           field->GetWidth(), field->GetPrecision()});
  }

  if (csv) {
    plan.cells = std::make_unique<CsvCells>(path, *defn);
    plan.cells->SettleCodes(plan.fields, info.fields);
    plan.cells->FindPointFields(*defn, kCsvOpenOptions);
  }
  // A shapefile's reals are shown as its table holds them.
  plan.stored = std::move(stored);

  if (options.annotateField) {
    plan.labelField = defn->GetFieldIndex(options.annotateField->c_str());
    if (plan.labelField < 0) {
      throw DatasetError("No field '" + *options.annotateField + "' in layer '" + plan.name +
                         "' of '" + MaskPasswords(path) + "' (fields: " +
                         JoinNames(names, [](const std::string& n) { return n; }) + ")");
    }
  }
  const GIntBig count = layer->GetFeatureCount(FALSE);
  if (count >= 0) plan.count = count;
  return plan;
}

// Appends the decimal form of `value` to `out`.
void AppendNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Loads the features of one planned layer into the tree.
class LayerLoader {
 public:
  LayerLoader(ObjectTree& tree, LayerPlan& plan, const ImportOptions& options, ErrorCapture& errors)
      : tree_(tree),
        plan_(plan),
        options_(options),
        errors_(errors),
        layout_(tree.AddLayout(std::make_shared<const AttributeLayout>(plan.fields))),
        baseKey_(LayerKey(plan.name)) {}

  // Adds the layer's groups and features; `done` counts features over the whole load.
  ImportedLayer Load(ItemId layerGroup, std::int64_t& done, std::optional<std::int64_t> total) {
    ImportedLayer result{plan_.name, layerGroup, layerGroup, 0, 0};
    const std::string baseInfo = FormatLayerBaseInfo(plan_.info);
    tree_.SetClientData(layerGroup, kLayerBaseInfoKey, baseInfo);
    const bool annotated = plan_.labelField >= 0;
    if (annotated) {
      result.featureGroup = tree_.AddGroup(layerGroup, plan_.name + " features");
      result.labelGroup = tree_.AddGroup(layerGroup, plan_.name + " labels");
      tree_.SetClientData(result.featureGroup, kLayerBaseInfoKey, baseInfo);
    }

    OGRLayer& layer = *plan_.rows;
    if (!plan_.cells && !plan_.stored && options_.typedBatches) {
      if (const std::unique_ptr<LayerBatches> batches = LayerBatches::Open(
              layer, {layout_, plan_.swapXY, annotated ? plan_.labelField : -1})) {
        result.features = LoadBatches(*batches, result, done, total);
        return result;
      }
    }
    layer.ResetReading();
    std::int64_t index = 0;         // features added
    std::int64_t read = 0;          // features read
    std::vector<std::uint8_t> wkb;  // the current feature's geometry, when kept as WKB
    for (;; ++read) {
      errors_.Clear();
      OGRFeatureUniquePtr feature(layer.GetNextFeature());
      if (!feature) break;
      const GIntBig fid = feature->GetFID() == OGRNullFID ? read : feature->GetFID();
      if (plan_.cells) plan_.cells->Next(feature->GetFID());
      OGRGeometry* shape = feature->GetGeometryRef();
      Position at = PositionOf(shape);
      if (plan_.swapXY) std::swap(at.x, at.y);
      const GeometryRef geometry = KeepGeometry(shape, plan_.swapXY, wkb);
      // A CSV row whose coordinate cell reads as NaN or an infinity gets no point from GDAL;
      // it is no feature without geometry (an empty cell makes one).
      if (!IsFinite(at, geometry, wkb) ||
          (plan_.cells && geometry.kind == GeometryKind::None && plan_.cells->PointIsNotFinite())) {
        Refuse(fid, 1, annotated);
        continue;
      }
      // The tree refuses an object ID it already holds; only then is a free one looked for.
      // A label's ID is checked first, since the feature's text names it.
      MakeIds(fid, annotated, annotated);
      EscapeValues(*feature);
      if (!AddFeature(result.featureGroup, at, geometry, wkb, annotated)) {
        MakeIds(fid, annotated, true);
        AddFeature(result.featureGroup, at, geometry, wkb, annotated);
      }
      if (annotated) {
        const std::string label = plan_.cells ? std::string(plan_.cells->Cell(plan_.labelField))
                                  : feature->IsFieldSetAndNotNull(plan_.labelField)
                                      ? feature->GetFieldAsString(plan_.labelField)
                                      : "";
        tree_.AddAnnotation(result.labelGroup, label,
                            FeatureData{labelId_, at.x, at.y, at.z, label});
      }
      ++index;
      ++done;
      if (options_.progress && options_.progressInterval > 0 &&
          done % options_.progressInterval == 0) {
        options_.progress(done, total);
      }
    }
    // The driver ends a layer by returning no feature; with an error that is a failed read.
    if (errors_.Failed()) {
      throw DatasetError("Reading layer '" + plan_.name + "' failed after " +
                         std::to_string(index) + " features" + errors_.Detail());
    }
    result.features = index;
    return result;
  }

  // The warning of the load, when features were left out.
  std::optional<std::string> Warning() const {
    if (refused_ == 0) return std::nullopt;
    const std::string head = "layer '" + plan_.name + "': ";
    if (refused_ == 1)
      return head + "1 feature with a coordinate that is not a finite number is left out (" +
             firstRefused_ + ")";
    return head + std::to_string(refused_) +
           " features with a coordinate that is not a finite number are left out (the first: " +
           firstRefused_ + ")";
  }

 private:
  // Adds the features read as `batches`; returns how many. `done` counts features over the
  // whole load.
  std::int64_t LoadBatches(LayerBatches& batches, const ImportedLayer& layer, std::int64_t& done,
                           std::optional<std::int64_t> total) {
    const bool annotated = plan_.labelField >= 0;
    std::int64_t index = 0;
    const std::int64_t interval = options_.progress ? options_.progressInterval : 0;
    // Counts `added` features and reports progress where the feature reads would.
    const auto count = [&](std::size_t added) {
      index += static_cast<std::int64_t>(added);
      done += static_cast<std::int64_t>(added);
      if (interval > 0 && added > 0 && done % interval == 0) options_.progress(done, total);
    };
    std::vector<std::string_view> values;
    const auto take = [&](PreparedBatch& batch) {
      const std::size_t rows = batch.features.Size();
      for (std::size_t r = 0; r < rows;) {
        // Up to the next feature that reports progress.
        const std::size_t until =
            interval > 0 ? std::min<std::size_t>(
                               rows, r + static_cast<std::size_t>(interval - done % interval))
                         : rows;
        if (!annotated) {
          const std::size_t added = tree_.AddFeatures(layer.featureGroup, batch.features, r, until);
          count(added - r);
          r = added;
          if (r == until) continue;
          // Its object ID is taken: it gets the first free suffix.
          LayoutFeature feature = batch.features.Row(r, values);
          MakeIds(batch.fids[r], false, true);
          feature.objectId = featureId_;
          tree_.AddFeature(layer.featureGroup, feature);
        } else {
          LayoutFeature feature = batch.features.Row(r, values);
          const GIntBig fid = batch.fids[r];
          MakeIds(fid, true, true);
          const auto add = [&] {
            feature.objectId = featureId_;
            label_.clear();
            AppendXmlAttributeEscaped(label_, labelId_);
            feature.annotation = label_;
            return tree_.AddFeature(layer.featureGroup, feature);
          };
          if (!add()) {
            MakeIds(fid, true, true);
            add();
          }
          const std::string& label = batch.labels[r];
          const ObjectPosition& at = feature.position;
          tree_.AddAnnotation(layer.labelGroup, label,
                              FeatureData{labelId_, at.x, at.y, at.z, label});
        }
        ++r;
        count(1);
      }
    };
    const auto takeAll = [&](PreparedBatch& batch) {
      if (batch.refused > 0) Refuse(batch.firstRefusedFid, batch.refused, annotated);
      take(batch);
    };
    try {
      if (const std::optional<std::int64_t> first = batches.FirstFid()) {
        MakeIds(*first, annotated, annotated);  // fixes the layer key
        batches.Run(key_, takeAll);
      }
    } catch (const BatchReadError& e) {
      throw DatasetError("Reading layer '" + plan_.name + "' failed after " +
                         std::to_string(index) + " features: " + e.what());
    }
    return index;
  }

  // Counts `count` features left out of the layer since a coordinate of theirs is not finite,
  // the first of them `fid`. The layer's first feature fixes the layer key all the same.
  void Refuse(GIntBig fid, std::int64_t count, bool annotated) {
    if (key_.empty()) MakeIds(fid, annotated, annotated);
    if (refused_ == 0) {
      firstRefused_ = key_;
      firstRefused_ += ':';
      AppendNumber(firstRefused_, fid);
    }
    refused_ += count;
  }

  // Escapes the values of `feature` into escaped_, one view each in values_.
  void EscapeValues(OGRFeature& feature) {
    const auto fields = static_cast<int>(plan_.fields.size());
    escaped_.clear();
    ends_.clear();
    for (int i = 0; i < fields; ++i) {
      if (plan_.cells) {
        AppendXmlEscaped(escaped_, plan_.cells->Cell(i));  // a CSV table's cell as written
      } else if (plan_.stored && StoredReal(feature, i)) {
        // the real as the table holds it
      } else if (plan_.fields[static_cast<std::size_t>(i)].code == kTextCode) {
        value_.clear();
        AppendFieldText(value_, feature, i);
        AppendXmlEscaped(escaped_, value_);
      } else {
        AppendFieldText(escaped_, feature, i);  // a number's text needs no escaping
      }
      ends_.push_back(escaped_.size());
    }
    values_.clear();
    for (std::size_t i = 0, begin = 0; i < ends_.size(); begin = ends_[i++])
      values_.emplace_back(escaped_.data() + begin, ends_[i] - begin);
  }

  // Appends the text the shapefile's table holds for real field `i` of `feature` to escaped_,
  // where that is a plain decimal of the value GDAL read; false (nothing appended) otherwise.
  bool StoredReal(OGRFeature& feature, int i) {
    if (feature.GetFieldDefnRef(i)->GetType() != OFTReal || !feature.IsFieldSetAndNotNull(i))
      return false;
    const std::optional<std::string_view> text = plan_.stored->Text(feature.GetFID(), i);
    if (!text || !ShowsStoredReal(*text, feature.GetFieldAsDouble(i))) return false;
    escaped_ += *text;  // a number's text needs no escaping
    return true;
  }

  // Adds the feature object with the values escaped last; 0 when its object ID is taken.
  ItemId AddFeature(ItemId group, const Position& at, GeometryRef geometry,
                    std::span<const std::uint8_t> wkb, bool annotated) {
    LayoutFeature feature{featureId_, {at.x, at.y, at.z}, layout_, std::nullopt,
                          values_,    geometry,           wkb};
    if (annotated) {
      label_.clear();
      AppendXmlAttributeEscaped(label_, labelId_);
      feature.annotation = label_;
    }
    return tree_.AddFeature(group, feature);
  }

  // Sets featureId_ (and labelId_) for the feature `fid`. The first feature of the layer fixes
  // the layer key, checking the tree; later features check only when `check` is set.
  void MakeIds(GIntBig fid, bool annotated, bool check) {
    const auto taken = [&] {
      return tree_.ItemOfObject(featureId_) != 0 ||
             (annotated && tree_.ItemOfObject(labelId_) != 0);
    };
    const auto compose = [&](std::string_view suffix) {
      featureId_ = key_;
      featureId_ += ':';
      AppendNumber(featureId_, fid);
      featureId_ += suffix;
      if (annotated) {
        labelId_ = featureId_;
        labelId_ += ":label";
      }
    };
    if (key_.empty()) {
      // The dataset may have been loaded before: then the whole layer takes another key.
      key_ = baseKey_;
      compose({});
      for (int n = 2; taken(); ++n) {
        key_ = baseKey_;
        key_.append(1, '#').append(std::to_string(n));
        compose({});
      }
      return;
    }
    compose({});
    if (!check) return;
    for (int n = 2; taken(); ++n)
      compose(std::string(1, '~').append(std::to_string(n)));
  }

  ObjectTree& tree_;               // where the objects go
  LayerPlan& plan_;                // the layer being loaded
  const ImportOptions& options_;   // progress settings
  ErrorCapture& errors_;           // GDAL failures during the read
  std::uint32_t layout_;           // the tree's layout of the layer's attribute texts
  std::string baseKey_;            // the layer name made fit for object IDs
  std::string key_;                // the layer key in use (baseKey_ or with "#n"); set on first ID
  std::string featureId_;          // object ID of the current feature
  std::string labelId_;            // object ID of the current feature's label
  std::string value_;              // text of the current field value
  std::string escaped_;            // the current feature's values, escaped, side by side
  std::vector<std::size_t> ends_;  // where each value ends in escaped_
  std::vector<std::string_view> values_;  // the values in escaped_
  std::string label_;                     // the label's object ID, escaped
  std::int64_t refused_ = 0;              // features left out: a coordinate of theirs is not finite
  std::string firstRefused_;              // the object ID the first of them would have had
};

}  // namespace

DatasetError::DatasetError(const std::string& message)
    : std::runtime_error(MaskPasswords(message)) {}

std::vector<DatasetLayer> ListDatasetLayers(const std::string& path, const std::string& password) {
  RegisterDrivers();
  ErrorCapture errors;
  std::vector<std::string> notices;
  GDALDatasetUniquePtr dataset = OpenAsOneSet(path, password, errors, notices);
  // A database counts a table's rows by reading them all: its layers' counts are left unknown.
  const bool database = IsDatabaseSource(path);
  std::vector<DatasetLayer> layers;
  for (OGRLayer* layer : dataset->GetLayers()) {
    DatasetLayer info{layer->GetName(), {}, std::nullopt};
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
      info.fields.emplace_back(defn->GetFieldDefn(i)->GetNameRef());
    if (!database) {
      const GIntBig count = layer->GetFeatureCount(FALSE);
      if (count >= 0) info.features = count;
    }
    layers.push_back(std::move(info));
  }
  return layers;
}

ImportResult ImportDataset(ObjectTree& tree, const std::string& path,
                           const ImportOptions& options) {
  RegisterDrivers();
  ErrorCapture errors;
  DeclaredTypes declared;
  std::vector<std::string> notices;
  StoredTables stored;
  GDALDatasetUniquePtr dataset =
      OpenAsOneSet(path, options.password, errors, notices, &declared, &stored);

  std::vector<OGRLayer*> layers;
  if (!options.layerName.empty()) {
    OGRLayer* layer = dataset->GetLayerByName(options.layerName.c_str());
    if (!layer) {
      throw DatasetError(
          "No layer '" + options.layerName + "' in '" + MaskPasswords(path) + "' (layers: " +
          JoinNames(dataset->GetLayers(), [](OGRLayer* l) { return std::string(l->GetName()); }) +
          ")");
    }
    layers.push_back(layer);
  } else {
    for (OGRLayer* layer : dataset->GetLayers())
      layers.push_back(layer);
  }

  // Check every layer before touching the tree.
  const GDALDriver* driver = dataset->GetDriver();
  const bool csv = driver && std::string_view(driver->GetDescription()) == "CSV";
  std::vector<LayerPlan> plans;
  plans.reserve(layers.size());
  std::vector<std::string> orderWarnings;
  for (OGRLayer* layer : layers) {
    const auto table = stored.find(layer->GetName());
    plans.push_back(PlanLayer(layer, options, path, csv, declared,
                              table != stored.end() ? std::move(table->second) : nullptr));
    KeyOrderedRows ordered = ReadInKeyOrder(*dataset, *layer);
    if (ordered.rows) {
      plans.back().ordered = std::move(ordered.rows);
      plans.back().rows = plans.back().ordered.get();
    }
    if (!ordered.warning.empty()) orderWarnings.push_back(std::move(ordered.warning));
  }
  std::optional<std::int64_t> total = 0;
  for (const LayerPlan& plan : plans) {
    if (!plan.count) total.reset();
    if (total) *total += *plan.count;
  }
  if (total) {
    const bool annotated = options.annotateField.has_value();
    const auto objects = static_cast<std::size_t>(*total) * (annotated ? 2 : 1);
    tree.Reserve(objects + plans.size() * 3, objects);
  }

  ImportResult result;
  result.warnings = std::move(notices);
  for (std::string& warning : MissingDbfWarnings(*dataset, layers))
    result.warnings.push_back(std::move(warning));
  for (std::string& warning : orderWarnings)
    result.warnings.push_back(std::move(warning));
  try {
    for (LayerPlan& plan : plans) {
      const ItemId group = tree.AddGroup(0, plan.name);
      result.layers.push_back({plan.name, group, group, 0, 0});
      LayerLoader loader(tree, plan, options, errors);
      result.layers.back() = loader.Load(group, result.features, total);
      if (std::optional<std::string> warning = loader.Warning())
        result.warnings.push_back(std::move(*warning));
    }
  } catch (...) {
    for (const ImportedLayer& layer : result.layers)
      tree.Remove(layer.group);
    throw;
  }
  if (options.progress) options.progress(result.features, total);
  return result;
}

}  // namespace vx::viewer
