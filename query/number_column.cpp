// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "query/number_column.h"

#include <algorithm>
#include <limits>

namespace vx {

namespace {

using BoundCell = CompiledQuery::BoundCell;

// Indexed by exponent, in step with kPowers in the header, so that scaling and splitting are done
// in exact integers.
constexpr std::uint64_t kIntPowers[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
// The zero before a point counts too, so "0.123456789" has the longest fraction, nine digits. A
// chunk's scale therefore stays at 9 or below.
constexpr int kMostDigits = 10;
// The largest magnitude kept scaled: its negative stays clear of the marks.
constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max() - 1;

// A plain decimal: its digits as an integer, how many follow the point, and its minus sign.
struct Plain {
  std::uint64_t digits = 0;
  int fraction = 0;
  bool negative = false;
};

// Reads `cell` as a plain decimal (see number_column.h); false when it is not one.
bool ReadPlain(std::string_view cell, Plain& out) {
  std::size_t i = 0;
  const std::size_t n = cell.size();
  out.negative = n > 0 && cell[0] == '-';
  if (out.negative) ++i;
  const auto digit = [&](std::size_t at) { return at < n && cell[at] >= '0' && cell[at] <= '9'; };
  if (!digit(i)) return false;
  int count = 0;
  out.digits = 0;
  const auto take = [&] {
    out.digits = out.digits * 10 + static_cast<unsigned>(cell[i++] - '0');
    // The digit is added before the count is tested: an eleventh digit still fits the 64-bit
    // integer, and the false return then drops the cell.
    return ++count <= kMostDigits;
  };
  if (cell[i] == '0') {
    if (!take() || digit(i)) return false;  // no leading zero
  } else {
    while (digit(i))
      if (!take()) return false;
  }
  out.fraction = 0;
  if (i < n) {
    if (cell[i] != '.' || !digit(i + 1)) return false;
    ++i;
    while (digit(i)) {
      if (!take()) return false;
      ++out.fraction;
    }
    // "1.50" must be kept whole: scaled, it would come back as 1.5 with a size of 3 where the text
    // has 4.
    if (cell[i - 1] == '0') return false;  // no trailing zero after the point
  }
  // A minus zero keeps its sign in the text only.
  return i == n && !(out.negative && out.digits == 0);
}

std::uint32_t DigitCount(std::uint64_t v) {
  std::uint32_t count = 1;
  while (v >= 10) {
    v /= 10;
    ++count;
  }
  return count;
}

// Gives Put's result the size that Cell will later read back from five bits: 40 becomes 31 in
// both.
BoundCell Capped(BoundCell cell) {
  cell.size = std::min(cell.size, NumberColumn::kSizeCap);
  return cell;
}

}  // namespace

NumberColumn::NumberColumn(std::size_t rows, unsigned chunkShift)
    : rows_(rows), shift_(chunkShift), mask_((std::size_t{1} << chunkShift) - 1) {
  // Rounds up: 10 rows with a shift of 2 give (10 + 3) >> 2 = 3 chunks, and 0 rows give none. The
  // integers start uninitialised, so a row must be Put before it is read.
  chunks_.resize((rows + mask_) >> shift_);
  for (std::size_t c = 0; c < chunks_.size(); ++c)
    chunks_[c].scaled = std::make_unique_for_overwrite<std::int32_t[]>(RowsOf(c));
}

// The last chunk may be short: 10 rows in chunks of 4 leave min(10 - 8, 4) = 2 for chunk 2. A `c`
// past the end would wrap the subtraction.
std::size_t NumberColumn::RowsOf(std::size_t c) const {
  return std::min(rows_ - (c << shift_), ChunkRows());
}

std::uint8_t NumberColumn::Pack(const BoundCell& cell) {
  std::uint8_t kind = 0;
  switch (cell.kind) {
    case BoundCell::Kind::Integer:
      kind = 1;
      break;
    case BoundCell::Kind::Long:
      kind = 2;
      break;
    case BoundCell::Kind::Double:
      kind = 3;
      break;
    default:
      break;
  }
  const auto size = static_cast<std::uint8_t>(std::min(cell.size, kSizeCap));
  // "-0.25" gives 3 | 4 | (5 << 3) = 47. Five bits hold sizes up to 31, which is why the cap comes
  // first.
  return static_cast<std::uint8_t>(kind | (cell.negative ? 4 : 0) | (size << 3));
}

BoundCell NumberColumn::Unpack(std::uint8_t info, double number) {
  constexpr BoundCell::Kind kKinds[4] = {BoundCell::Kind::None, BoundCell::Kind::Integer,
                                         BoundCell::Kind::Long, BoundCell::Kind::Double};
  BoundCell out;
  out.kind = kKinds[info & 3];
  out.negative = (info & 4) != 0;
  out.size = info >> 3;
  out.number = number;
  return out;
}

// Traced for v = -1250 at scale 3: whole is 1, fraction 250 is cut to two digits, the size is 1 +
// 1 + 1 + 2 = 5 and the number -1.25, a Double, as for "-1.25".
BoundCell NumberColumn::Decode(std::int32_t v, int scale) {
  // As the binding reads the shortest text of the value: the digits as an integer over a
  // power of ten, both exact, in one correctly rounded division; a point written exactly when
  // there is a fraction.
  BoundCell out;
  out.negative = v < 0;
  const std::uint64_t m = out.negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v))
                                       : static_cast<std::uint64_t>(v);
  const std::uint64_t whole = m / kIntPowers[scale];
  std::uint64_t fraction = m % kIntPowers[scale];
  out.size = (out.negative ? 1 : 0) + DigitCount(whole);
  if (fraction != 0) {
    int digits = scale;
    for (; fraction % 10 == 0; fraction /= 10)
      --digits;
    out.size += 1 + static_cast<std::uint32_t>(digits);
  }
  const double magnitude = static_cast<double>(m) / kPowers[scale];
  out.number = out.negative ? -magnitude : magnitude;
  // The kind goes by magnitude: 32767 is an Integer, while 32768 and -32768 are both Long.
  if (fraction != 0)
    out.kind = BoundCell::Kind::Double;
  else
    out.kind = whole <= 32767 ? BoundCell::Kind::Integer : BoundCell::Kind::Long;
  return out;
}

