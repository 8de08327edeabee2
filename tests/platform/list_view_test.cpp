#include "platform/forms/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/raised_error.h"

namespace vx::forms {
namespace {

struct Recorder : ControlObserver {
  std::vector<Change> changes;
  void OnChanged(const Control&, const Change& c) override { changes.push_back(c); }
};

void AddColumns(ListView& v, int columns) {
  for (int c = 1; c <= columns; ++c)
    v.AddColumn("C" + std::to_string(c));
}

TEST(ListView, RowsKeepTheirCellsWhileFilledInAnyOrder) {
  ListView v("ListView1", {});
  AddColumns(v, 6);
  const auto r1 = v.AddRow("a");
  v.SetSubItem(r1, 1, "one");
  v.SetSubItem(r1, 3, "three");  // sub-item 2 skipped: stays empty
  const auto r2 = v.AddRow("b");
  v.SetSubItem(r2, 1, "x");
  v.SetSubItem(r1, 2, "two");  // an earlier row changes after a later one was added
  v.SetSubItem(r2, 1, "y");    // overwrite
  EXPECT_EQ(v.RowText(1), "a");
  EXPECT_EQ(v.SubItem(1, 1), "one");
  EXPECT_EQ(v.SubItem(1, 2), "two");
  EXPECT_EQ(v.SubItem(1, 3), "three");
  EXPECT_EQ(v.SubItem(1, 4), "");
  EXPECT_EQ(v.RowText(2), "b");
  EXPECT_EQ(v.SubItem(2, 1), "y");
  EXPECT_EQ(v.Cell(2, 2), "y");
}

TEST(ListView, LargeRowsAndManyRowsCrossArenaBlocks) {
  ListView v("ListView1", {});
  v.AddColumn("A");
  v.AddColumn("B");
  const std::string big(3 << 20, 'q');
  for (int i = 0; i < 20000; ++i) {
    const auto r = v.AddRow(std::to_string(i));
    v.SetSubItem(r, 1, i == 7000 ? big : std::string(40, static_cast<char>('a' + i % 26)));
  }
  EXPECT_EQ(v.SubItem(7001, 1).size(), big.size());
  for (int i : {0, 6999, 7001, 19999}) {
    EXPECT_EQ(v.RowText(i + 1), std::to_string(i));
    EXPECT_EQ(v.SubItem(i + 1, 1), std::string(40, static_cast<char>('a' + i % 26)));
  }
}

// Rows whose texts (the row text "r" and two sub-items of `size` bytes together) reach past what
// 8-bit and 16-bit offsets hold, added whole, beside short ones.
TEST(ListView, RowsAroundTheOffsetLimits) {
  ListView v("ListView1", {});
  AddColumns(v, 3);
  const std::size_t sizes[] = {65535, 65536, 65537, 200000, 3, 253, 254, 255, 65534};
  for (const std::size_t size : sizes) {
    const std::string a(size / 2, 'a'), b(size - size / 2, 'b');
    const std::string_view cells[] = {"r", a, b};
    v.AddRow(cells);
  }
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const auto row = static_cast<std::int64_t>(i + 1);
    EXPECT_EQ(v.RowText(row), "r") << sizes[i];
    EXPECT_EQ(v.SubItem(row, 1), std::string(sizes[i] / 2, 'a')) << sizes[i];
    EXPECT_EQ(v.SubItem(row, 2), std::string(sizes[i] - sizes[i] / 2, 'b')) << sizes[i];
  }
  v.SetSubItem(1, 2, std::string(70000, 'c'));  // a narrow row rewritten wide
  EXPECT_EQ(v.SubItem(1, 2).size(), 70000u);
  EXPECT_EQ(v.SubItem(1, 1), std::string(65535 / 2, 'a'));
  v.SetSubItem(5, 1, std::string(300, 'd'));  // a short row rewritten past 255 bytes
  EXPECT_EQ(v.SubItem(5, 1), std::string(300, 'd'));
  EXPECT_EQ(v.SubItem(5, 2), "bb");
  EXPECT_EQ(v.RowText(5), "r");
}

TEST(ListView, RemovalShiftsRowsAndKeepsTheRest) {
  ListView v("ListView1", {});
  AddColumns(v, 2);
  for (int i = 1; i <= 5; ++i)
    v.SetSubItem(v.AddRow("r" + std::to_string(i)), 1, "s");
  v.SetSelected(4, true);
  for (std::int64_t row = -1; row <= v.RowCount() + 2; ++row)
    v.PrefetchIfSelected(row);  // reads nothing outside the rows, changes nothing
  v.RemoveRow(2);
  EXPECT_EQ(v.RowCount(), 4);
  EXPECT_EQ(v.RowText(2), "r3");
  EXPECT_TRUE(v.Selected(3));
  v.RemoveRows({true, false, false, true});
  ASSERT_EQ(v.RowCount(), 2);
  EXPECT_EQ(v.RowText(1), "r3");
  EXPECT_EQ(v.RowText(2), "r4");
  v.RemoveRow(2);
  v.RemoveRow(1);
  EXPECT_EQ(v.RowCount(), 0);
  v.SetSubItem(v.AddRow("again"), 1, "t");
  EXPECT_EQ(v.SubItem(1, 1), "t");
}

TEST(ListView, RemovingManyRowsAtOnceEqualsRemovingThemFromTheLast) {
  // Tables of a few sizes, each with several removal patterns; every cell, selection and the
  // rows added afterwards must come out as when the rows are removed one at a time.
  const auto fill = [](ListView& v, int rows) {
    AddColumns(v, 3);
    for (int r = 1; r <= rows; ++r) {
      const auto row = v.AddRow("r" + std::to_string(r));
      if (r % 3 != 0) v.SetSubItem(row, 1, std::string(static_cast<std::size_t>(r % 7), 'x'));
      v.SetSubItem(row, 2, std::to_string(r * r));
      v.SetSelected(row, r % 4 == 1);
    }
  };
  const auto contents = [](const ListView& v) {
    std::vector<std::string> out;
    for (std::int64_t r = 1; r <= v.RowCount(); ++r)
      out.push_back(std::string(v.RowText(r)) + "|" + std::string(v.SubItem(r, 1)) + "|" +
                    std::string(v.SubItem(r, 2)) + "|" + (v.Selected(r) ? "1" : "0"));
    return out;
  };
  for (const int rows : {0, 1, 2, 7, 50}) {
    for (const int pattern : {0, 1, 2, 3, 4}) {
      std::vector<bool> remove(static_cast<std::size_t>(rows));
      for (int i = 0; i < rows; ++i)
        remove[static_cast<std::size_t>(i)] = pattern == 0   ? false
                                              : pattern == 1 ? true
                                              : pattern == 2 ? i % 2 == 0
                                              : pattern == 3 ? i >= rows / 2
                                                             : (i * 7 + 3) % 5 < 2;
      ListView once("ListView1", {}), oneByOne("ListView1", {});
      fill(once, rows);
      fill(oneByOne, rows);
      once.RemoveRows(remove);
      for (int i = rows; i >= 1; --i)
        if (remove[static_cast<std::size_t>(i - 1)]) oneByOne.RemoveRow(i);
      for (ListView* v : {&once, &oneByOne})
        v->SetSubItem(v->AddRow("added"), 2, "after");
      EXPECT_EQ(contents(once), contents(oneByOne)) << rows << " rows, pattern " << pattern;
    }
  }
}

TEST(ListView, IndexErrorsUseTheControlsNumbers) {
  ListView v("ListView1", {});
  AddColumns(v, 3);
  v.AddRow("a");
  using testing::ErrorNumber;
  EXPECT_EQ(ErrorNumber([&] { v.RowText(2); }), err::kIndexOutOfBounds);
  EXPECT_EQ(ErrorNumber([&] { v.RowText(0); }), err::kIndexOutOfBounds);
  EXPECT_EQ(ErrorNumber([&] { v.SetSubItem(1, 3, "x"); }), err::kInvalidPropertyValue);
  EXPECT_EQ(ErrorNumber([&] { v.SubItem(1, 0); }), err::kInvalidPropertyValue);
  EXPECT_EQ(ErrorNumber([&] { v.RemoveColumn(4); }), err::kIndexOutOfBounds);
}

TEST(ListView, BatchesAnnounceOnceAndUnbatchedChangesAtOnce) {
  ListView v("ListView1", {});
  AddColumns(v, 3);
  Recorder rec;
  v.SetObserver(&rec);
  {
    ListView::UpdateBatch batch(v);
    for (int i = 0; i < 1000; ++i) {
      const auto r = v.AddRow("x");
      v.SetSubItem(r, 1, "y");
    }
  }
  ASSERT_EQ(rec.changes.size(), 1u);
  EXPECT_EQ(rec.changes[0].kind, Change::Kind::RowsInserted);
  EXPECT_EQ(rec.changes[0].first, 0);
  EXPECT_EQ(rec.changes[0].count, 1000);
  rec.changes.clear();
  {
    ListView::UpdateBatch batch(v);
    for (int r = 1; r <= 1000; ++r)
      v.SetSelected(r, true);
  }
  ASSERT_EQ(rec.changes.size(), 1u);
  EXPECT_EQ(rec.changes[0].kind, Change::Kind::Reset);
  rec.changes.clear();
  v.SetSelected(5, false);
  ASSERT_EQ(rec.changes.size(), 1u);
  EXPECT_EQ(rec.changes[0].kind, Change::Kind::SelectionChanged);
  EXPECT_EQ(rec.changes[0].first, 4);
}

TEST(ListView, MemoryStaysNearTheTextItHolds) {
  ListView v("ListView1", {});
  AddColumns(v, 14);
  std::size_t text = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string id = "layer:" + std::to_string(i);
    const auto r = v.AddRow(id);
    text += id.size();
    for (int k = 1; k <= 13; ++k) {
      const std::string value = std::to_string(i * k);
      v.SetSubItem(r, k, value);
      text += value.size();
    }
  }
  EXPECT_LE(v.MemoryBytes(), 2 * text + 64 * 100000);
}

