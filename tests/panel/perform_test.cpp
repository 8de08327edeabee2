// The Perform menu's actions on plain and annotated layers: guards, confirmations, the order
// of the host calls, failing calls, the result group and the edit list.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "actions_fixture.h"
#include "control/perform_entries.h"

namespace vx::testing {
namespace {

using PerformTest = ActionsTest;

// The handlers of the eight entries, in menu order.
constexpr void (VXSearch::*kEntries[])() = {
    &VXSearch::ShowExclusive_Click,   &VXSearch::HideExclusive_Click,
    &VXSearch::CopyCollection_Click,  &VXSearch::MoveCollection_Click,
    &VXSearch::ExportResult_Click,    &VXSearch::Edit_Click,
    &VXSearch::EditAnnotations_Click, &VXSearch::Delete_Click};

// With no row selected, each of the eight handlers must return before its first host call,
// question or file dialog.
TEST_F(PerformTest, NothingSelectedMeansNoActionAtAll) {
  PlainLayer(3);
  // With a path queued, an export that got past the guard would have an answer ready for its
  // dialog. The empty dialogTitles below shows that no dialog was opened.
  ui.savePaths.push_back("/tmp/never.shp");
  for (auto entry : kEntries) {
    StartLog();
    (Panel().*entry)();
    EXPECT_TRUE(Log().empty());
  }
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.dialogTitles.empty());
  EXPECT_EQ(RowIds().size(), 3u);
}

// Only the middle of three rows is selected, so the log shows both visibility values as well as
// the row order.
TEST_F(PerformTest, ShowExclusiveCallsTheHostInOrderFromTheLastRow) {
  PlainLayer(3);
  SelectRows({2});
  StartLog();
  Panel().ShowExclusive_Click();
  const std::string c1 = std::to_string(Item("c1")), c2 = std::to_string(Item("c2")),
                    c3 = std::to_string(Item("c3"));
  // Parameter 500, the tree updates and the render lock are set in this order before the rows and
  // undone in reverse after them. Rows are visited from last to first, and each object ID is
  // mapped to its item ID just before that item is used. Unselected rows get a call too: c2 is set
  // to 1, c3 and c1 to 0.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "KXRender.SetParam 500 1",
                       "KXTree.EnableTreeUpdates 0",
                       "KXRender.SetRenderLock 1",
                       "KXCreator.ObjectIDToItemID \"c3\"",
                       "KXTree.SetVisibility " + c3 + " 0",
                       "KXCreator.ObjectIDToItemID \"c2\"",
                       "KXTree.SetVisibility " + c2 + " 1",
                       "KXCreator.ObjectIDToItemID \"c1\"",
                       "KXTree.SetVisibility " + c1 + " 0",
                       "KXRender.SetRenderLock 0",
                       "KXTree.EnableTreeUpdates 1",
                       "KXRender.SetParam 500 0",
                   }));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false}));
  // The trailing space belongs to this caption. After rows are moved or deleted the expected
  // caption has none, so the comparison has to stay exact.
  EXPECT_EQ(Panel().FoundObjects.Caption(), "1 Objects selected ");
  EXPECT_EQ(ui.pointerHistory.back(), kPointerDefault);
  EXPECT_TRUE(Panel().ListView1.HasFocus());
  ExpectAtRest();
}

