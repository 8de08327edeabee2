// A column of cells as number slots bind them (CompiledQuery::BindNumberCell), kept small. The
// rows are held in chunks of a fixed number of rows. A chunk keeps a cell written as a plain
// decimal ("-12", "0.25", "121.492367": no sign but a leading minus, no leading zero, no
// trailing zero after a point, at most ten digits) as a 32-bit integer scaled by a power of ten
// the chunk shares, from which its value, kind, sign and size follow exactly as the binding
// gives them; an empty cell as a mark; any other cell whole, beside. A chunk where the cells
// kept whole are many, or whose scaled integers would not fit, keeps every row whole: its value
// and a byte of kind, sign and size.
//
// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "query/compiled_query.h"

namespace vx {

class NumberColumn {
 public:
  using BoundCell = CompiledQuery::BoundCell;
  // The largest size a cell reports; a cell of that size may be longer (read it to know).
  static constexpr std::uint32_t kSizeCap = 31;

  // Room for `rows` rows in chunks of 2^chunkShift rows each, none written yet.
  NumberColumn(std::size_t rows, unsigned chunkShift);

  std::size_t Rows() const { return rows_; }
  // The rows of a chunk.
  std::size_t ChunkRows() const { return std::size_t{1} << shift_; }
  // Writes row `row` as `cell` binds, and returns that binding (its size capped at kSizeCap).
  // The rows of one chunk are written in ascending order on one thread at a time; different
  // chunks on any threads.
  BoundCell Put(std::size_t row, std::string_view cell);
  // What row `row` binds, its size capped at kSizeCap.
  BoundCell Cell(std::size_t row) const;
  // The value of row `row`; false when it binds to no number.
  bool Number(std::size_t row, double& value) const {
    const Chunk& c = chunks_[row >> shift_];
    const std::size_t i = row & mask_;
    if (c.scale >= 0) {
      const std::int32_t v = c.scaled[i];
      if (v > kWholeMark) {
        value = static_cast<double>(v) / kPowers[c.scale];
        return true;
      }
      if (v == kEmptyMark) return false;
      return WholeNumber(c, i, value);
    }
    if ((c.info[i] & 3) == 0) return false;
    value = c.values[i];
    return true;
  }
  // Bytes held.
  std::size_t MemoryBytes() const;

 private:
  // A row's kind, sign and size in one byte, for the rows kept whole: kind None, Integer, Long
  // or Double (2 bits), written with a minus sign (1 bit), size (5 bits, capped).
  static std::uint8_t Pack(const BoundCell& cell);
  static BoundCell Unpack(std::uint8_t info, double number);
  // What the scaled integer `v` of a chunk of scale `scale` binds.
  static BoundCell Decode(std::int32_t v, int scale);

  // Marks among a chunk's scaled integers: an empty cell, and a row kept whole beside.
  static constexpr std::int32_t kEmptyMark = INT32_MIN;
  static constexpr std::int32_t kWholeMark = INT32_MIN + 1;
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

  // A row of a chunk of scaled integers kept whole.
  struct Whole {
    std::uint32_t row;  // in the chunk
    std::uint8_t info;
    double number;
  };
  struct Chunk {
    int scale = 0;  // the power of ten the integers are scaled by; -1: every row kept whole
    std::unique_ptr<std::int32_t[]> scaled;
    std::vector<Whole> whole;  // ascending by row
    std::unique_ptr<double[]> values;
    std::unique_ptr<std::uint8_t[]> info;
  };
  // The row `i` of chunk `c` kept whole (one marked so).
  static const Whole& WholeRow(const Chunk& c, std::size_t i);
  static bool WholeNumber(const Chunk& c, std::size_t i, double& value);
  // Rows in chunk `c`.
  std::size_t RowsOf(std::size_t c) const;
  // Scales the first `written` integers of `chunk` to `scale`; false when one would not fit.
  static bool Rescale(Chunk& chunk, std::size_t written, int scale);
  // Turns `chunk` (of `rows` rows, the first `written` written) into one of whole rows.
  static void MakeWhole(Chunk& chunk, std::size_t rows, std::size_t written);

  std::size_t rows_ = 0;
  unsigned shift_ = 0;
  std::size_t mask_ = 0;
  std::vector<Chunk> chunks_;
};

}  // namespace vx