// Checks every integer before changing one, so a false return leaves the chunk as it was and
// MakeWhole can still decode it at the old scale. The new scale must not be below the old.
bool NumberColumn::Rescale(Chunk& chunk, std::size_t written, int scale) {
  const std::uint64_t factor = kIntPowers[scale - chunk.scale];
  const std::int32_t* v = chunk.scaled.get();
  for (std::size_t j = 0; j < written; ++j) {
    if (v[j] <= kWholeMark) continue;
    const auto m = static_cast<std::uint64_t>(v[j] < 0 ? -static_cast<std::int64_t>(v[j]) : v[j]);
    if (m > kLargest / factor) return false;
  }
  for (std::size_t j = 0; j < written; ++j)
    if (chunk.scaled[j] > kWholeMark)
      chunk.scaled[j] =
          static_cast<std::int32_t>(chunk.scaled[j] * static_cast<std::int64_t>(factor));
  chunk.scale = scale;
  return true;
}

void NumberColumn::MakeWhole(Chunk& chunk, std::size_t rows, std::size_t written) {
  chunk.values = std::make_unique_for_overwrite<double[]>(rows);
  chunk.info = std::make_unique_for_overwrite<std::uint8_t[]>(rows);
  auto whole = chunk.whole.begin();
  // The marks and `whole` are both in row order, so one iterator keeps step with them. An empty
  // mark leaves `cell` default-built, as Put returned it.
  for (std::size_t j = 0; j < written; ++j) {
    const std::int32_t v = chunk.scaled[j];
    BoundCell cell;
    if (v > kWholeMark)
      cell = Decode(v, chunk.scale);
    else if (v == kWholeMark) {
      cell = Unpack(whole->info, whole->number);
      ++whole;
    }
    chunk.values[j] = cell.number;
    chunk.info[j] = Pack(cell);
  }
  chunk.scaled.reset();
  chunk.whole = {};
  chunk.scale = -1;
}