// Both exclusive entries act on all rows: one shows the selected objects and hides the rest, the
// other does the opposite. On an annotated layer the annotation follows its object.
TEST_F(PerformTest, ExclusiveVisibilityOnBothKindsOfLayer) {
  struct Case {
    std::string name;
    void (VXSearch::*entry)();
    bool annotated;
  } cases[] = {
      {"show, plain", &VXSearch::ShowExclusive_Click, false},
      {"hide, plain", &VXSearch::HideExclusive_Click, false},
      {"show, annotated", &VXSearch::ShowExclusive_Click, true},
      {"hide, annotated", &VXSearch::HideExclusive_Click, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old panel was built against the previous host. Dropping it makes the next Panel() call
    // build a new one, after the registry has been pointed at the new host.
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    const std::string prefix = c.annotated ? "t" : "c";
    if (c.annotated)
      AnnotatedLayer(5);
    else
      PlainLayer(5);
    for (int i : {1, 3, 5})  // start hidden, so that both directions show
      Tree().SetVisible(Item(prefix + std::to_string(i)), false);
    SelectRows({2, 4});
    (Panel().*c.entry)();
    const bool show = c.entry == &VXSearch::ShowExclusive_Click;
    for (int i = 1; i <= 5; ++i) {
      const bool selected = i == 2 || i == 4;
      // For the show entry rows 2 and 4 give true == true and are visible, while 1, 3 and 5 are
      // hidden. For the hide entry row 2 gives true == false and is hidden, and row 1 gives false
      // == false, so it must have been made visible from its hidden start.
      EXPECT_EQ(Tree().Visible(Item(prefix + std::to_string(i))), selected == show) << i;
      if (c.annotated) {
        EXPECT_EQ(Tree().Visible(Item("l" + std::to_string(i))), selected == show) << i;
      }
    }
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, true, false}));
    ExpectAtRest();
  }
}

// Moving and deleting ask before they touch the host. After No, the rows, the objects, the
// selection count and the host state must all be as they were.
TEST_F(PerformTest, ConfirmationsAnsweredNoChangeNothing) {
  struct Case {
    void (VXSearch::*entry)();
    std::string title, text;
  } cases[] = {
      {&VXSearch::MoveCollection_Click, "Move Objects",
       "Are you sure you want to move selected items to new group?"},
      {&VXSearch::Delete_Click, "Delete Objects",
       "Are you sure you want to delete selected items ?"},
  };
  const ItemId layer = PlainLayer(3);
  SelectRows({1, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ui.messages.clear();
    ui.answers.push_back(kAnswerNo);
    // Logging starts after the layer and the selection are in place, so an empty log speaks for
    // the handler alone.
    StartLog();
    (Panel().*c.entry)();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, c.title);
    EXPECT_EQ(ui.messages[0].text, c.text);
    EXPECT_EQ(ui.messages[0].buttons, kMsgYesNo);  // Yes and No, Yes the default, no icon
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(Panel().FoundObjects.Caption(), "2 Objects selected ");
  }
}

TEST_F(PerformTest, GroupSelectedOnAPlainLayerAfterAQuery) {
  const ItemId layer = PlainLayer(4);
  Panel().Query.SetText("[Pop] >= 2000 AND [Pop] <> 3000");
  Panel().NewSearch_Click();
  ASSERT_EQ(Selection(), (std::vector<bool>{false, true, false, true}));
  Panel().MoveCollection_Click();
  const ItemId group = Tree().FindByName("AttributeResult_[Pop] >= 2000 AND [Pop] <> 3000");
  ASSERT_NE(group, 0);
  EXPECT_EQ(Tree().Parent(group), 0);
  // In the table's order, although the rows are visited from the last.
  EXPECT_EQ(ObjectsIn(group), (std::vector<std::string>{"c2", "c4"}));
  EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c3"}));
  EXPECT_EQ(Tree().ClientData(group, "LayerBaseInfo"), "cities-schema");
  EXPECT_EQ(Tree().LayerParam(layer, 5300), group);
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"c1", "c3"}));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false}));
  EXPECT_EQ(Panel().SelectedCount, 0);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
  ExpectAtRest();
}

TEST_F(PerformTest, GroupSelectedOnAnAnnotatedLayerSplitsShapesAndAnnotations) {
  const ItemId layer = AnnotatedLayer(4, {3});
  SelectRows({1, 3, 4});
  Panel().MoveCollection_Click();
  const ItemId group = Tree().FindByName("AttributeResult_");  // no query was run
  ASSERT_NE(group, 0);
  const std::vector<ItemId> parts = Tree().Children(group);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(Tree().Name(parts[0]), "Shape");
  EXPECT_EQ(Tree().Name(parts[1]), "Annotations");
  EXPECT_EQ(ObjectsIn(parts[0]), (std::vector<std::string>{"t1", "t3", "t4"}));
  EXPECT_EQ(ObjectsIn(parts[1]), (std::vector<std::string>{"l1", "l4"}));
  EXPECT_EQ(ObjectsIn(labels), (std::vector<std::string>{"l2", "l3"}));
  // The layer information comes from the layer group as assigned, not from its inner group.
  EXPECT_EQ(Tree().ClientData(group, "LayerBaseInfo"), "towns-schema");
  EXPECT_EQ(Tree().LayerParam(layer, 5300), group);
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"t2"}));
  ExpectAtRest();
}

