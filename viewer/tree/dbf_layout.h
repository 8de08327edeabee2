// The layout of a dBASE table, the attribute table of a shapefile (.dbf): the header's counts
// and each field's type, width, decimals and place in a record. Records follow the header one
// after another, each a deletion flag and then its fields side by side, their values as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx::viewer {

// One field of a record.
struct DbfField {
  char type = 'C';         // dBASE type: C, N, F, D or L
  int width = 0;           // bytes
  int decimals = 0;        // digits after the point of a number
  std::size_t offset = 0;  // in the record, after the deletion flag
};

struct DbfLayout {
  std::vector<DbfField> fields;  // in the table's order
  std::uint32_t records = 0;     // records the header counts
  std::size_t headerLength = 0;  // bytes before the first record
  std::size_t recordLength = 0;  // bytes of a record, its deletion flag included

  // Where record `record` (from 0) starts.
  std::size_t RecordAt(std::size_t record) const { return headerLength + record * recordLength; }
};

// The layout the header at the start of `bytes` describes (32 bytes, then 32 per field up to
// the terminator 0x0D); nullopt when `bytes` holds no such header or its fields do not add up
// to its record length.
std::optional<DbfLayout> ReadDbfLayout(std::string_view bytes);

}  // namespace vx::viewer
