// The records of a point shapefile written by the export itself against the same export with
// GDAL's driver writing them: every file byte for byte, for values of every field type (NULLs,
// widths that cut, non-ASCII and broken UTF-8, numbers that turn columns into text, dates
// before the year 1000), points first at the origin or after a feature without geometry, NaN
// and huge coordinates, and exports large enough to be formatted in several runs; and every
// real read back, its text and its value.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/shape_export.h"
#include "viewer/import/dbf_texts.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;

const std::vector<ShapeColumn> kColumns = {
    {"name", "name", ColumnKind::Text, 12, 0, true},
    {"label", "label", ColumnKind::Text, 0, 0, false},
    {"pop", "pop", ColumnKind::Integer, 9, 0, true},
    {"big", "big", ColumnKind::Integer, 0, 0, false},
    {"area", "area", ColumnKind::Real, 16, 3, true},
    {"ratio", "ratio", ColumnKind::Real, 0, 0, false},
    {"when", "when", ColumnKind::Date, 0, 0, true},
    {"code", "code", ColumnKind::Integer, 0, 0, false},
    {"long_field_name_one", "long_field_name_one", ColumnKind::Real, 0, 0, true},
};

// Candidate values per column; "" is NULL.
const std::vector<std::vector<std::string>> kValues = {
    {"", "Paris", "Zürich", "a much longer name than twelve", "ÄÖÜäöüßéèê", "x\xFFy", "Lagos & Co",
     "<b>", " padded "},
    {"", "plain", std::string(300, 'w'), "ünïcödé", "tab\there"},
    {"", "0", "-5", "+3", "007", "2147483647", "-2147483648", " 12 ", "99999999"},
    {"", "1", "-9223372036854775808", "9223372036854775807", "123456789012"},
    {"", "2.5", "-0", "0.1", "1e-7", "12345.678", "-99999999.999", "3"},
    {"", "0.30000000000000004", "1e15", "-2.5e-5", "7", "123.456"},
    {"", "2024/01/15", "2024-02-29", "0999/01/02", "0000-01-01", "9999/12/31"},
    {"", "1", "2", "x12", "3"},
    {"", "1e20", "-1e-20", "5"},
};

std::string Escaped(const std::string& value) {
  std::string out;
  for (const char c : value) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

struct Features {
  std::vector<FeatureData> data;
  std::vector<ExportFeature> features;
  std::vector<std::vector<std::string>> values;  // per feature, per column ("" when left out)

  void Add(std::mt19937& rng, GeometryKind kind, double x, double y, std::size_t drop) {
    FeatureData d;
    d.objectId = "f" + std::to_string(data.size());
    d.x = x;
    d.y = y;
    d.geometry.kind = kind;
    d.attributeText = "<FieldsData>";
    std::vector<std::string>& row = values.emplace_back(kColumns.size());
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      if (c == drop) continue;  // the column a set leaves out, so that its cut is not one value
      const auto& pick = kValues[c];
      const std::string& v = pick[rng() % pick.size()];
      row[c] = v;
      d.attributeText += "<" + kColumns[c].key + ">" + Escaped(v) + "</" + kColumns[c].key + ">";
    }
    d.attributeText += "</FieldsData>";
    data.push_back(std::move(d));
  }
  void Seal() {
    for (const FeatureData& d : data)
      features.push_back({&d, {}});
  }
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every real of the shapefile at `stem` (.shp, .dbf) reads back as the number `f` holds, and the
// table holds it in the shortest digits that do, not in all the field's decimals.
void ExpectRealsAsTyped(const fs::path& stem, const Features& f) {
  const vx::testing::ShapefileContents shp = vx::testing::ReadShapefile(stem.string() + ".shp");
  ASSERT_EQ(shp.rows.size(), f.values.size());
  const std::unique_ptr<DbfTexts> table = DbfTexts::Open(stem.string() + ".dbf");
  ASSERT_NE(table, nullptr);
  std::size_t reals = 0;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    // A field of whole numbers too wide for 64 bits reads as reals too; it has no decimals.
    if (shp.fieldTypes[c] != OFTReal || shp.fieldPrecisions[c] == 0) continue;
    ++reals;
    for (std::size_t k = 0; k < f.values.size(); ++k) {
      SCOPED_TRACE(kColumns[c].name + " of feature " + std::to_string(k));
      const std::optional<double> value = ParseReal(f.values[k][c]);
      EXPECT_EQ(shp.rows[k].numbers[c], value);
      const std::optional<std::string_view> text =
          table->Text(static_cast<std::int64_t>(k), static_cast<int>(c));
      ASSERT_TRUE(text);
      if (!value) continue;
      char shortest[400];
      const auto written =
          std::to_chars(shortest, shortest + sizeof shortest, *value, std::chars_format::fixed);
      EXPECT_EQ(*text, std::string_view(shortest, written.ptr));
    }
  }
  EXPECT_EQ(reals, 3u);
}