TEST_F(PerformTest, AFailureInTheResultGroupsCreationIsSkipped) {
  // Two annotated rows, both selected; what each failure leaves, by object ID or group name.
  // Nothing is ever moved to the top of the tree: without the result group the objects and
  // their rows stay, without "Annotations" the labels stay, and the failure is shown.
  struct Case {
    std::string operation;
    std::uint64_t call;               // which call of the operation fails
    std::vector<std::string> group;   // the result group's children ("-": no group)
    std::vector<std::string> shape;   // the "Shape" subgroup's children
    std::vector<std::string> notes;   // the "Annotations" subgroup's children
    std::vector<std::string> labels;  // what stays in the layer's group of labels
    bool param;                       // parameter 5300 set on the layer
    std::vector<std::string> rows;    // the rows left in the table
    bool shown;                       // the failure is shown in a box
  } cases[] = {
      {"KXTree.CreateGroup", 1, {"-"}, {}, {}, {"l1", "l2"}, true, {"t1", "t2"}, true},
      {"KXTree.GetClientData",
       1,
       {"Shape", "Annotations"},
       {"t1", "t2"},
       {"l1", "l2"},
       {},
       true,
       {},
       false},
      {"KXTree.SetClientData",
       1,
       {"Shape", "Annotations"},
       {"t1", "t2"},
       {"l1", "l2"},
       {},
       true,
       {},
       false},
      {"KXTree.CreateSubGroup",
       1,
       {"Annotations", "t1", "t2"},
       {},
       {"l1", "l2"},
       {},
       true,
       {},
       false},
      {"KXTree.CreateSubGroup", 2, {"Shape"}, {"t1", "t2"}, {}, {"l1", "l2"}, true, {}, true},
      {"KXTree.GetLayer",
       1,
       {"Shape", "Annotations"},
       {"t1", "t2"},
       {"l1", "l2"},
       {},
       false,
       {},
       false},
      {"KXItem.SetParam",
       1,
       {"Shape", "Annotations"},
       {"t1", "t2"},
       {"l1", "l2"},
       {},
       false,
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation + " #" + std::to_string(c.call));
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    const ItemId layer = AnnotatedLayer(2);
    SelectRows({1, 2});
    host->Faults().FailOnCall(c.operation, c.call);
    ui.messages.clear();
    Panel().MoveCollection_Click();
    std::vector<std::string> shown;
    for (const HeadlessUi::Message& m : ui.messages)
      if (m.buttons == kMsgOkOnly) shown.push_back(m.text);
    const ItemId group = Tree().FindByName("AttributeResult_");
    if (c.group == std::vector<std::string>{"-"}) {
      EXPECT_EQ(group, 0);
    } else {
      ASSERT_NE(group, 0);
      EXPECT_EQ(ObjectsIn(group), c.group);
    }
    EXPECT_EQ(ObjectsNamed("Shape"), c.shape);
    EXPECT_EQ(ObjectsNamed("Annotations"), c.notes);
    std::vector<std::string> top = ObjectsIn(0);
    std::erase(top, "AttributeResult_");
    EXPECT_EQ(top, (std::vector<std::string>{"Towns"}));
    EXPECT_EQ(ObjectsIn(labels), c.labels);
    if (c.group == std::vector<std::string>{"-"}) {
      EXPECT_EQ(ObjectsIn(features), (std::vector<std::string>{"t1", "t2"}));
    }
    const bool hasInfo = c.operation != "KXTree.GetClientData" &&
                         c.operation != "KXTree.SetClientData" && group != 0;
    EXPECT_EQ(Tree().ClientData(group, "LayerBaseInfo"), hasInfo ? "towns-schema" : "");
    EXPECT_EQ(Tree().LayerParam(layer, 5300).has_value(), c.param);
    EXPECT_EQ(RowIds(), c.rows);
    // The rows that stayed keep their selection and the count; the others went with it.
    EXPECT_EQ(Panel().SelectedCount, static_cast<std::int64_t>(c.rows.size()));
    EXPECT_EQ(shown, c.shown ? std::vector<std::string>{"Injected host failureKestrane.Viewer"}
                             : std::vector<std::string>{});
    ExpectAtRest();
  }
}

