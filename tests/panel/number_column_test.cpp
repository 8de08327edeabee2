#include "query/number_column.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

using BoundCell = CompiledQuery::BoundCell;

// What a kept row must give: the binding itself, its size capped.
void ExpectBinds(const NumberColumn& column, std::size_t row, const std::string& cell) {
  BoundCell want = CompiledQuery::BindNumberCell(cell);
  want.size = std::min(want.size, NumberColumn::kSizeCap);
  const BoundCell got = column.Cell(row);
  EXPECT_EQ(got.kind, want.kind) << '"' << cell << '"';
  EXPECT_EQ(got.negative, want.negative) << '"' << cell << '"';
  EXPECT_EQ(got.size, want.size) << '"' << cell << '"';
  // Bit for bit: the sign of a zero and the last bit of a division matter to a comparison.
  EXPECT_EQ(std::memcmp(&got.number, &want.number, sizeof(double)), 0)
      << '"' << cell << "\" " << got.number << " against " << want.number;
  double value = 0;
  const bool number = column.Number(row, value);
  EXPECT_EQ(number, want.kind != BoundCell::Kind::None) << '"' << cell << '"';
  if (number) {
    EXPECT_EQ(std::memcmp(&value, &want.number, sizeof(double)), 0) << '"' << cell << '"';
  }
}

// A column of `cells` in chunks of 2^shift rows, every row then read back.
void CheckColumn(const std::vector<std::string>& cells, unsigned shift) {
  NumberColumn column(cells.size(), shift);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    BoundCell want = CompiledQuery::BindNumberCell(cells[r]);
    const BoundCell put = column.Put(r, cells[r]);
    EXPECT_EQ(put.kind, want.kind) << '"' << cells[r] << '"';
    EXPECT_EQ(put.size, std::min(want.size, NumberColumn::kSizeCap)) << '"' << cells[r] << '"';
  }
  for (std::size_t r = 0; r < cells.size(); ++r)
    ExpectBinds(column, r, cells[r]);
}

// Texts that are plain decimals and texts that look like one but are not, at the edges of the
// 32-bit range, of the kinds and of the rounding of a division.
const std::vector<std::string> kEdges = {"0",
                                         "7",
                                         "-7",
                                         "32767",
                                         "-32767",
                                         "32768",
                                         "-32768",
                                         "2147483647",
                                         "-2147483647",
                                         "2147483648",
                                         "-2147483648",
                                         "9999999999",
                                         "0.1",
                                         "-0.1",
                                         "0.3",
                                         "2.675",
                                         "121.492367",
                                         "-179.9999999",
                                         "0.000000001",
                                         "1.000000001",
                                         "214748.3647",
                                         "214748.3648",
                                         "-29.75",
                                         "1e5",
                                         "",
                                         "-0",
                                         "-0.0",
                                         "0.0",
                                         "1.50",
                                         "01",
                                         "00",
                                         ".5",
                                         "5.",
                                         "-.5",
                                         "+5",
                                         " 5",
                                         "5 ",
                                         "1,5",
                                         "--3",
                                         "&hff",
                                         "abc",
                                         "-",
                                         ".",
                                         "1.2.3",
                                         "12345678901",
                                         std::string(40, '0') + "7",
                                         "1e400",
                                         "597.714285714286"};

TEST(NumberColumn, EveryRowBindsAsTheBindingReadsItsText) {
  // Each edge alone in a chunk of plain decimals of another scale, then all in one chunk.
  const std::vector<std::string> plain = {"12", "-3.5", "0.25", "100000", "-44.125"};
  for (const std::string& edge : kEdges) {
    SCOPED_TRACE(edge);
    std::vector<std::string> cells = plain;
    cells.insert(cells.begin() + 2, edge);
    cells.push_back(edge);
    CheckColumn(cells, 4);
  }
  CheckColumn(kEdges, 4);
  CheckColumn(kEdges, 10);
}

TEST(NumberColumn, ChunksChangeFormWithoutChangingWhatTheyGive) {
  // Random columns whose chunks rescale (more decimals come), overflow their integers (large
  // values after many decimals) and turn whole (many texts that are not plain decimals).
  std::mt19937 rng(42);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const unsigned oddEvery = 1 + rng() % 64;
    std::vector<std::string> cells(700);
    for (std::string& cell : cells) {
      if (rng() % oddEvery == 0) {
        cell = kEdges[rng() % kEdges.size()];
        continue;
      }
      const int decimals = static_cast<int>(rng() % 8);
      const std::int64_t whole = static_cast<std::int64_t>(rng() % 200000) - 100000;
      cell = std::to_string(whole);
      if (decimals > 0) {
        std::string digits = std::to_string(rng() % 100000000);
        digits.resize(static_cast<std::size_t>(decimals), '0');
        while (!digits.empty() && digits.back() == '0')
          digits.pop_back();
        if (!digits.empty()) cell += "." + digits;
      }
    }
    CheckColumn(cells, 6 + rng() % 4);
  }
}

TEST(NumberColumn, PlainDecimalsTakeFourBytesARow) {
  std::vector<std::string> cells;
  for (int i = 0; i < 4096; ++i)
    cells.push_back(std::to_string(i * 37 % 3600 - 1800) + "." + std::to_string(1 + i % 9));
  NumberColumn column(cells.size(), 10);
  for (std::size_t r = 0; r < cells.size(); ++r)
    column.Put(r, cells[r]);
  EXPECT_LT(column.MemoryBytes(), cells.size() * 5);
  for (std::size_t r = 0; r < cells.size(); ++r)
    ExpectBinds(column, r, cells[r]);
}

}  // namespace
}  // namespace vx
