#include "viewer/export/shape_export_records.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/parallel_runs.h"
#include "platform/text.h"
#include "viewer/tree/dbf_layout.h"

namespace vx::viewer {

namespace {

// What a NULL value fills its field with, by the field's dBASE type.
char NullCharacter(char type) {
  switch (type) {
    case 'N':
    case 'F':
      return '*';
    case 'D':
      return '0';
    case 'L':
      return '?';
    default:
      return ' ';
  }
}

// Writes `text` right-aligned in `width` characters at `out` (the text as it is when longer).
// Returns the characters written.
std::size_t RightAligned(char* out, int width, std::string_view text) {
  const std::size_t pad = text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text.data(), text.size());
  return pad + text.size();
}

// Formats one value into its field of the record at `record` (filled with blanks beforehand);
// false when GDAL would widen the field for it.
bool FormatField(const DbfField& f, OGRFieldType type, std::string_view value, char* record) {
  char* out = record + f.offset;
  const auto width = static_cast<std::size_t>(f.width);
  const auto null = [&] {
    std::memset(out, NullCharacter(f.type), width);
    return true;
  };
  if (value.empty()) return null();
  char buffer[512];
  switch (type) {
    case OFTInteger:
    case OFTInteger64: {
      // "%*lld" with the field's width (31 at most), then copied into the field.
      const auto n = ParseInteger(value);
      if (!n) return null();
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *n);
      const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
      if (digits.size() > width) return false;
      char padded[64];
      const std::size_t length = RightAligned(padded, std::min(f.width, 31), digits);
      std::memcpy(out, padded, length);
      return true;
    }
    case OFTReal: {
      // The shortest digits that read back as the same double, right-aligned; the field is
      // wide enough for each value so written.
      const auto d = ParseReal(value);
      if (!d) return null();
      const auto [end, ec] =
          std::to_chars(buffer, buffer + sizeof buffer, *d, std::chars_format::fixed);
      const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
      if (ec != std::errc() || digits.size() > width) return false;
      RightAligned(out, f.width, digits);
      return true;
    }
    case OFTDate: {
      // The date as the whole number YYYYMMDD, right-aligned in the field.
      const auto date = ParseDate(value);
      if (!date) return null();
      const int number = date->year * 10000 + date->month * 100 + date->day;
      const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
      char padded[64];
      const std::size_t length = RightAligned(
          padded, f.width, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
      std::memcpy(out, padded, std::min(length, width));
      return true;
    }
    default: {
      // The text cut to the field at a character boundary, up to a NUL it may hold, from the
      // field's start.
      std::string_view text = Utf8Prefix(value, width);
      text = text.substr(0, std::min(text.size(), text.find('\0')));
      std::memcpy(out, text.data(), text.size());
      return true;
    }
  }
}

void PutBig32(char* out, std::uint32_t v) {
  out[0] = static_cast<char>(v >> 24);
  out[1] = static_cast<char>(v >> 16);
  out[2] = static_cast<char>(v >> 8);
  out[3] = static_cast<char>(v);
}
void PutLittle32(char* out, std::uint32_t v) {
  out[0] = static_cast<char>(v);
  out[1] = static_cast<char>(v >> 8);
  out[2] = static_cast<char>(v >> 16);
  out[3] = static_cast<char>(v >> 24);
}
void PutLittleDouble(char* out, double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  PutLittle32(out, static_cast<std::uint32_t>(bits));
  PutLittle32(out + 4, static_cast<std::uint32_t>(bits >> 32));
}

// Whether GDAL writes the point of `d` as a null shape: it has no geometry, or a coordinate is
// NaN (an empty point).
bool NullShape(const FeatureData& d) {
  return d.geometry.kind == GeometryKind::None || std::isnan(d.x) || std::isnan(d.y);
}

// The most threads the records are formatted on.
constexpr unsigned kRecordThreads = 4;

// Bytes of a .shp/.shx header.
constexpr std::size_t kShapeHeader = 100;

}  // namespace

bool OwnPointRecords(std::span<const ExportFeature> features) {
  for (const ExportFeature& f : features) {
    const GeometryRef& g = f.data->geometry;
    if (g.kind == GeometryKind::Wkb) return false;
    // GDAL refuses an infinite coordinate; its error is left to it.
    if (g.kind == GeometryKind::Position &&
        (g.hasZ || std::isinf(f.data->x) || std::isinf(f.data->y)))
      return false;
  }
  return true;
}