TEST_F(PerformTest, AFailedReloadLeavesNoRowOfThePreviousLayerToActOn) {
  // An annotated layer with both rows selected; a reload fails at each of its first host calls,
  // through the assignment of the same layer and through ".." to another one, before its rows
  // could be replaced. Whatever the actions are then asked to do, no item moves or goes.
  const struct {
    std::string operation;
    bool dotDot;
  } cases[] = {
      {"KXRender.SetRenderLock", false},
      {"KXTree.GetNextItem", false},
      {"KXTree.IsGroup", false},
      {"KXRender.SetRenderLock", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation + (c.dotDot ? " (..)" : ""));
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    ui = HeadlessUi();
    const ItemId layer = AnnotatedLayer(2);
    if (c.dotDot) Tree().AddGroup(0, "aaa");  // the layer ".." goes to
    SelectRows({1, 2});
    ASSERT_EQ(Panel().SelectedCount, 2);
    host->Faults().FailOnCall(c.operation, 1);
    EXPECT_NE(ErrorNumber([&] {
                if (c.dotDot)
                  Panel().Command1_Click();
                else
                  Assign(layer);
              }),
              0);
    host->Faults().DisarmAll();
    EXPECT_TRUE(RowIds().empty());
    EXPECT_EQ(Panel().SelectedCount, 0);
    EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
    // A user's Select All and every action, answered Yes, with a file to export to.
    ui.defaultAnswer = kAnswerYes;
    ui.defaultSavePath = ::testing::TempDir() + "vx_stale_rows.shp";
    Panel().SelectAll_Click();
    StartLog();
    for (auto entry : kEntries)
      (Panel().*entry)();
    EXPECT_TRUE(Log({"KXTree.MoveItem", "KXTree.DeleteItem", "KXTree.CreateGroup",
                     "KXShapeExporter", "KXTree.EditItems"})
                    .empty());
    EXPECT_EQ(ObjectsIn(features), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(ObjectsIn(labels), (std::vector<std::string>{"l1", "l2"}));
    EXPECT_FALSE(std::filesystem::exists(ui.defaultSavePath));
    // The layer loads again once the host works.
    Assign(layer);
    EXPECT_EQ(RowIds(), (std::vector<std::string>{"t1", "t2"}));
  }
}

TEST_F(PerformTest, AFailingCallInTheRowLoopSkipsOnlyThatStep) {
  struct Case {
    std::string name;
    void (VXSearch::*entry)();
    std::string operation;
    std::vector<std::string> rowsAfter;
  } cases[] = {
      {"visibility", &VXSearch::ShowExclusive_Click, "KXTree.SetVisibility", {"t1", "t2", "t3"}},
      {"move", &VXSearch::MoveCollection_Click, "KXTree.MoveItem", {}},
      {"delete", &VXSearch::Delete_Click, "KXTree.DeleteItem", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    AnnotatedLayer(3);
    SelectRows({1, 2, 3});
    for (int i : {1, 2, 3}) {  // start hidden, so that showing them shows
      Tree().SetVisible(Item("t" + std::to_string(i)), false);
      Tree().SetVisible(Item("l" + std::to_string(i)), false);
    }
    // Row 2's object fails; its annotation and the other rows still get their effect.
    host->Faults().FailForItems(c.operation, {Item("t2")});
    (Panel().*c.entry)();
    EXPECT_EQ(RowIds(), c.rowsAfter);
    if (c.operation == "KXTree.SetVisibility") {
      EXPECT_TRUE(Tree().Visible(Item("t1")));
      EXPECT_FALSE(Tree().Visible(Item("t2")));
      EXPECT_TRUE(Tree().Visible(Item("l2")));
      EXPECT_TRUE(Tree().Visible(Item("t3")));
    } else if (c.operation == "KXTree.MoveItem") {
      EXPECT_EQ(Tree().Parent(Item("t2")), features);
      EXPECT_EQ(ObjectsNamed("Shape"), (std::vector<std::string>{"t1", "t3"}));
      EXPECT_EQ(ObjectsNamed("Annotations"), (std::vector<std::string>{"l1", "l2", "l3"}));
    } else {
      EXPECT_EQ(ObjectsIn(features), (std::vector<std::string>{"t2"}));
      EXPECT_TRUE(ObjectsIn(labels).empty());
    }
    EXPECT_LE(ui.messages.size(), 1u);  // only the confirmation
    ui.messages.clear();
    ExpectAtRest();
  }
}

// A failed mapping differs from a failed delete: without an item ID the whole row is skipped and
// stays in the table. If only the annotation cannot be mapped, the object and its row still go.
TEST_F(PerformTest, RowsThatCannotBeMappedStayAndKeepTheirAnnotations) {
  AnnotatedLayer(4);
  SelectRows({1, 2, 3, 4});
  host->Faults().FailForObjects("KXCreator.ObjectIDToItemID", {"t2", "l3"});
  Panel().Delete_Click();
  // t2 unmapped: skipped, stays with its label; l3 unmapped: t3 goes, its label stays.
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"t2"}));
  EXPECT_EQ(ObjectsIn(features), (std::vector<std::string>{"t2"}));
  EXPECT_EQ(ObjectsIn(labels), (std::vector<std::string>{"l2", "l3"}));
  // The count drops to 0 although the row of t2 is still in the table.
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
}

