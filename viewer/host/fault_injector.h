// Test control over the reference host's operations: make chosen operations fail (for chosen
// items or objects, on the Nth call, or always) with a chosen error, and keep an optional log
// of every operation called. Operations are named "Interface.Operation", e.g.
// "KXTree.GetObject", "KXObject.GetAttributeText", "KXRender.SetRenderLock".
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/types.h"
#include "platform/error.h"

namespace vx::viewer {

// The source of the errors the reference host raises.
inline constexpr std::string_view kViewerErrorSource = "Kestrane.Viewer";

// Every operation of the host's interfaces, by the name faults and the call log use.
inline constexpr std::string_view kHostOperations[] = {
    "KX.Advise",
    "KX.Unadvise",
    "KXRender.SetRenderLock",
    "KXRender.SetParam",
    "KXWindow.SetMouseMode",
    "KXWindow.SetCursorFile",
    "KXWindow.GetMouseInfo",
    "KXWindow.GetViewRect",
    "KXWindow.PixelToWorld",
    "KXCreator.CreatePolygon",
    "KXCreator.ObjectIDToItemID",
    "KXTree.GetNextItem",
    "KXTree.IsGroup",
    "KXTree.GetObject",
    "KXTree.FindItem",
    "KXTree.CreateGroup",
    "KXTree.CreateSubGroup",
    "KXTree.MoveItem",
    "KXTree.DeleteItem",
    "KXTree.SetVisibility",
    "KXTree.GetClientData",
    "KXTree.SetClientData",
    "KXTree.GetLayer",
    "KXTree.EditItems",
    "KXTree.EnableTreeUpdates",
    "KXObject.GetPosition",
    "KXObject.GetObjectID",
    "KXObject.GetAttributeText",
    "KXPolygon.AddPoint",
    "KXPolygon.SetPoint",
    "KXItem.SetOption",
    "KXItem.SetParam",
    "KXShapeExporter.Export",
};

// Whether `operation` is one of kHostOperations.
bool IsHostOperation(std::string_view operation);

// When an armed fault raises its error, relative to what the call does.
enum class Strike : std::uint8_t {
  Before,  // the call fails before it does anything
  After,   // the call does everything it does (state changed, out values set), then fails
};

// The error an armed fault raises.
struct Failure {
  int number = err::kInvalidProcedureCall;               // the error number
  std::string description = "Injected host failure";     // the error's description
  std::string source = std::string(kViewerErrorSource);  // the error's source
  Strike strike = Strike::Before;                        // before or after the call's effect
};

// Arming a fault for a name that is not in kHostOperations throws std::invalid_argument, so that
// a misspelt operation cannot arm a fault that never strikes.
class FaultInjector {
 public:
  // Every call of `operation` fails.
  void FailAlways(std::string_view operation, Failure failure = {});
  // The `n`th call of `operation` (counting from 1, from now on) fails; the others succeed.
  void FailOnCall(std::string_view operation, std::uint64_t n, Failure failure = {});
  // Calls of `operation` on any of `items` fail (the item the operation acts on; for object
  // calls the object's item).
  void FailForItems(std::string_view operation, std::vector<ItemId> items, Failure failure = {});
  // Calls of `operation` on any of the objects with these ID texts fail (object calls, and
  // ObjectIDToItemID).
  void FailForObjects(std::string_view operation, std::vector<std::string> objectIds,
                      Failure failure = {});
  // Removes every fault armed for `operation`.
  void Disarm(std::string_view operation);
  // Removes every fault.
  void DisarmAll();

  // Starts (true) or stops recording the call log.
  void EnableCallLog(bool on);
  // The recorded calls, one line each: the operation name, then its arguments separated by
  // blanks (texts in double quotes), e.g. "KXTree.CreateSubGroup \"Shape\" 7".
  const std::vector<std::string>& CallLog() const { return log_; }
  // Empties the call log.
  void ClearCallLog() { log_.clear(); }

  // Whether any fault is armed or the log is on; when false an operation costs one test.
  bool Active() const noexcept { return active_; }
  // Called by an operation when Active(): logs the call (`arguments` already formatted) and
  // raises the error of the first armed fault that matches; when that fault strikes after the
  // call's effect, keeps its error pending instead and returns true, for the operation to
  // raise with RaisePending() as its last step.
  [[nodiscard]] bool Enter(std::string_view operation, ItemId item, std::string_view objectId,
                           std::string_view arguments);
  // Raises the error Enter left pending.
  [[noreturn]] void RaisePending();

 private:
  // When an armed fault strikes.
  enum class When : std::uint8_t { Always, OnCall, ForItems, ForObjects };
  // One armed fault.
  struct Rule {
    std::string operation;                    // the operation it applies to
    When when = When::Always;                 // its condition
    std::uint64_t n = 0;                      // for OnCall: which call fails
    std::uint64_t calls = 0;                  // calls of the operation seen since arming
    std::unordered_set<ItemId> items;         // for ForItems
    std::unordered_set<std::string> objects;  // for ForObjects
    Failure failure;                          // what it raises
  };
  // A rule for `operation` striking under `when`.
  static Rule MakeRule(std::string_view operation, When when, Failure failure);
  // Adds a rule and turns checking on.
  void Arm(Rule rule);
  // Recomputes active_.
  void Update() { active_ = logging_ || !rules_.empty(); }

  std::vector<Rule> rules_;              // armed faults, in arming order
  std::vector<std::string> log_;         // the call log
  std::optional<RuntimeError> pending_;  // the error of a fault striking after the call
  bool logging_ = false;                 // whether calls are logged
  bool active_ = false;                  // logging_ or any rule armed
};

}  // namespace vx::viewer
