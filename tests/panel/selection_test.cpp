// The selection buttons (ApplySelection) and the result table's click.
#include <algorithm>
#include <string>
#include <vector>

#include "actions_fixture.h"

namespace vx::testing {
namespace {

using SelectionTest = ActionsTest;

struct SelectionCase {
  std::string name;
  void (VXSearch::*button)();
  int rows;
  std::vector<int> before;  // selected rows before the click
  std::vector<bool> after;  // every row's state after it
  std::string caption;
};

TEST_F(SelectionTest, ButtonsSetEveryRowAndCount) {
  const SelectionCase cases[] = {
      {"select all",
       &VXSearch::SelectAll_Click,
       5,
       {2},
       {true, true, true, true, true},
       "5 Objects selected"},
      {"invert some",
       &VXSearch::Invert_Click,
       4,
       {1, 3},
       {false, true, false, true},
       "2 Objects selected"},
      {"invert none", &VXSearch::Invert_Click, 3, {}, {true, true, true}, "3 Objects selected"},
      {"invert all", &VXSearch::Invert_Click, 2, {1, 2}, {false, false}, "0 Objects selected"},
      {"clear all",
       &VXSearch::ClearAll_Click,
       3,
       {1, 3},
       {false, false, false},
       "0 Objects selected"},
      {"empty table", &VXSearch::SelectAll_Click, 0, {}, {}, "0 Objects selected"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    ui = HeadlessUi();
    PlainLayer(c.rows);
    SelectRows(c.before);
    Panel().ListView1.LoseFocus();
    StartLog();
    (Panel().*c.button)();
    EXPECT_EQ(Selection(), c.after);
    EXPECT_EQ(Panel().FoundObjects.Caption(), c.caption);
    EXPECT_EQ(Panel().SelectedCount, std::count(c.after.begin(), c.after.end(), true));
    EXPECT_EQ(Log({"KXRender"}),
              (std::vector<std::string>{"KXRender.SetRenderLock 1", "KXRender.SetRenderLock 0"}));
    EXPECT_EQ(ui.pointerHistory.back(), kPointerDefault);
    EXPECT_EQ(ui.pointerHistory[ui.pointerHistory.size() - 2], kPointerHourglass);
    EXPECT_TRUE(Panel().ListView1.HasFocus());
  }
}

TEST_F(SelectionTest, AModeOutsideTheThreeClears) {
  PlainLayer(3);
  SelectRows({1, 2});
  Panel().ApplySelection(9);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
}

TEST_F(SelectionTest, TableClickCountsWithATrailingBlankAndTouchesNothingElse) {
  PlainLayer(5);
  for (int r : {1, 2, 5})
    Panel().ListView1.SetSelected(r, true);
  Panel().ListView1.LoseFocus();
  const auto pointers = ui.pointerHistory.size();
  StartLog();
  Panel().ListView1_Click();
  EXPECT_EQ(Panel().FoundObjects.Caption(), "3 Objects selected ");
  EXPECT_EQ(Panel().SelectedCount, 3);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(ui.pointerHistory.size(), pointers);
  EXPECT_FALSE(Panel().ListView1.HasFocus());
}

TEST_F(SelectionTest, TableClickCountsBeyondSixteenBits) {
  const ItemId layer = Tree().AddGroup(0, "Big");
  const std::string text = AttributeText({{"N", "1,5", "1"}});
  for (int i = 0; i < 40000; ++i)
    Feature(layer, "b" + std::to_string(i), text);
  Assign(layer);
  for (std::int64_t r = 1; r <= 40000; ++r)
    Panel().ListView1.SetSelected(r, true);
  Panel().ListView1_Click();
  EXPECT_EQ(Panel().SelectedCount, 40000);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "40000 Objects selected ");
}

TEST_F(SelectionTest, AFailingRenderLockLeavesTheTableAndPointerAlone) {
  PlainLayer(3);
  host->Faults().FailAlways("KXRender.SetRenderLock");
  EXPECT_EQ(ErrorNumber([&] { Panel().SelectAll_Click(); }), err::kInvalidProcedureCall);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(ui.MousePointer(), kPointerDefault);
}

}  // namespace
}  // namespace vx::testing