TEST_F(PerformTest, DeleteRemovesObjectsAnnotationsAndRows) {
  for (bool annotated : {false, true}) {
    SCOPED_TRACE(annotated ? "annotated" : "plain");
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    if (annotated)
      AnnotatedLayer(4);
    else
      PlainLayer(4);
    const std::size_t before = Tree().Size();
    SelectRows({1, 2, 4});
    Panel().Delete_Click();
    // Three rows are selected. Each one removes a single item on a plain layer, and a feature plus
    // its label on an annotated one, which makes 3 or 6.
    EXPECT_EQ(Tree().Size(), before - (annotated ? 6 : 3));
    EXPECT_EQ(RowIds(), (std::vector<std::string>{annotated ? "t3" : "c3"}));
    EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
    EXPECT_EQ(Panel().SelectedCount, 0);
    ExpectAtRest();
  }
}

// Both edit entries hand the host one list in visit order, from the last selected row to the
// first.
TEST_F(PerformTest, EditListsItemsInVisitOrderCutToWhatWasCollected) {
  AnnotatedLayer(6, {3});
  SelectRows({1, 3, 6});
  StartLog();
  Panel().Edit_Click();
  EXPECT_EQ(host->EditSet(), (std::vector<ItemId>{Item("t6"), Item("t3"), Item("t1")}));
  Panel().EditAnnotations_Click();
  // Three rows are selected but row 3 yields no annotation, so the list has two entries, with no
  // gap or zero ID for the missing one. It also replaces the earlier edit set instead of adding to
  // it.
  EXPECT_EQ(host->EditSet(), (std::vector<ItemId>{Item("l6"), Item("l1")}));
  EXPECT_EQ(Log({"KXTree.EditItems"}).size(), 2u);
  // Editing keeps the rows and their selection, which is why the second entry could work on the
  // same three rows.
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true, false, false, true}));
  EXPECT_EQ(Panel().FoundObjects.Caption(), "3 Objects selected ");
  ExpectAtRest();
}