TEST(ListView, PackedRowsAppendAsAddRowAddsThem) {
  // Packs of rows (an empty one among them, rows of a megabyte and wide offsets, more rows than
  // a block holds) appended after rows added one by one, then more added one by one, against
  // the same rows added one by one throughout.
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 30000; ++i)
    rows.push_back({"r" + std::to_string(i), std::string(i % 7, 'x'), std::to_string(i * 31)});
  rows[12345][1] = std::string(1 << 20, 'w');
  rows[20000][2] = std::string(70000, 'v');
  const auto cellsOf = [](const std::vector<std::string>& row) {
    return std::vector<std::string_view>(row.begin(), row.end());
  };
  ListView added("ListView1", {});
  AddColumns(added, 3);
  for (const auto& row : rows)
    added.AddRow(cellsOf(row));
  // The packs start where the rows added one by one end: after 100 rows their rows are copied,
  // after 4096 (whole chunks of rows) the first packs' rows are taken over as they are.
  for (const std::size_t first : {std::size_t{100}, std::size_t{4096}}) {
    SCOPED_TRACE(first);
    ListView appended("ListView1", {});
    AddColumns(appended, 3);
    Recorder rec;
    appended.SetObserver(&rec);
    const std::size_t bounds[] = {0, first, first + 8192, first + 8192, 25000, 29990, 30000};
    for (std::size_t i = 0; i < bounds[1]; ++i)
      appended.AddRow(cellsOf(rows[i]));
    std::vector<ListView::PackedRows> packs(std::size(bounds) - 3);
    for (std::size_t p = 0; p < packs.size(); ++p) {
      for (std::size_t i = bounds[p + 1]; i < bounds[p + 2]; ++i)
        packs[p].Add(cellsOf(rows[i]));
      packs[p].Trim();
    }
    rec.changes.clear();
    appended.AppendRows(packs);
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].kind, Change::Kind::RowsInserted);
    EXPECT_EQ(rec.changes[0].first, static_cast<std::int64_t>(first));
    EXPECT_EQ(rec.changes[0].count, static_cast<std::int64_t>(29990 - first));
    for (std::size_t i = bounds[5]; i < rows.size(); ++i)
      appended.AddRow(cellsOf(rows[i]));
    ASSERT_EQ(appended.RowCount(), added.RowCount());
    for (std::int64_t r = 1; r <= added.RowCount(); ++r)
      for (int c = 1; c <= 3; ++c)
        ASSERT_EQ(appended.Cell(r, c), added.Cell(r, c)) << r << ", " << c;
    appended.SetSubItem(30000, 1, "last");  // the newest row is rewritten in place
    EXPECT_EQ(appended.SubItem(30000, 1), "last");
    EXPECT_EQ(appended.SubItem(29999, 2), added.SubItem(29999, 2));
    appended.RemoveRow(5000);  // rows taken over move like any others
    EXPECT_EQ(appended.Cell(5000, 1), added.Cell(5001, 1));
    EXPECT_EQ(appended.Cell(29999, 3), added.Cell(30000, 3));
  }

  // Rows with more cells than the columns are refused whole, as AddRow refuses them.
  ListView narrow("ListView1", {});
  AddColumns(narrow, 2);
  std::vector<ListView::PackedRows> wide(2);
  wide[0].Add(cellsOf(rows[0]));
  wide[1].Add(cellsOf({"a", "b"}));
  EXPECT_EQ(testing::ErrorNumber([&] { narrow.AppendRows(wide); }), err::kInvalidPropertyValue);
  EXPECT_EQ(narrow.RowCount(), 0);
}

TEST(ListView, AWiderTableThanARowHoldsNamesTheLimit) {
  ListView v("ListView1", {});
  AddColumns(v, 70000);
  std::vector<std::string_view> cells(70000, "v");
  try {
    v.AddRow(cells);
    FAIL() << "a row of 70000 cells";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), err::kInvalidPropertyValue);
    EXPECT_EQ(e.description(),
              "Invalid property value: a list view row holds at most 65535 columns, this list "
              "view has 70000");
  }
  EXPECT_EQ(v.RowCount(), 0);
  cells.resize(65535);  // the most a row holds
  v.AddRow(cells);
  EXPECT_EQ(v.Cell(1, 65535), "v");
  // A sub-item beyond the columns is the plain error.
  try {
    v.SetSubItem(1, 70000, "x");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.description(), StandardDescription(err::kInvalidPropertyValue));
  }
}

}  // namespace
}  // namespace vx::forms
