// A failing host: the panel's busy state (render lock, pointer, list visibility) comes back
// after any failure, and creating or destroying the panel never leaves a half-made connection.
#include <algorithm>
#include <functional>

#include "actions/action_guards.h"
#include "fault_rig.h"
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

// A lock, a suspension of the tree updates or a raise of parameter 500 that the host refuses
// is not the panel's to undo: someone else may hold one, and an undo would end theirs.
TEST(HostFaultTakes, AFailedTakeIsNotAnsweredWithAnUndo) {
  struct Case {
    std::string name;
    std::function<void(Rig&)> prepare;
    std::function<void(Rig&)> run;
    std::string_view take;  // the operation that fails on its next call
  };
  const auto assigned = [](Rig& r) { r.Assign(); };
  const auto selected = [](Rig& r) { r.Selected(); };
  const Case cases[] = {
      {"assignment", [](Rig&) {}, [](Rig& r) { r.Assign(); }, "KXRender.SetRenderLock"},
      {"query", assigned,
       [](Rig& r) {
         r.panel->Query.SetText("[Pop] > 1");
         r.panel->NewSearch_Click();
       },
       "KXRender.SetRenderLock"},
      {"Select All", assigned, [](Rig& r) { r.panel->SelectAll_Click(); },
       "KXRender.SetRenderLock"},
      {"Hide Exclusive", selected, [](Rig& r) { r.panel->HideExclusive_Click(); },
       "KXRender.SetParam"},
      {"Edit", selected, [](Rig& r) { r.panel->Edit_Click(); }, "KXTree.EnableTreeUpdates"},
      {"Edit", selected, [](Rig& r) { r.panel->Edit_Click(); }, "KXRender.SetRenderLock"},
  };
  for (const Case& c : cases) {
    const std::string what = c.name + ", " + std::string(c.take);
    Rig rig(false);
    c.prepare(rig);
    // Someone else holds a lock, a suspension and a raised parameter 500.
    rig.host->SetRenderLock(1);
    rig.host->EnableTreeUpdates(0);
    rig.host->SetParam(kActionParam, Variant(std::int16_t{1}));
    rig.host->Faults().EnableCallLog(true);
    rig.host->Faults().FailOnCall(c.take, 1, {77, "Refused", "Host"});
    try {
      c.run(rig);
    } catch (const RuntimeError&) {  // the refusal may be the operation's error
    }
    EXPECT_EQ(rig.host->RenderLockDepth(), 1) << what;
    EXPECT_EQ(rig.host->TreeUpdatesSuspended(), 1) << what;
    EXPECT_EQ(rig.host->RenderParam(kActionParam), Variant(std::int16_t{1})) << what;
    EXPECT_EQ(rig.ui.MousePointer(), kPointerDefault) << what;
    // Nothing after the refused take but the undoing of the takes that succeeded before it.
    const std::vector<std::string>& log = rig.host->Faults().CallLog();
    const std::vector<std::string> calls(log.begin(), log.end());
    for (const std::string_view undo :
         {"KXRender.SetRenderLock 0", "KXTree.EnableTreeUpdates 1", "KXRender.SetParam 500 0"}) {
      const auto n = std::count(calls.begin(), calls.end(), std::string(undo));
      const std::string taken = undo == "KXRender.SetRenderLock 0" ? "KXRender.SetRenderLock 1"
                                : undo == "KXTree.EnableTreeUpdates 1"
                                    ? "KXTree.EnableTreeUpdates 0"
                                    : "KXRender.SetParam 500 1";
      const auto takes = std::count(calls.begin(), calls.end(), taken);
      const bool refused = taken.starts_with(c.take);
      EXPECT_EQ(n, takes - (refused ? 1 : 0)) << what << ": " << undo;
    }
  }
}

}  // namespace
}  // namespace vx::testing
