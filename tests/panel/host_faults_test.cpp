// A failing host: the panel's busy state (render lock, pointer, list visibility) comes back
// after any failure, and creating or destroying the panel never leaves a half-made connection.
#include <functional>

#include "actions/action_guards.h"
#include "panel_fixture.h"

namespace vx::testing {
namespace {

using Strings = std::vector<std::string>;

class HostFaultTest : public PanelTest {
 protected:
  // A layer "aaa" with two cities, assigned to the panel.
  void LoadLayer() {
    layer = Tree().AddGroup(0, "aaa");
    Feature(layer, "p", AttributeText({{"City", "0,20", "Paris"}, {"Pop", "1,10", "2100000"}}));
    Feature(layer, "r", AttributeText({{"City", "0,20", "Rome"}, {"Pop", "1,10", "2800000"}}));
    Assign(layer);
    ui.messages.clear();
  }
  // The busy state is as it was before the operation.
  void ExpectNothingStuck(const std::string& what) {
    EXPECT_EQ(host->RenderLockDepth(), 0) << what;
    EXPECT_EQ(host->TreeUpdatesSuspended(), 0) << what;
    EXPECT_EQ(ui.MousePointer(), kPointerDefault) << what;
    EXPECT_TRUE(Panel().ListView1.Visible()) << what;
  }
  void RunQuery(const std::string& query) {
    Panel().Query.SetText(query);
    Panel().NewSearch_Click();
  }
  ItemId layer = 0;
};

TEST_F(HostFaultTest, AFailingUnlockIsTriedAgainSoRenderingIsNotLeftLocked) {
  LoadLayer();
  const auto assign = [this] { Assign(layer); };
  const auto dotDot = [this] { Panel().Command1_Click(); };
  const auto brokenTree = [this] {
    host->Faults().FailForItems("KXTree.GetObject", {layer + 1}, {91, "Broken", "Host"});
  };
  struct Case {
    std::string name;
    std::function<void()> arm;  // a fault beside the failing first unlock
    std::function<void()> run;
    int error;               // the error the operation reports; 0 for the query
    std::size_t queryBoxes;  // message boxes of the query's failure path
  };
  const Case cases[] = {
      {"assignment", nullptr, assign, 70, 0},
      {"dot-dot", nullptr, dotDot, 70, 0},
      // The reload fails on its own first; the unlock of its unwinding fails as well.
      {"failed assignment", brokenTree, assign, 91, 0},
      {"failed dot-dot", brokenTree, dotDot, 91, 0},
      {"query", nullptr, [this] { RunQuery("[Pop] > 1"); }, 0, 2},
      {"failed query", nullptr, [this] { RunQuery("[Pop] >"); }, 0, 2},
  };
  for (const Case& c : cases) {
    host->Faults().DisarmAll();
    Assign(layer);
    ui.messages.clear();
    if (c.arm) c.arm();
    // Counting from now: call 1 locks, call 2 is the first unlock.
    host->Faults().FailOnCall("KXRender.SetRenderLock", 2, {70, "Unlock refused", "Host"});
    EXPECT_EQ(ErrorNumber(c.run), c.error) << c.name;
    EXPECT_EQ(ui.messages.size(), c.queryBoxes) << c.name;
    ExpectNothingStuck(c.name);
  }
}

TEST_F(HostFaultTest, TheQuerysFailurePathUnlocksAfterTheFirstUnlockFailed) {
  LoadLayer();
  host->Faults().EnableCallLog(true);
  host->Faults().FailOnCall("KXRender.SetRenderLock", 2);
  RunQuery("[Pop] > 1");
  EXPECT_EQ(host->Faults().CallLog(),
            (Strings{"KXRender.SetRenderLock 1", "KXRender.SetRenderLock 0",
                     "KXRender.SetRenderLock 0"}));
  EXPECT_EQ(MessageTexts()[0],
            "Syntax error in query string. Please make sure to enter valid query");
  ExpectNothingStuck("query");
}

TEST_F(HostFaultTest, AFailingDisconnectAtDestructionIsNotFatal) {
  LoadLayer();
  host->Faults().FailAlways("KX.Unadvise");
  panel.reset();  // an error escaping the destructor would end the process here
  EXPECT_EQ(host->SinkCount(), 0u);
}

TEST_F(HostFaultTest, AFailedCreationLeavesNoConnection) {
  host->Faults().FailAlways("KX.Advise", {71, "No events", "Host"});
  EXPECT_EQ(ErrorNumber([&] { Panel(); }), 71);
  EXPECT_EQ(host->SinkCount(), 0u);

  // A failure after the connection was made disconnects again before the error leaves.
  host->Faults().DisarmAll();
  host->Faults().EnableCallLog(true);
  registry.Unregister(kXmlDocumentProgId);
  EXPECT_EQ(ErrorNumber([&] { Panel(); }), err::kCantCreateObject);
  EXPECT_EQ(host->Faults().CallLog(), (Strings{"KX.Advise", "KX.Unadvise"}));
  EXPECT_EQ(host->SinkCount(), 0u);
}

// One viewer with a layer "aaa" and a panel over it, made afresh for every fault so that
// nothing carries over from one case to the next. The layer holds two cities and a group with
// a third; an annotated one holds them in a group "features" beside a group "labels" of their
// labels. The camera shows the map (x and y 10..90) as in the picking tests: pixel (160, 110)
// is map point (30, 70), pixel (240, 190) is (70, 30). Questions are answered Yes and the save
// dialog gives a shapefile in the test's temporary folder.
struct Rig {
  explicit Rig(bool annotated) {
    viewer::RegisterHostObjects(registry, host);
    viewer::ObjectTree& tree = host->Tree();
    layer = tree.AddGroup(0, "aaa");
    tree.SetClientData(layer, "LayerBaseInfo", "aaa-schema");
    ItemId features = layer;
    ItemId labels = 0;
    if (annotated) {
      features = tree.AddGroup(layer, "features");
      labels = tree.AddGroup(layer, "labels");
    }
    City(features, labels, "p", "Paris", "2100000", 10, 10);
    City(features, labels, "r", "Rome", "2800000", 90, 90);
    City(tree.AddGroup(features, "more"), labels, "a", "Arles", "50000", 50, 50);
    panel = std::make_unique<VXSearch>(registry, ui);
    host->Window().SetCamera(viewer::Camera{50, 50, 0.5, 400, 300});
    ui.defaultAnswer = kAnswerYes;
    ui.defaultSavePath = ::testing::TempDir() + "vx_fault_table.shp";
  }
  void City(ItemId parent, ItemId labels, std::string id, std::string city, std::string pop,
            double x, double y) {
    viewer::ObjectTree& tree = host->Tree();
    const std::string label = labels != 0 ? "l" + id : std::string();
    const std::string text = AttributeText({{"City", "0,20", city}, {"Pop", "1,10", pop}}, label);
    tree.AddFeature(parent, id, viewer::FeatureData{id, x, y, 0, text});
    if (labels != 0) tree.AddAnnotation(labels, label, viewer::FeatureData{label, x, y, 0, label});
  }
  void Assign() { panel->SetLayerID(std::to_string(layer)); }
  // The layer assigned and the area picker shown, as choosing "# Pivot Location #" leaves it.
  void Picker() {
    Assign();
    panel->SearchAttribute.SetListIndex(0);
    panel->SearchAttribute_Click();
  }
  // The layer assigned and Paris and Rome selected by a query.
  void Selected() {
    Assign();
    panel->Query.SetText("[Pop] > 1000000");
    panel->NewSearch_Click();
  }
  // How often `operation` was called since the log was turned on.
  std::size_t CallsOf(std::string_view operation) const {
    std::size_t n = 0;
    for (const std::string& line : host->Faults().CallLog())
      if (line == operation || line.starts_with(std::string(operation) + " ")) ++n;
    return n;
  }
  ObjectRegistry registry;
  HeadlessUi ui;
  std::shared_ptr<viewer::ViewerHost> host = std::make_shared<viewer::ViewerHost>();
  std::unique_ptr<VXSearch> panel;
  ItemId layer = 0;
};

// Every panel operation that calls the host, with the steps that bring the panel to where it
// starts.
struct PanelOperation {
  std::string name;
  std::function<void(Rig&)> prepare;
  std::function<void(Rig&)> run;
  bool movesItems = false;  // it moves or deletes the layer's items (the rows change)
};

std::vector<PanelOperation> PanelOperations() {
  const auto nothing = [](Rig&) {};
  const auto assigned = [](Rig& r) { r.Assign(); };
  const auto selected = [](Rig& r) { r.Selected(); };
  const auto picking = [](Rig& r) {
    r.Picker();
    r.panel->GetPoint1_Click();
  };
  const auto banding = [picking](Rig& r) {
    picking(r);
    r.host->LeftButtonDown(160, 110);
  };
  const auto frameAt = [](std::int32_t x, std::int32_t y) {
    return [x, y](Rig& r) {
      r.host->SetMousePosition(x, y);
      r.host->RenderFrame();
    };
  };
  std::vector<PanelOperation> operations = {
      {"layer assignment", nothing, [](Rig& r) { r.Assign(); }},
      {"layer assignment over a loaded layer", assigned, [](Rig& r) { r.Assign(); }},
      {"\"..\"", nothing, [](Rig& r) { r.panel->Command1_Click(); }},
      {"query", assigned,
       [](Rig& r) {
         r.panel->Query.SetText("[Pop] > 1 and [City] #contains# 'r'");
         r.panel->NewSearch_Click();
       }},
      {"pick button", [](Rig& r) { r.Picker(); }, [](Rig& r) { r.panel->GetPoint1_Click(); }},
      {"press with no pick", assigned, [](Rig& r) { r.host->LeftButtonDown(200, 150); }},
      {"first corner press", picking, [](Rig& r) { r.host->LeftButtonDown(160, 110); }},
      {"frame before the first corner", picking, frameAt(200, 150)},
      {"frame with the rubber band", banding, frameAt(240, 190)},
      {"second corner press", banding, [](Rig& r) { r.host->LeftButtonDown(240, 190); }},
      {"cancelling press", banding, [](Rig& r) { r.host->RightButtonDown(240, 190); }},
      {"add",
       [](Rig& r) {
         r.Picker();
         r.panel->X1Text.SetText("10");
         r.panel->Y1Text.SetText("50");
         r.panel->X2Text.SetText("20");
         r.panel->Y2Text.SetText("40");
       },
       [](Rig& r) { r.panel->PivotAdd_Click(); }},
      {"Select All", selected, [](Rig& r) { r.panel->SelectAll_Click(); }},
      {"Clear All", selected, [](Rig& r) { r.panel->ClearAll_Click(); }},
      {"Invert", selected, [](Rig& r) { r.panel->Invert_Click(); }},
      {"list click", selected, [](Rig& r) { r.panel->ListView1_Click(); }},
  };
  const char* const entries[] = {"Show Exclusive",   "Hide Exclusive", "Copy Selected",
                                 "Group Selected",   "Export",         "Edit",
                                 "Edit Annotations", "Delete"};
  for (int code = 0; code < static_cast<int>(std::size(entries)); ++code)
    operations.push_back({std::string("Perform ") + entries[code], selected,
                          [code](Rig& r) { r.panel->PerformMenuEntry_Click(code); },
                          code == 3 || code == 4 || code == 7});
  return operations;
}

TEST(HostFaultTable, AFailingNthCallOfAnyHostOperationLeavesNothingStuck) {
  std::size_t struck = 0;
  for (const bool annotated : {false, true}) {
    for (const PanelOperation& op : PanelOperations()) {
      for (const std::string_view operation : viewer::kHostOperations) {
        for (const viewer::Strike strike : {viewer::Strike::Before, viewer::Strike::After}) {
          // N = 1, 2, ... until the operation no longer reaches the Nth call.
          for (std::uint64_t n = 1;; ++n) {
            Rig rig(annotated);
            op.prepare(rig);
            const std::int32_t suspendedBefore = rig.host->TreeUpdatesSuspended();
            ASSERT_EQ(rig.host->RenderLockDepth(), 0) << op.name;
            viewer::FaultInjector& faults = rig.host->Faults();
            faults.EnableCallLog(true);
            faults.FailOnCall(operation, n, {77, "Injected", "Host", strike});
            const std::string what = op.name + (annotated ? " (annotated layer), " : ", ") +
                                     std::string(operation) + " call " + std::to_string(n) +
                                     (strike == viewer::Strike::After ? " after its effect" : "");
            try {
              op.run(rig);
            } catch (const RuntimeError&) {  // the operation may report the host's error
            } catch (const std::exception& e) {
              ADD_FAILURE() << what << ": " << e.what();
            }
            const bool reached = rig.CallsOf(operation) >= n;
            EXPECT_EQ(rig.host->RenderLockDepth(), 0) << what;
            EXPECT_EQ(rig.host->TreeUpdatesSuspended(), suspendedBefore) << what;
            if (const auto param = rig.host->RenderParam(kActionParam)) {
              EXPECT_EQ(*param, Variant(std::int16_t{0})) << what;
            }
            EXPECT_EQ(rig.ui.MousePointer(), kPointerDefault) << what;
            EXPECT_TRUE(rig.panel->ListView1.Visible()) << what;
            // The panel still works: the layer loads again, in full unless its items moved.
            faults.DisarmAll();
            EXPECT_EQ(ErrorNumber([&] { rig.Assign(); }), 0) << what;
            if (!op.movesItems) {
              EXPECT_EQ(rig.panel->ListView1.RowCount(), 3) << what;
            }
            if (!reached) break;
            ++struck;
            ASSERT_LT(n, 100u) << what << ": the operation never ends";
          }
        }
      }
    }
  }
  EXPECT_GT(struck, 0u);
}

}  // namespace
}  // namespace vx::testing
