// The order a sort by a column shows the rows in, against the plain definition: a stable sort
// of the rows comparing their cells (as numbers, or as texts with ASCII letters folded), empty
// cells and cells that are no number last, equal cells in the list's order, either way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/qt/row_order.h"

namespace vx::qt {
namespace {

// -1, 0 or 1 as `a` orders before, with or after `b`, byte by byte with ASCII letters folded.
int CompareFolded(std::string_view a, std::string_view b) {
  const auto fold = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
  };
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The list rows (from 1) in the order the definition gives.
std::vector<std::int64_t> Expected(const forms::ListView& list, int column, bool numeric,
                                   bool ascending) {
  std::vector<std::int64_t> rows(static_cast<std::size_t>(list.RowCount()));
  std::iota(rows.begin(), rows.end(), 1);
  std::stable_sort(rows.begin(), rows.end(), [&](std::int64_t a, std::int64_t b) {
    const std::string_view x = list.Cell(a, column), y = list.Cell(b, column);
    if (numeric) {
      const std::optional<double> p = CellNumber(x), q = CellNumber(y);
      if (!p || !q) return p && !q;
      return ascending ? *p < *q : *p > *q;
    }
    if (x.empty() || y.empty()) return !x.empty() && y.empty();
    const int c = CompareFolded(x, y);
    return ascending ? c < 0 : c > 0;
  });
  return rows;
}

TEST(RowOrder, SortsAsTheStableDefinitionDoes) {
  // Cells with many ties, case and blanks, long shared beginnings, bytes above ASCII, a NUL,
  // numbers in several forms and texts that are none.
  const std::vector<std::string> pool = {"",
                                         "",
                                         "Paris",
                                         "paris",
                                         "PARIS",
                                         "Pa",
                                         "Paris ",
                                         "São Paulo",
                                         "Sao Paulo",
                                         "Zürich",
                                         "zurich",
                                         "gen:1000001",
                                         "gen:1000002",
                                         "gen:100000",
                                         "gen:10000010",
                                         "abcdefgh",
                                         "abcdefghi",
                                         "abcdefg",
                                         std::string("ab\0c", 4),
                                         std::string("ab", 2),
                                         "7",
                                         " 7 ",
                                         "+7",
                                         "-0",
                                         "0",
                                         "1e3",
                                         "1000",
                                         "-2.5",
                                         "inf",
                                         "-inf",
                                         "nan",
                                         "x12",
                                         "9",
                                         "10",
                                         "0.1",
                                         "\xFF",
                                         "~",
                                         "_",
                                         "[",
                                         "a",
                                         "A"};
  std::mt19937 rng(4242);
  for (const int rows : {0, 1, 2, 50, 3000}) {
    forms::ListView list{"ListView1", {}};
    for (const char* h : {"ObjID", "a", "b"})
      list.AddColumn(h);
    for (int r = 0; r < rows; ++r) {
      const std::string id = "o" + std::to_string(r);
      const std::string_view cells[] = {id, pool[rng() % pool.size()], pool[rng() % pool.size()]};
      list.AddRow(cells);
    }
    for (const int column : {1, 2, 3})
      for (const bool numeric : {false, true})
        for (const bool ascending : {true, false}) {
          SCOPED_TRACE(std::to_string(rows) + " rows, column " + std::to_string(column) +
                       (numeric ? " numbers" : " texts") + (ascending ? " up" : " down"));
          RowOrder order;
          order.Sort(list, list.RowCount(), column, numeric, ascending);
          std::vector<std::int64_t> shown;
          for (int v = 0; v < rows; ++v) {
            shown.push_back(order.ListRow(v));
            ASSERT_EQ(order.ViewRow(order.ListRow(v)), v);
          }
          EXPECT_EQ(shown, Expected(list, column, numeric, ascending));
        }
  }
}

}  // namespace
}  // namespace vx::qt