// An empty list can come about in two ways: selected rows without annotations, or objects that
// cannot be mapped. Neither may reach EditItems.
TEST_F(PerformTest, EditWithNothingCollectedDoesNotCallTheHost) {
  AnnotatedLayer(3, {1, 2, 3});
  SelectRows({2});
  StartLog();
  Panel().EditAnnotations_Click();
  EXPECT_TRUE(Log({"KXTree.EditItems"}).empty());
  EXPECT_FALSE(Log({"KXTree.EnableTreeUpdates 0"}).empty());  // the common steps still ran
  host->Faults().FailForObjects("KXCreator.ObjectIDToItemID", {"t2"});
  Panel().Edit_Click();
  EXPECT_TRUE(Log({"KXTree.EditItems"}).empty());
  ExpectAtRest();
}

// Copying has no effect on objects. It still goes through the preparation and restoring that the
// Perform actions share.
TEST_F(PerformTest, CopySelectedRunsOnlyTheCommonSteps) {
  const ItemId layer = PlainLayer(2);
  SelectRows({1});
  StartLog();
  Panel().CopyCollection_Click();
  EXPECT_TRUE(Log({"KXTree.MoveItem", "KXTree.DeleteItem", "KXTree.SetVisibility",
                   "KXTree.CreateGroup", "KXTree.EditItems"})
                  .empty());
  // The "KXRender" filter also matches SetParam, so the list shows that copying never sets
  // parameter 500 to 1, as showing exclusively does. The final reset to 0 runs all the same.
  EXPECT_EQ(Log({"KXTree.EnableTreeUpdates", "KXRender"}),
            (std::vector<std::string>{"KXTree.EnableTreeUpdates 0", "KXRender.SetRenderLock 1",
                                      "KXRender.SetRenderLock 0", "KXTree.EnableTreeUpdates 1",
                                      "KXRender.SetParam 500 0"}));
  EXPECT_EQ(ObjectsIn(layer).size(), 2u);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "1 Objects selected ");
}

// EditItems runs once, after the row loop. A failure there is caught and shown in a box, and
// nothing is raised to the caller.
TEST_F(PerformTest, AFailureAfterTheLoopIsShownAndEverythingIsRestored) {
  PlainLayer(2);
  SelectRows({1, 2});
  host->Faults().FailAlways("KXTree.EditItems",
                            viewer::Failure{13, "Edit refused", "Kestrane.Viewer"});
  EXPECT_EQ(ErrorNumber([&] { Panel().Edit_Click(); }), 0);
  // The box text is the error's description and source joined without a separator.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Edit refusedKestrane.Viewer"}));
  EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
  EXPECT_TRUE(Panel().ListView1.HasFocus());
  ExpectAtRest();
}

// Restoring goes on past a failed step: the error is shown, then the tree updates, parameter 500
// and the pointer are still put back.
TEST_F(PerformTest, AFailingReleaseStillRestoresTheRest) {
  PlainLayer(2);
  SelectRows({1});
  // The first call is the lock, the second the release.
  host->Faults().FailOnCall("KXRender.SetRenderLock", 2,
                            viewer::Failure{5, "Unlock failed", "Kestrane.Viewer"});
  Panel().HideExclusive_Click();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Unlock failedKestrane.Viewer"}));
  // The states are checked one by one, leaving out the render lock, whose release has just failed.
  EXPECT_EQ(host->TreeUpdatesSuspended(), 0);
  EXPECT_EQ(host->RenderParam(500), Variant(std::int16_t{0}));
  EXPECT_EQ(ui.MousePointer(), kPointerDefault);
}

// Before the loop an error is handled differently from one after it: it reaches the caller and no
// box is shown, yet the tree updates and parameter 500 are still restored.
TEST_F(PerformTest, AFailureBeforeTheLoopEndsTheActionWithNothingLeftSuspended) {
  PlainLayer(2);
  SelectRows({1});
  host->Faults().FailAlways("KXRender.SetRenderLock");
  EXPECT_EQ(ErrorNumber([&] { Panel().ShowExclusive_Click(); }), err::kInvalidProcedureCall);
  EXPECT_TRUE(ui.messages.empty());
  ExpectAtRest();
  EXPECT_EQ(host->RenderParam(500), Variant(std::int16_t{0}));
}