std::optional<std::string> CompleteDbf(std::string_view dbf, const ExportValues& values,
                                       std::span<const OGRFieldType> types, DbfFields which) {
  const std::optional<DbfLayout> layout = ReadDbfLayout(dbf);
  if (!layout || layout->fields.size() != types.size() ||
      layout->RecordAt(layout->records) > dbf.size())
    return std::nullopt;
  std::vector<std::size_t> firstRecord(values.runs.size() + 1, 0);
  for (std::size_t r = 0; r < values.runs.size(); ++r)
    firstRecord[r + 1] = firstRecord[r] + values.runs[r].features;
  const std::size_t records = firstRecord.back();
  std::string file;
  if (which == DbfFields::Reals) {
    // The records as they are, but for the reals.
    if (records != layout->records) return std::nullopt;
    file.assign(dbf);
  } else {
    // The header, the records side by side, then what followed the records it had.
    const std::string_view tail = dbf.substr(layout->RecordAt(layout->records));
    file.assign(layout->headerLength, '\0');
    file.resize(layout->RecordAt(records) + tail.size(), ' ');
    std::memcpy(file.data(), dbf.data(), layout->headerLength);
    PutLittle32(file.data() + 4, static_cast<std::uint32_t>(records));
    std::memcpy(file.data() + layout->RecordAt(records), tail.data(), tail.size());
  }
  // Each run of the values formats its records in their place.
  std::atomic<bool> widened{false};
  RunInParallel(
      values.runs.size(),
      [&](std::size_t r) {
        const ExportValues::Run& run = values.runs[r];
        char* record = file.data() + layout->RecordAt(firstRecord[r]);
        ValueTable::Cursor cells(run.cells);
        for (std::size_t k = 0; k < run.features && !widened; ++k, record += layout->recordLength)
          for (std::size_t c = 0; c < types.size(); ++c) {
            const std::string_view value = cells.Next();
            if (which == DbfFields::Reals) {
              if (types[c] != OFTReal) continue;
              const DbfField& f = layout->fields[c];
              std::memset(record + f.offset, ' ', static_cast<std::size_t>(f.width));
            }
            if (!FormatField(layout->fields[c], types[c], value, record)) widened = true;
          }
      },
      kRecordThreads);
  if (widened) return std::nullopt;
  return file;
}

PointFiles CompletePointFiles(std::string_view shp, std::string_view shx,
                              std::span<const ExportFeature> features) {
  PointFiles files;
  // Point records: number and content length (16-bit words) big-endian, then the shape type
  // and the coordinates little-endian; a feature without geometry is a null shape.
  std::size_t shpBytes = kShapeHeader;
  for (const ExportFeature& f : features)
    shpBytes += NullShape(*f.data) ? 12 : 28;
  files.shp.assign(shp.substr(0, kShapeHeader));
  files.shp.resize(shpBytes);
  files.shx.assign(shx.substr(0, kShapeHeader));
  files.shx.resize(kShapeHeader + 8 * features.size());
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  std::size_t at = kShapeHeader;
  for (std::size_t i = 0; i < features.size(); ++i) {
    const FeatureData& d = *features[i].data;
    const bool none = NullShape(d);
    const std::uint32_t words = none ? 2 : 10;
    char* rec = files.shp.data() + at;
    PutBig32(rec, static_cast<std::uint32_t>(i + 1));
    PutBig32(rec + 4, words);
    PutLittle32(rec + 8, none ? 0 : 1);
    if (!none) {
      PutLittleDouble(rec + 12, d.x);
      PutLittleDouble(rec + 20, d.y);
    }
    char* index = files.shx.data() + kShapeHeader + 8 * i;
    PutBig32(index, static_cast<std::uint32_t>(at / 2));
    PutBig32(index + 4, words);
    at += 8 + 2 * words;
    // The extent starts from the first record (a null shape gives 0) and takes in each point.
    if (i == 0) {
      minX = maxX = none ? 0 : d.x;
      minY = maxY = none ? 0 : d.y;
    }
    if (!none) {
      minX = std::min(minX, d.x);
      minY = std::min(minY, d.y);
      maxX = std::max(maxX, d.x);
      maxY = std::max(maxY, d.y);
    }
  }
  for (std::string* file : {&files.shp, &files.shx}) {
    PutBig32(file->data() + 24, static_cast<std::uint32_t>(file->size() / 2));
    PutLittleDouble(file->data() + 36, minX);
    PutLittleDouble(file->data() + 44, minY);
    PutLittleDouble(file->data() + 52, maxX);
    PutLittleDouble(file->data() + 60, maxY);
  }

  return files;
}

}  // namespace vx::viewer
