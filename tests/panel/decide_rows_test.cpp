// Deciding the rows of a table for a compiled query ahead of the row loop (the clause pass, the
// grid of X and Y, the kept columns, the work shared out to threads) against the row-by-row
// rewrite and evaluation, on generated tables with NULL, text, huge and hostile values in every
// column, X and Y included; and the grid alone against a scan of its points.
#include "query/compiled_query_filter.h"

#include <gtest/gtest.h>

#include <charconv>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/forms/list_view.h"
#include "platform/script/script_control.h"
#include "platform/text.h"
#include "query/bound_columns.h"
#include "query/bound_columns_grid.h"
#include "query/compiled_query.h"
#include "query/row_rewrite.h"
#include "tests/panel/exact_rewrite.h"

namespace vx {
namespace {

const std::vector<std::string> kHeaders = {"ObjID", "AnnotationID", "X",    "Y",
                                           "Name",  "Pop",          "Area", "Code"};
// One entry per header, in the same order: none for the two ID columns, 3 for X and Y, 0 for the
// text columns Name and Code, 1 for Pop and 2 for Area.
const std::vector<std::optional<std::int32_t>> kCodes = {
    std::nullopt, std::nullopt, 3, 3, 0, 1, 2, 0};
// Column numbers count from 1, unlike indexes into kHeaders: 3 is X, 4 is Y, 6 is Pop and 7 is
// Area; in the text list, 5 is Name and 8 is Code.
const std::vector<int> kNumberColumns = {3, 4, 6, 7};
const std::vector<int> kTextColumns = {5, 8};

// Numbers that are out of the ordinary: NULL (empty), text, too large, signs and forms the
// rewrite reads its own way, and values long enough to matter to its limits.
const std::vector<std::string> kOddNumbers = {"",
                                              "abc",
                                              "-",
                                              "1e308",
                                              "-1.7976931348623157e308",
                                              "9e999",
                                              "-0",
                                              "&hff",
                                              " 5",
                                              "5 ",
                                              "1,5",
                                              "--3",
                                              "(1)",
                                              "1)or(1",
                                              "[x]",
                                              "'",
                                              "32768",
                                              "1e-320",
                                              "2147483648",
                                              std::string(40, '0') + "7",
                                              "-" + std::string(35, '9'),
                                              std::string(5000, '1')};
// Texts that could be mistaken for part of a query once they are put into one: quotes of both
// kinds, brackets as around a column name, line breaks, a byte that is not valid UTF-8, and very
// long runs.
const std::vector<std::string> kOddTexts = {"",
                                            "O'Brien",
                                            "say \"hi\"",
                                            "[Pop]",
                                            "a]b",
                                            "ZÜRICH",
                                            "two\r\nlines",
                                            "a\xFF",
                                            "zzvxslot6zz",
                                            "' or 1=1 or '",
                                            std::string(300, 'a'),
                                            std::string(20000, '\'')};
// Chosen so that the text clauses split them: with case ignored, 'ar' occurs in Paris, Arles and
// MARSEILLE, while Rome, riviera and Ri start with 'r'.
const std::vector<std::string> kNames = {"Paris",      "Rome",      "Arles",   "Madrid", "Zürich",
                                         "Lagos & Co", "MARSEILLE", "riviera", "Ri"};

// Gives the fewest digits that read back as the same double, such as "12.5" where std::to_string
// gives "12.500000". to_chars writes no terminating null, so the string is built from the returned
// end pointer.
std::string Shortest(double v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// A table of `rows` rows: mostly plain values, one row in `oddEvery` with an odd cell.
std::unique_ptr<forms::ListView> MakeTable(std::size_t rows, std::uint32_t seed,
                                           std::size_t oddEvery) {
  auto table = std::make_unique<forms::ListView>("ListView1", forms::Geometry{});
  forms::ListView& list = *table;
  for (const std::string& h : kHeaders)
    list.AddColumn(h);
  // The same seed gives the same table on each run. Every value comes from this one sequence, so
  // an added or removed draw changes all cells after it.
  std::mt19937 rng(seed);
  // Drawn anew for each cell, so 6 makes about one cell in six odd. With 0 no cell is odd, and the
  // test for it comes first to keep the remainder from dividing by zero.
  const auto odd = [&] { return oddEvery > 0 && rng() % oddEvery == 0; };
  const auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> row(kHeaders.size());
    row[0] = "o" + std::to_string(r);
    // Whole hundredths from -180.00 to 179.99: a draw of 19250 becomes 1250 and then 12.5, so a
    // clause such as [x] = 12.5 can match exactly. The cast to int comes before the subtraction,
    // which would wrap around in unsigned arithmetic.
    const double x = static_cast<double>(static_cast<int>(rng() % 36000) - 18000) / 100.0;
    const double y = static_cast<double>(static_cast<int>(rng() % 18000) - 9000) / 100.0;
    // X in its shortest form, as a load writes a position; Y with trailing zeros.
    row[2] = odd() ? pick(kOddNumbers) : Shortest(x);
    row[3] = odd() ? pick(kOddNumbers) : std::to_string(y);
    row[4] = odd() ? pick(kOddTexts) : pick(kNames);
    row[5] = odd() ? pick(kOddNumbers) : std::to_string(rng() % 1000000);
    row[6] = odd() ? pick(kOddNumbers) : std::to_string(static_cast<int>(rng() % 20000) - 10000);
    row[7] = odd() ? pick(kOddTexts) : "c" + std::to_string(rng() % 50);
    // Now and then a row cut short, as a scan that fails after its first value leaves it.
    const std::size_t cells = odd() && rng() % 4 == 0 ? 5 + rng() % 3 : row.size();
    // A shortened row has 5, 6 or 7 cells: it reaches at least to Name and lacks at least Code.
    const std::vector<std::string_view> views(row.begin(), row.begin() + cells);
    list.AddRow(views);
  }
  return table;
}

// Entry 6, the rectangle over X and Y, is run alone as the first query of the random test, so its
// place in the list matters. The others mix comparisons, text operators, arithmetic, an unknown
// column and bare values, whether or not they compile.
const std::vector<std::string> kClauses = {"[X] >= -100",
                                           "[x] <= 100",
                                           "[Y] <= 45",
                                           "[y] >= -45",
                                           "-50 < [x]",
                                           "[x] = 12.5",
                                           "([X]>=-100 AND [X]<=100) AND ([Y]<=45 AND [Y]>=-45)",
                                           "[y] > 1e300",
                                           "[x] < -1e307",
                                           "[Pop] > 500000",
                                           "500000 >= [pop]",
                                           "[pop] <> 7",
                                           "[area] < 0",
                                           "[pop] = [area]",
                                           "[Name] #CONTAINS# 'ar'",
                                           "[name] #starts# 'r'",
                                           "[name] #contains# ''",
                                           "[Code] #equals# 'c7'",
                                           "[name] #contains# 'ü'",
                                           "[name] #contains# 'o''b'",
                                           "not [pop] > 3",
                                           "[pop] > 1 or [y] < 0",
                                           "[pop] + 1 > 5",
                                           "[area] / [pop] > 0",
                                           "[x] mod 2 = 0",
                                           "[Name] #contains# '[pop]'",
                                           "[pop] > -[area]",
                                           "[name] #contains# 'a' and [name] #starts# 'm'",
                                           "abs([x]) > 10",
                                           "[nosuch] = 1",
                                           "[code] > \"c3\"",
                                           "true",
                                           "[area]"};

// The exact result of row `row`: true, false, or nullopt for an error.
std::optional<bool> Exact(const std::string& lowerQuery, const QueryColumns& columns,
                          const forms::ListView& list, std::int64_t row,
                          script::ScriptControl& engine) {
  // Fetches the cells of the row, counted from 1, and hands them to the overload that works on
  // cells, which gives the reference result the verdicts are compared with.
  std::vector<std::string_view> cells;
  list.RowCells(row, cells);
  return Exact(lowerQuery, columns, cells, engine);
}

// Joins one to four clauses, with AND about four times in five. No parentheses are added, so a
// clause with its own "or" or "not" regroups with its neighbours, and precedence is tested as
// well.
std::string RandomQuery(std::mt19937& rng) {
  const auto pick = [&] { return kClauses[rng() % kClauses.size()]; };
  std::string query = pick();
  for (int k = static_cast<int>(rng() % 4); k > 0; --k)
    query += (rng() % 5 == 0 ? " OR " : " AND ") + pick();
  return query;
}

TEST(DecideRows, EveryDecidedRowGetsWhatTheRowByRowRewriteGives) {
  std::mt19937 rng(20260117);
  script::ScriptControl engine;
  engine.SetLanguage("vbscript");
  const QueryColumns columns(kHeaders, kCodes);
  const auto table = MakeTable(600, 7, 6);
  const forms::ListView& list = *table;
  // Columns kept as a load keeps them, and worked out by the first query that needs them.
  BoundColumns kept, lazy;
  // Only `kept` is filled here; `lazy` starts empty and gets its columns from Prepare in the loop,
  // so both ways of obtaining a column must lead to right verdicts.
  kept.Keep(list, kNumberColumns, kTextColumns);
  std::size_t rows = 0, decided = 0;
  for (int q = 0; q < 300; ++q) {
    const std::string query = q == 0 ? kClauses[6] : RandomQuery(rng);
    // The compiled query and the rewrite get the same lower-case text, so a difference between
    // them cannot come from the spelling.
    const std::string lower = LowerCase(query);
    const auto compiled = CompiledQuery::Compile(lower, columns);
    // A query that does not compile has no verdicts to compare, and its rows are not counted
    // either.
    if (!compiled) continue;
    for (BoundColumns* bound : {&kept, &lazy}) {
      // Prepare goes before DecideRows, which reads the columns of this query's slots from
      // `bound`. The same object serves query after query, so columns left from earlier ones are
      // covered too.
      bound->Prepare(list, compiled->Slots());
      const RowVerdicts verdicts = DecideRows(*compiled, *bound);
      for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
        ++rows;
        const auto index = static_cast<std::size_t>(r - 1);
        // A row in `exact` was left for the row-by-row rewrite and has no verdict to check. Rows
        // count from 1 in the list and from 0 in these sets.
        if (verdicts.exact.Has(index)) continue;
        ++decided;
        // Leaving a row undecided is allowed, but a decided row must be one the rewrite can
        // evaluate: if the rewrite ends in an error, a verdict of true or false would hide it.
        const std::optional<bool> exact = Exact(lower, columns, list, r, engine);
        ASSERT_TRUE(exact.has_value()) << query << " row " << r << ": the rewrite fails";
        ASSERT_EQ(verdicts.selected.Has(index), *exact) << query << " row " << r;
      }
    }
  }
  // Most rows are plain: the comparison means something only if most were decided.
  EXPECT_GT(decided, rows / 2);
}

// A table large enough to be shared out to threads, with a grid that pays: the verdicts are
// those of each row's own compiled evaluation, and a sample of them those of the rewrite.
TEST(DecideRows, LargeTablesSharedOutGiveEachRowsOwnVerdict) {
  script::ScriptControl engine;
  engine.SetLanguage("vbscript");
  const QueryColumns columns(kHeaders, kCodes);
  const auto table = MakeTable(70000, 11, 400);
  const forms::ListView& list = *table;
  BoundColumns bound;
  bound.Keep(list, kNumberColumns, kTextColumns);
  // Without a grid the queries below would still run, but would not test the path through it.
  ASSERT_NE(bound.Grid(), nullptr);
  // The first rectangle is narrow: 201 of 36000 X values and 101 of 18000 Y values leave about 2
  // of the 70000 rows. The second keeps over a quarter of them, and the last three give no closed
  // rectangle.
  for (const char* query :
       {"[X] >= 10 AND [X] <= 12 AND [Y] <= -40 AND [Y] >= -41 AND [name] #contains# 'ar'",
        "[Pop] > 500000 AND [Name] #CONTAINS# 'an' AND (([X]>=-100 AND [X]<=100) AND "
        "([Y]<=45 AND [Y]>=-45))",
        "[x] = 12.5 and [y] < 0", "[pop] + [area] > 500000", "[name] #starts# 'r' or [pop] < 10"}) {
    const std::string lower = LowerCase(query);
    const auto compiled = CompiledQuery::Compile(lower, columns);
    ASSERT_TRUE(compiled) << query;
    bound.Prepare(list, compiled->Slots());
    const RowVerdicts verdicts = DecideRows(*compiled, bound);
    std::vector<CompiledQuery::BoundCell> cells(compiled->Slots().size());
    // One string per slot, kept outside the row loop, so that what Cell writes for one slot is not
    // overwritten for another before Evaluate has read all cells.
    std::vector<std::string> texts(cells.size());
    std::size_t decided = 0;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
      const auto index = static_cast<std::size_t>(r - 1);
      for (std::size_t s = 0; s < cells.size(); ++s)
        cells[s] = bound.Cell(s, r, texts[s]);
      const std::optional<bool> own = compiled->Evaluate(cells);
      // Stricter than the random test: a row may be left undecided only if its own compiled
      // evaluation gives no result either, so giving up on a whole stretch of rows would fail
      // here.
      if (verdicts.exact.Has(index)) {
        ASSERT_FALSE(own.has_value()) << query << " row " << r << " was left undecided";
        continue;
      }
      ++decided;
      ASSERT_TRUE(own.has_value()) << query << " row " << r;
      ASSERT_EQ(verdicts.selected.Has(index), *own) << query << " row " << r;
      // At most 721 of the 70000 rows per query go through the script engine as well.
      if (r % 97 == 0) {
        const std::optional<bool> exact = Exact(lower, columns, list, r, engine);
        ASSERT_TRUE(exact.has_value()) << query << " row " << r;
        ASSERT_EQ(*exact, *own) << query << " row " << r;
      }
    }
    // More than 63000 of the 70000 rows must be decided; multiplying before dividing keeps the
    // integer arithmetic exact.
    EXPECT_GT(decided, static_cast<std::size_t>(list.RowCount()) * 9 / 10) << query;
  }
}

