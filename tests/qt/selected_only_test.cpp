// Show Selected Rows Only: the table shows the selected rows alone, in the order shown, and
// follows the selection made elsewhere; its own clicks and keys select among the rows shown;
// the panel's list keeps every row.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "app/qt/result_table_view.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// The first column's cells the model shows, in order.
std::vector<std::string> Shown(const ResultTableModel& model) {
  std::vector<std::string> cells;
  for (int r = 0; r < model.rowCount(); ++r)
    cells.push_back(model.data(model.index(r, 0), Qt::DisplayRole).toString().toStdString());
  return cells;
}

TEST(SelectedOnly, TheModelShowsTheSelectedRowsAndFollowsTheSelection) {
  App();
  forms::ListView list{"ListView1", {}};
  ResultTableModel model{list};
  Forward forward{model};
  list.SetObserver(&forward);
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
  list.AddColumn("name");
  {
    forms::ListView::UpdateBatch batch(list);
    for (const char* name : {"e", "b", "d", "a", "c"}) {
      const std::string_view cells[] = {name};
      list.AddRow(cells);
    }
  }
  const auto select = [&](std::initializer_list<int> rows) {
    forms::ListView::UpdateBatch batch(list);
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, std::find(rows.begin(), rows.end(), r) != rows.end());
  };
  using Cells = std::vector<std::string>;
  const struct {
    const char* step;
    std::function<void()> act;
    Cells shown;
  } steps[] = {
      {"on",
       [&] {
         select({2, 3, 5}), model.SetSelectedOnly(true);
       },
       {"b", "d", "c"}},
      {"sorted", [&] { model.SortBy(0, Qt::AscendingOrder); }, {"b", "c", "d"}},
      {"another selection",
       [&] {
         select({1, 4});
       },
       {"a", "e"}},
      {"held: the rows stay, their highlight follows",
       [&] {
         const FilterHold hold(model);
         select({4});
       },
       {"a", "e"}},
      {"a row removed", [&] { list.RemoveRow(4); }, {}},
      {"everything selected",
       [&] {
         select({1, 2, 3, 4});
       },
       {"b", "c", "d", "e"}},
      {"back to the list's order", [&] { model.ClearSort(); }, {"e", "b", "d", "c"}},
      {"off", [&] { select({2}), model.SetSelectedOnly(false); }, {"e", "b", "d", "c"}},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(Shown(model), s.shown) << s.step;
    // Each row shown maps to its list row and back.
    for (int r = 0; r < model.rowCount(); ++r)
      EXPECT_EQ(model.ViewRow(model.ListRow(r)), r) << s.step;
  }
  // Held, the unselected row is shown without the highlight; the list keeps every row.
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_TRUE(list.Selected(2));
  EXPECT_EQ(model.ViewRow(1), model.SelectedOnly() ? -1 : 0);
}

TEST_F(ViewerTest, ShowSelectedRowsOnlyFiltersThePanelsTableAndKeepsItsRows) {
  LoadSample();
  V().Show(true);
  VXSearch& panel = V().Panel();
  ResultTableView& table = V().PanelView().Table();
  const auto execute = [&](const char* query) {
    panel.Query.SetText(query);
    V().PanelView().Run([&] { panel.NewSearch_Click(); });
  };
  execute("[population] >= 5000000");
  QAction& only = table.SelectedOnlyAction();
  ASSERT_TRUE(table.actions().contains(&only)) << "on the table's context menu";
  only.trigger();
  EXPECT_EQ(table.model()->rowCount(), 46);
  EXPECT_EQ(panel.ListView1.RowCount(), 2000);
  EXPECT_TRUE(V().Main()
                  .statusBar()
                  ->findChild<QLabel*>("SelectionStatus")
                  ->text()
                  .contains("shows them only"));
  // A click selects one of the rows shown; the others stay in view.
  const QPoint second = table.visualRect(table.model()->index(1, 2)).center();
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, second);
  std::int64_t selected = 0;
  for (std::int64_t r = 1; r <= panel.ListView1.RowCount(); ++r)
    selected += panel.ListView1.Selected(r);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(table.model()->rowCount(), 46);
  EXPECT_EQ(table.CopySelectedRows(), 1);
  // A query shows what it selected.
  execute("[country] #EQUALS# 'JP'");
  EXPECT_EQ(table.model()->rowCount(), 96);
  only.trigger();
  EXPECT_EQ(table.model()->rowCount(), 2000);
}

}  // namespace
}  // namespace vx::qt::testing