TEST(ShapeRecords, TheExportsOwnRecordsAreWhatGdalWrites) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Set {
    const char* name;
    int count;
    double firstX, firstY;
    GeometryKind firstKind;
    std::size_t drop;  // a column none of the features has
  } sets[] = {
      {"mixed", 3000, 12.5, -3.25, GeometryKind::Position, 99},
      {"origin first", 50, 0, 0, GeometryKind::Position, 99},
      {"no geometry first", 50, 0, 0, GeometryKind::None, 99},
      {"NaN first", 20, kNaN, 1, GeometryKind::Position, 99},
      {"one", 1, -180, 90, GeometryKind::Position, 99},
      {"none at all", 1, 0, 0, GeometryKind::None, 99},
      {"date column missing", 40, 1, 2, GeometryKind::Position, 6},
      {"several runs", 140000, 1e300, -1e300, GeometryKind::Position, 99},
      {"infinite", 10, std::numeric_limits<double>::infinity(), 0, GeometryKind::Position, 99},
  };
  std::mt19937 rng(1717);
  std::uniform_real_distribution<double> coordinate(-200, 200);
  vx::testing::TempFolder folder{"vx_shape_records"};
  LayerBaseInfo info;
  info.srsAuthority = "EPSG:4326";
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    Features f;
    f.Add(rng, set.firstKind, set.firstX, set.firstY, set.drop);
    for (int i = 1; i < set.count; ++i) {
      const bool none = rng() % 13 == 0;
      double x = coordinate(rng), y = coordinate(rng);
      if (rng() % 97 == 0) x = rng() % 2 ? kNaN : -0.0;
      if (rng() % 101 == 0) y = rng() % 2 ? 1.7976931348623157e308 : -4.9e-324;
      f.Add(rng, none ? GeometryKind::None : GeometryKind::Position, x, y, set.drop);
    }
    f.Seal();
    const fs::path own = folder / (std::string("own_") + std::to_string(&set - sets)),
                   gdal = folder / (std::string("gdal_") + std::to_string(&set - sets));
    fs::create_directory(own);
    fs::create_directory(gdal);
    const LayerBaseInfo* withSrs = &set == &sets[0] ? &info : nullptr;
    // Both write the same files, or refuse with the same error.
    const auto write = [&](const fs::path& path, RecordWriter writer) -> std::string {
      try {
        WriteShapefile(path, kColumns, withSrs, f.features, writer);
        return "";
      } catch (const ShapefileError& e) {
        std::string message = e.what();
        const std::size_t at = message.find(path.string());
        if (at != std::string::npos) message.replace(at, path.string().size(), "PATH");
        return message;
      }
    };
    const std::string failed = write(own / "out.shp", RecordWriter::Fastest);
    ASSERT_EQ(failed, write(gdal / "out.shp", RecordWriter::Gdal));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(gdal))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> ownNames;
    for (const auto& e : fs::directory_iterator(own))
      ownNames.push_back(e.path().filename().string());
    std::sort(ownNames.begin(), ownNames.end());
    ASSERT_EQ(ownNames, names);
    // A refusal leaves nothing behind; otherwise the shapefile is there.
    EXPECT_EQ(std::find(names.begin(), names.end(), "out.dbf") != names.end(), failed.empty())
        << failed;
    for (const std::string& name : names) {
      std::string a = Bytes(own / name), b = Bytes(gdal / name);
      // The .dbf header holds the day it was written: the two may fall either side of midnight.
      if (name == "out.dbf" && a.size() > 4 && b.size() > 4) a.replace(1, 3, b.substr(1, 3));
      ASSERT_EQ(a.size(), b.size()) << name;
      for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << name << " differs at byte " << i;
    }
    if (failed.empty()) ExpectRealsAsTyped(own / "out", f);
  }
}

}  // namespace
}  // namespace vx::viewer