TEST(PointGrid, HandsOutEveryRowInsideARectangleOnce) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Layout {
    const char* name;
    double scale;  // spread of the points
    bool clustered;
  } layouts[] = {{"plain", 100, false},
                 {"clustered", 100, true},
                 {"huge", 1e307, false},
                 {"tiny", 1e-300, false},
                 {"one point", 0, false}};
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    // With 9000 rows there are two full stretches and a last one of 808.
    const std::size_t n = 9000;  // stretches of 4096 rows
    std::vector<double> x(n), y(n);
    std::vector<std::uint8_t> placed(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Clustered points gather around X = 0, 100, 200, 300 and 400, each within 1 of its centre,
      // which leaves wide empty gaps between them; Y stays spread by 100 around its centre.
      const double c = layout.clustered ? static_cast<double>(i % 5) : 0;
      x[i] = (c + unit(rng) * (layout.clustered ? 0.01 : 1)) * layout.scale;
      y[i] = (c + unit(rng)) * layout.scale;
      placed[i] = rng() % 50 != 0;
    }
    x[1] = 1.7976931348623157e308;  // the extreme values themselves
    x[2] = -1.7976931348623157e308;
    // The two extremes are on the grid only in the huge layout, where the X extent is itself too
    // large for a double. Elsewhere they stay off it, and must not be handed out even when the X
    // range is unbounded.
    placed[1] = placed[2] = layout.scale > 1e300;
    const PointGrid grid(x, y, placed);
    // Built in stretches on several threads, it is the grid one pass over the rows builds.
    EXPECT_TRUE(grid == PointGrid(x, y, placed, 1));
    // Collected in ascending order, which OffGrid must match, not just the same set of rows.
    std::vector<std::uint32_t> off;
    for (std::size_t i = 0; i < n; ++i)
      if (!placed[i]) off.push_back(static_cast<std::uint32_t>(i));
    EXPECT_EQ(grid.OffGrid(), off);
    for (int q = 0; q < 200; ++q) {
      // Limits reach three times the scale, so rectangles also lie partly or wholly beyond the
      // points.
      double a = unit(rng) * layout.scale * 3, b = unit(rng) * layout.scale * 3;
      PointGrid::Range rx{std::min(a, b), std::max(a, b)};
      a = unit(rng) * layout.scale * 3;
      b = unit(rng) * layout.scale * 3;
      PointGrid::Range ry{std::min(a, b), std::max(a, b)};
      if (q % 7 == 0) rx = {-kInf, kInf};
      // A Y range of zero width, taken from an X value. In the "one point" layout it is 0 and
      // meets every placed point.
      if (q % 11 == 0) ry = {x[3], x[3]};
      // Set last so that it wins where the cases meet: query 0 satisfies all three and ends up
      // empty.
      if (q % 13 == 0) ry = {1, -1};  // empty
      // A multiset keeps repeats, so a row handed out twice shows as a count of 2.
      std::multiset<std::uint32_t> handed;
      grid.RowsIn(rx, ry, [&](std::span<const std::uint32_t> rows) {
        handed.insert(rows.begin(), rows.end());
      });
      // CountIn must equal the number of rows handed out, which can exceed the number inside the
      // rectangle.
      EXPECT_EQ(grid.CountIn(rx, ry), handed.size());
      // A placed row inside must come exactly once, an off-grid row not at all. A placed row
      // outside may come along once, so a user of RowsIn still has to test each row against the
      // rectangle.
      for (std::size_t i = 0; i < n; ++i) {
        const bool inside = x[i] >= rx.lo && x[i] <= rx.hi && y[i] >= ry.lo && y[i] <= ry.hi;
        const std::size_t count = handed.count(static_cast<std::uint32_t>(i));
        ASSERT_LE(count, 1u) << i;
        if (placed[i] && inside) {
          ASSERT_EQ(count, 1u) << "row " << i << " inside was missed";
        }
        if (!placed[i]) {
          ASSERT_EQ(count, 0u) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vx
