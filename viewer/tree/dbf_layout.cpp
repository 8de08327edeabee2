/*
 * Decodes a dBASE header held in memory into field offsets and record sizes, giving nothing when
 * its lengths disagree.
 */
#include "viewer/tree/dbf_layout.h"

namespace vx::viewer {

namespace {

// The casts keep bytes from 0x80 up from sign-extending into the higher bits.
std::uint32_t Little16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t Little32(std::string_view b, std::size_t at) {
  return Little16(b, at) | (Little16(b, at + 2) << 16);
}

}  // namespace

std::optional<DbfLayout> ReadDbfLayout(std::string_view bytes) {
  if (bytes.size() < 32) return std::nullopt;
  DbfLayout layout;
  layout.records = Little32(bytes, 4);
  layout.headerLength = Little16(bytes, 8);
  layout.recordLength = Little16(bytes, 10);
  if (layout.headerLength > bytes.size()) return std::nullopt;
  // Offset 0 is the deletion flag: widths 10 and 5 give offsets 1 and 11 and need a recordLength
  // of 16.
  std::size_t offset = 1;
  // The bound is tested first, so bytes[at] stays inside the header.
  for (std::size_t at = 32; at + 32 <= layout.headerLength && bytes[at] != '\x0D'; at += 32) {
    DbfField f;
    f.type = bytes[at + 11];
    f.width = static_cast<unsigned char>(bytes[at + 16]);
    f.decimals = static_cast<unsigned char>(bytes[at + 17]);
    f.offset = offset;
    offset += static_cast<std::size_t>(f.width);
    layout.fields.push_back(f);
  }
  if (offset != layout.recordLength) return std::nullopt;
  return layout;
}

}  // namespace vx::viewer