// Each entry of the Perform menu: the name command lines and scripts choose it by, its menu
// control, the caption the menu shows, the action code it runs and when a user can choose it.
TEST_F(PerformTest, EachEntryHasItsNameCaptionCodeAndAvailability) {
  const struct {
    std::string_view name, control, caption;
    std::int16_t code;
    bool shown, plain, annotated;  // shown; enabled on a plain layer, on an annotated one
  } expected[] = {
      {"show", "ShowExclusive", "Show Exclusive", 0, true, true, true},
      {"hide", "HideExclusive", "Hide Exclusive", 1, true, true, true},
      {"copy", "CopyCollection", "Copy Selected", 2, false, false, false},
      {"group", "MoveCollection", "Group Selected", 3, true, true, true},
      {"export", "ExportResult", "Export ...", 4, true, true, true},
      {"edit", "Edit", "Edit ...", 5, true, true, true},
      {"annotations", "EditAnnotations", "Edit Annotations ...", 6, true, false, true},
      {"delete", "Delete", "Delete", 7, true, true, true},
  };
  ASSERT_EQ(std::size(kPerformEntries), std::size(expected));
  PlainLayer(1);
  const std::vector<forms::Control*> plainMenu = Panel().PerformEntries();
  std::vector<bool> enabledOnPlain;
  for (const forms::Control* c : plainMenu)
    enabledOnPlain.push_back(c->Enabled());
  AnnotatedLayer(1);
  const std::vector<forms::Control*> menu = Panel().PerformEntries();
  ASSERT_EQ(menu.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const auto& x = expected[i];
    SCOPED_TRACE(x.name);
    const PerformEntry* entry = FindPerformEntry(x.name);
    ASSERT_EQ(entry, &kPerformEntries[i]);
    EXPECT_EQ(entry->control, x.control);
    EXPECT_EQ(entry->caption, x.caption);
    EXPECT_EQ(entry->code, x.code);
    // The menu shows it at its place, under its caption, as the form declares its control.
    EXPECT_EQ(menu[i], Panel().FindControl(x.control));
    EXPECT_EQ(menu[i]->Caption(), x.caption);
    EXPECT_EQ(menu[i]->Visible(), x.shown);
    EXPECT_EQ(enabledOnPlain[i], x.plain);
    EXPECT_EQ(menu[i]->Enabled(), x.annotated);
  }
  EXPECT_EQ(FindPerformEntry("Delete"), nullptr);
  EXPECT_EQ(kPerformNameList, "show|hide|copy|group|export|edit|annotations|delete");
}

TEST_F(PerformTest, ThePerformMenuRunsTheChosenEntryWhenItCanBeChosen) {
  PlainLayer(2);
  SelectRows({1});
  struct Case {
    // Zero-based position in the menu, in the same order as kEntries; -1 stands for a menu closed
    // without a choice.
    int choice;
    bool runs;
  } cases[] = {{3, true},    // Group Selected: its question appears
               {7, true},    // Delete: its question appears
               {2, false},   // Copy Selected is hidden
               {6, false},   // Edit Annotations is disabled on a plain layer
               {-1, false},  // nothing chosen
               {8, false}};  // no such entry
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    ui.messages.clear();
    // Answering No stops a chosen action at its question, so the layer and the selection stay
    // intact for the next case. The single message is the evidence that the entry ran.
    ui.answers.push_back(kAnswerNo);
    ui.popupChoices.push_back(c.choice);
    StartLog();
    Panel().PerformButton_Click();
    EXPECT_EQ(ui.messages.size(), c.runs ? 1u : 0u);
    // Cases that never ask leave their answer in the queue, where a later question would pick it
    // up.
    ui.answers.clear();
  }
  // Entry 0 asks nothing, so its effect is checked instead: row 1 is selected, and showing it
  // exclusively hides c2.
  ui.popupChoices.push_back(0);
  Panel().PerformButton_Click();
  EXPECT_FALSE(Tree().Visible(Item("c2")));
}

}  // namespace
}  // namespace vx::testing
