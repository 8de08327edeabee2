// The fault sweep: in every panel operation that calls the host, on a plain and an annotated
// layer, each host operation fails at its first, second, ... call (before or after its effect)
// until the panel operation no longer reaches that call, and at every call. After each run the
// host and the panel are back at rest: rendering unlocked, tree updates resumed, parameter 500
// at 0, the default pointer, no picking mode without a pick, the result list shown; and the
// panel still loads the layer.
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "actions/action_guards.h"
#include "fault_rig.h"

namespace vx::testing {
namespace {

// Every panel operation that calls the host, with the steps that bring the panel to where it
// starts.
struct PanelOperation {
  std::string name;
  std::function<void(Rig&)> prepare;
  std::function<void(Rig&)> run;
  bool movesItems = false;  // it moves or deletes the layer's items (the rows change)
  bool callsHost = true;    // it makes host calls at all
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
      {"Command1 (\"..\")", nothing, [](Rig& r) { r.panel->Command1_Click(); }},
      {"query", assigned,
       [](Rig& r) {
         r.panel->Query.SetText("[Pop] > 1 and [City] #contains# 'r'");
         r.panel->NewSearch_Click();
       }},
      {"pick button", [](Rig& r) { r.Picker(); }, [](Rig& r) { r.panel->GetPoint1_Click(); }},
      {"pick button during a pick", picking, [](Rig& r) { r.panel->GetPoint1_Click(); }},
      {"press with no pick", assigned, [](Rig& r) { r.host->LeftButtonDown(200, 150); }},
      {"first corner press", picking, [](Rig& r) { r.host->LeftButtonDown(160, 110); }},
      {"frame before the first corner", picking, frameAt(200, 150)},
      {"frame with the rubber band", banding, frameAt(240, 190)},
      {"second corner press", banding, [](Rig& r) { r.host->LeftButtonDown(240, 190); }},
      {"cancelling press", banding, [](Rig& r) { r.host->RightButtonDown(240, 190); }},
      {"whole pick", [](Rig& r) { r.Picker(); },
       [](Rig& r) {
         r.panel->GetPoint1_Click();
         r.host->LeftButtonDown(160, 110);
         r.host->SetMousePosition(240, 190);
         r.host->RenderFrame();
         r.host->LeftButtonDown(240, 190);
       }},
      {"add",
       [](Rig& r) {
         r.Picker();
         r.panel->X1Text.SetText("10");
         r.panel->Y1Text.SetText("50");
         r.panel->X2Text.SetText("20");
         r.panel->Y2Text.SetText("40");
       },
       [](Rig& r) { r.panel->PivotAdd_Click(); }, false, false},
      {"Select All", selected, [](Rig& r) { r.panel->SelectAll_Click(); }},
      {"Clear All", selected, [](Rig& r) { r.panel->ClearAll_Click(); }},
      {"Invert", selected, [](Rig& r) { r.panel->Invert_Click(); }},
      {"list click", selected, [](Rig& r) { r.panel->ListView1_Click(); }, false, false},
  };
  const char* const entries[] = {"Show Exclusive",   "Hide Exclusive", "Copy Selected",
                                 "Group Selected",   "Export",         "Edit",
                                 "Edit Annotations", "Delete"};
  for (int code = 0; code < static_cast<int>(std::size(entries)); ++code) {
    const auto click = [code](Rig& r) { r.panel->PerformMenuEntry_Click(code); };
    const bool moves = code == 3 || code == 4 || code == 7;
    const std::string name = std::string("Perform ") + entries[code];
    operations.push_back({name, selected, click, moves});
    operations.push_back({name + " twice", selected,
                          [click](Rig& r) {
                            click(r);
                            click(r);
                          },
                          moves});
    // The layer loaded again and the rows selected again in between.
    operations.push_back({name + " with a reload between", selected,
                          [click](Rig& r) {
                            click(r);
                            r.Selected();
                            click(r);
                          },
                          moves});
  }
  return operations;
}

// The calls that take something the panel gives back: a lock, a suspension, a raised
// parameter, the picking mode.
bool IsTake(std::string_view call) {
  return call == "KXRender.SetRenderLock 1" || call == "KXTree.EnableTreeUpdates 0" ||
         call == "KXRender.SetParam 500 1" || call == "KXWindow.SetMouseMode 1";
}

// The `n`th call of `operation` in `log`; empty when there were fewer.
std::string NthCall(const std::vector<std::string>& log, std::string_view operation,
                    std::uint64_t n) {
  for (const std::string& line : log)
    if ((line == operation || line.starts_with(std::string(operation) + " ")) && --n == 0)
      return line;
  return {};
}

// One way a host operation fails in the sweep.
struct Fault {
  std::uint64_t call;  // which call fails, from 1; 0 for every call
  viewer::Strike strike;
};

// Runs `op` once with `operation` failing as `fault` says and checks that nothing is left
// stuck. Returns whether the run reached the failing call.
bool RunWithFault(const PanelOperation& op, bool annotated, std::string_view operation,
                  Fault fault) {
  Rig rig(annotated);
  op.prepare(rig);
  const std::int32_t suspendedBefore = rig.host->TreeUpdatesSuspended();
  EXPECT_EQ(rig.host->RenderLockDepth(), 0) << op.name;
  viewer::FaultInjector& faults = rig.host->Faults();
  faults.EnableCallLog(true);
  const viewer::Failure failure{77, "Injected", "Host", fault.strike};
  if (fault.call == 0)
    faults.FailAlways(operation, failure);
  else
    faults.FailOnCall(operation, fault.call, failure);
  const std::string what =
      op.name + (annotated ? " (annotated layer), " : ", ") + std::string(operation) +
      (fault.call == 0 ? " every call" : " call " + std::to_string(fault.call)) +
      (fault.strike == viewer::Strike::After ? " after its effect" : "");
  try {
    op.run(rig);
  } catch (const RuntimeError&) {  // the operation may report the host's error
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
  const std::uint64_t calls = rig.CallsOf(operation);
  const bool reached = fault.call == 0 ? calls > 0 : calls >= fault.call;
  // A take the host reported as failed after doing it is the host's to answer for: the panel
  // does not undo a take it was told failed.
  const std::string struck = fault.call != 0 && fault.strike == viewer::Strike::After
                                 ? NthCall(faults.CallLog(), operation, fault.call)
                                 : std::string();
  const std::string misreported = IsTake(struck) ? struck : std::string();
  EXPECT_EQ(rig.host->RenderLockDepth(), misreported == "KXRender.SetRenderLock 1" ? 1 : 0) << what;
  EXPECT_EQ(rig.host->TreeUpdatesSuspended(),
            suspendedBefore + (misreported == "KXTree.EnableTreeUpdates 0" ? 1 : 0))
      << what;
  if (const auto param = rig.host->RenderParam(kActionParam)) {
    const std::int16_t expected = misreported == "KXRender.SetParam 500 1" ? 1 : 0;
    EXPECT_EQ(*param, Variant(expected)) << what;
  }
  EXPECT_EQ(rig.ui.MousePointer(), kPointerDefault) << what;
  EXPECT_TRUE(rig.panel->ListView1.Visible()) << what;
  // No picking mode is left without a pick, unless the host refuses every mode change.
  const bool modeRefused = fault.call == 0 && operation == "KXWindow.SetMouseMode";
  if (rig.panel->PickState == 0 && !modeRefused && misreported != "KXWindow.SetMouseMode 1") {
    EXPECT_EQ(rig.host->MouseMode(), 0) << what;
  }
  // The panel still works: the layer loads again, in full unless its items moved.
  faults.DisarmAll();
  EXPECT_EQ(ErrorNumber([&] { rig.Assign(); }), 0) << what;
  if (!op.movesItems) {
    EXPECT_EQ(rig.panel->ListView1.RowCount(), 3) << what;
  }
  return reached;
}

// How far N goes at the most: a panel operation that still reaches the Nth call beyond it is
// taken for one that never ends.
constexpr std::uint64_t kMaxCall = 400;

class FaultSweep : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(FaultSweep, AFailingHostLeavesNothingStuck) {
  const auto [index, annotated] = GetParam();
  const PanelOperation op = PanelOperations().at(index);
  std::size_t struck = 0;
  for (const std::string_view operation : viewer::kHostOperations) {
    for (const viewer::Strike strike : {viewer::Strike::Before, viewer::Strike::After}) {
      for (std::uint64_t n = 1;; ++n) {
        if (!RunWithFault(op, annotated, operation, {n, strike})) break;
        ++struck;
        ASSERT_LT(n, kMaxCall) << op.name << ", " << operation << ": the operation never ends";
      }
    }
    struck += RunWithFault(op, annotated, operation, {0, viewer::Strike::Before});
  }
  EXPECT_EQ(struck > 0, op.callsHost) << op.name;
}

// A test name from an operation's name: its letters and digits.
std::string SweepName(const ::testing::TestParamInfo<FaultSweep::ParamType>& info) {
  const std::vector<PanelOperation> operations = PanelOperations();
  std::string name;
  for (const char c : operations.at(std::get<0>(info.param)).name)
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
  return name + (std::get<1>(info.param) ? "_annotated" : "_plain");
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweep,
                         ::testing::Combine(::testing::Range(std::size_t{0},
                                                             PanelOperations().size()),
                                            ::testing::Bool()),
                         SweepName);

}  // namespace
}  // namespace vx::testing