BoundCell NumberColumn::Put(std::size_t row, std::string_view cell) {
  const std::size_t c = row >> shift_, i = row & mask_;
  Chunk& chunk = chunks_[c];
  if (chunk.scale >= 0) {
    if (cell.empty()) {
      chunk.scaled[i] = kEmptyMark;
      return BoundCell{};
    }
    Plain plain;
    if (ReadPlain(cell, plain)) {
      // A longer fraction raises the scale of the rows before `i`, which must all have been
      // written. If one no longer fits, the chunk turns whole and this row falls through to the
      // last block.
      if (plain.fraction > chunk.scale && !Rescale(chunk, i, plain.fraction))
        MakeWhole(chunk, RowsOf(c), i);
      if (chunk.scale >= 0) {
        const std::uint64_t factor = kIntPowers[chunk.scale - plain.fraction];
        // "1.5" in a chunk of scale 3 is stored as 15 * 100 = 1500. A number too large, such as
        // 3000000000 at scale 0, is kept whole beside.
        if (plain.digits <= kLargest / factor) {
          const std::uint64_t m = plain.digits * factor;
          const auto v = static_cast<std::int32_t>(plain.negative ? -static_cast<std::int64_t>(m)
                                                                  : static_cast<std::int64_t>(m));
          chunk.scaled[i] = v;
          return Decode(v, chunk.scale);
        }
      }
    }
    if (chunk.scale >= 0) {
      const BoundCell b = CompiledQuery::BindNumberCell(cell);
      chunk.scaled[i] = kWholeMark;
      // Rows arrive in ascending order, so appending keeps `whole` sorted for WholeRow's binary
      // search.
      chunk.whole.push_back({static_cast<std::uint32_t>(i), Pack(b), b.number});
      // Past one row in sixteen, whole rows side by side cost less than the marks and the search.
      if (chunk.whole.size() > RowsOf(c) / 16) MakeWhole(chunk, RowsOf(c), i + 1);
      return Capped(b);
    }
  }
  const BoundCell b = CompiledQuery::BindNumberCell(cell);
  chunk.values[i] = b.number;
  chunk.info[i] = Pack(b);
  return Capped(b);
}

// Row `i` must carry kWholeMark; for another row the search lands on a wrong entry or on the end.
const NumberColumn::Whole& NumberColumn::WholeRow(const Chunk& c, std::size_t i) {
  return *std::lower_bound(c.whole.begin(), c.whole.end(), i,
                           [](const Whole& w, std::size_t row) { return w.row < row; });
}

bool NumberColumn::WholeNumber(const Chunk& c, std::size_t i, double& value) {
  const Whole& w = WholeRow(c, i);
  if ((w.info & 3) == 0) return false;
  value = w.number;
  return true;
}

BoundCell NumberColumn::Cell(std::size_t row) const {
  const Chunk& c = chunks_[row >> shift_];
  const std::size_t i = row & mask_;
  if (c.scale < 0) return Unpack(c.info[i], c.values[i]);
  const std::int32_t v = c.scaled[i];
  // Both marks lie below every scaled integer, so this one comparison settles the plain numbers
  // first.
  if (v > kWholeMark) return Decode(v, c.scale);
  if (v == kEmptyMark) return BoundCell{};
  const Whole& w = WholeRow(c, i);
  return Unpack(w.info, w.number);
}

std::size_t NumberColumn::MemoryBytes() const {
  std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
  for (std::size_t c = 0; c < chunks_.size(); ++c) {
    const Chunk& chunk = chunks_[c];
    if (chunk.scaled) bytes += RowsOf(c) * sizeof(std::int32_t);
    if (chunk.values) bytes += RowsOf(c) * (sizeof(double) + 1);
    bytes += chunk.whole.capacity() * sizeof(Whole);
  }
  return bytes;
}

}  // namespace vx
