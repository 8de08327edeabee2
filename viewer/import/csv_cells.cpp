/*
 * Reads a CSV file a second time with all columns as text, so that the typed import can be checked
 * against the cells as written. SettleCodes turns numeric columns back to text where a number
 * would not reproduce its cell. Next then steps through the rows alongside the typed read, and
 * Cell and PointIsNotFinite look at the current row. FindPointFields must run before
 * PointIsNotFinite, which otherwise has no columns to test.
 */
#include "viewer/import/csv_cells.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <cpl_conv.h>
#include <cpl_vsi.h>

#include "viewer/import/gdal_import.h"

namespace vx::viewer {

// True when parsing the text and writing the number again gives the same characters. As an
// integer, "42" passes while "007" comes back as "7" and fails; a value beyond 64 bits fails in
// parsing.
bool ReadsBackAsNumber(std::string_view text, int code) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  char buffer[64];
  std::to_chars_result written{};
  if (code == kIntegerCode) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || text.empty()) return false;
    written = std::to_chars(buffer, buffer + sizeof buffer, value);
  } else if (code == kRealCode) {
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || text.empty() || !std::isfinite(value)) return false;
    // With 15 significant digits "0.1" returns unchanged, but "1.50" becomes "1.5" and so counts
    // as text.
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  } else {
    return false;
  }
  return written.ec == std::errc() && std::string_view(buffer, written.ptr - buffer) == text;
}

CsvCells::CsvCells(const std::string& path, const OGRFeatureDefn& typed) : path_(path) {
  constexpr const char* kCsvOnly[] = {"CSV", nullptr};
  constexpr const char* kAsText[] = {"AUTODETECT_TYPE=NO", nullptr};
  dataset_.reset(
      GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kCsvOnly, kAsText));
  if (!dataset_ || dataset_->GetLayerCount() != 1)
    throw DatasetError("Cannot read the cells of '" + path + "' as text");
  layer_ = dataset_->GetLayer(0);
  const OGRFeatureDefn* plain = layer_->GetLayerDefn();
  // Cells are later fetched by the typed layer's column index, so both reads must agree on the
  // number, names and order of columns.
  bool same = plain->GetFieldCount() == typed.GetFieldCount();
  for (int i = 0; same && i < plain->GetFieldCount(); ++i)
    same = std::string_view(plain->GetFieldDefn(i)->GetNameRef()) ==
           typed.GetFieldDefn(i)->GetNameRef();
  if (!same) throw DatasetError("The columns of '" + path + "' differ between two reads");
}

void CsvCells::SettleCodes(std::vector<AttributeField>& fields,
                           std::vector<LayerFieldInfo>& infos) {
  // Columns still believed numeric. One failing cell removes a column for good, and the scan ends
  // early once none are left.
  std::vector<int> numeric;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i)
    if (fields[i].code == kIntegerCode || fields[i].code == kRealCode) numeric.push_back(i);
  Rewind();
  while (!numeric.empty()) {
    row_.reset(layer_->GetNextFeature());
    if (!row_) break;
    std::erase_if(numeric, [&](int i) {
      const std::string_view text = Cell(i);
      // An empty cell says nothing about the type, so a wholly empty column keeps its numeric
      // code.
      if (text.empty() || ReadsBackAsNumber(text, fields[i].code)) return false;
      fields[i].code = kTextCode;
      infos[i].code = kTextCode;
      infos[i].type = OGRFieldDefn::GetFieldTypeName(OFTString);
      return true;
    });
  }
  // Leaves the reader before the first row, where the first call of Next has to start.
  Rewind();
}

void CsvCells::Rewind() {
  row_.reset();
  layer_->ResetReading();
}

// Call once per typed feature, in the same order; the row ID shows whether the two reads have
// drifted apart.
void CsvCells::Next(GIntBig fid) {
  row_.reset(layer_->GetNextFeature());
  if (!row_ || row_->GetFID() != fid)
    throw DatasetError("The rows of '" + path_ + "' differ between two reads");
}

// The view points into the current row, so it must not be kept past Next or Rewind. Unset and null
// cells give an empty view.
std::string_view CsvCells::Cell(int index) const {
  if (!row_ || !row_->IsFieldSetAndNotNull(index)) return {};
  return row_->GetFieldAsString(index);
}

// Finds the columns a point is built from by letting the driver open a tiny table with the same
// header and open options. For columns id, lon, lat the row is 1,2,3; a point at (2, 3) then
// yields indexes 1 and 2.
void CsvCells::FindPointFields(const OGRFeatureDefn& typed, const char* const* openOptions) {
  pointFields_.clear();
  const int fields = typed.GetFieldCount();
  if (typed.GetGeomFieldCount() == 0 || fields == 0) return;
  // A table with the same field names whose one row numbers the columns: its point names the
  // fields it was read from.
  std::string table, row;
  for (int i = 0; i < fields; ++i) {
    if (i > 0) {
      table += ',';
      row += ',';
    }
    table += '"';
    for (const char c : std::string_view(typed.GetFieldDefn(i)->GetNameRef())) {
      // A quote inside a quoted CSV name is written twice.
      if (c == '"') table += '"';
      table += c;
    }
    table += '"';
    row += std::to_string(i + 1);
  }
  table += '\n' + row + '\n';
  // The counter gives each probe its own in-memory path, so concurrent calls do not overwrite each
  // other.
  static std::atomic<unsigned> serial{0};
  const std::string path = "/vsimem/vx_point_fields_" + std::to_string(serial++) + ".csv";
  // FALSE leaves the buffer owned by the string, which must stay alive and unchanged until the
  // unlink below.
  VSILFILE* file = VSIFileFromMemBuffer(path.c_str(), reinterpret_cast<GByte*>(table.data()),
                                        static_cast<vsi_l_offset>(table.size()), FALSE);
  if (!file) return;
  VSIFCloseL(file);
  {
    constexpr const char* kCsvOnly[] = {"CSV", nullptr};
    // The inner block closes the dataset before its file is unlinked.
    const GDALDatasetUniquePtr probe(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kCsvOnly, openOptions));
    OGRLayer* layer = probe && probe->GetLayerCount() == 1 ? probe->GetLayer(0) : nullptr;
    const OGRFeatureUniquePtr first(layer ? layer->GetNextFeature() : nullptr);
    const OGRGeometry* point = first ? first->GetGeometryRef() : nullptr;
    if (point && wkbFlatten(point->getGeometryType()) == wkbPoint && !point->IsEmpty()) {
      for (const double column : {point->toPoint()->getX(), point->toPoint()->getY()})
        if (column >= 1 && column <= fields && column == std::floor(column))
          pointFields_.push_back(static_cast<int>(column) - 1);
    }
  }
  VSIUnlink(path.c_str());
}

bool CsvCells::PointIsNotFinite() const {
  for (const int field : pointFields_) {
    const std::string text(Cell(field));
    if (text.empty()) continue;
    char* end = nullptr;
    const double value = CPLStrtod(text.c_str(), &end);
    // The whole cell must parse, so "nan" counts but "nancy" does not.
    if (end == text.c_str() + text.size() && !std::isfinite(value)) return true;
  }
  return false;
}

}  // namespace vx::viewer
