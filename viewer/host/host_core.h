// The state the reference host shares with the objects it hands out (feature handles,
// polygons, layer objects): the object tree, the fault injector and per-item options, plus the
// checks and error raising every host operation goes through.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/error.h"
#include "platform/variant.h"
#include "viewer/host/fault_injector.h"
#include "viewer/host/move_order.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// Appends one call-log argument: numbers as decimal text, texts in double quotes, variants by
// their value (Empty, Null, arrays in parentheses).
void AppendLogArgument(std::string& out, std::int32_t value);
void AppendLogArgument(std::string& out, double value);
void AppendLogArgument(std::string& out, std::string_view value);
void AppendLogArgument(std::string& out, const Variant& value);

// The error an operation raises once it has taken effect: that of a fault armed to strike
// after the call, kept by the injector, or none. Every operation ends with Raise() or
// Deliver(result).
class [[nodiscard]] PendingFault {
 public:
  PendingFault() = default;
  explicit PendingFault(FaultInjector* faults) : faults_(faults) {}
  // Raises the pending error, if any.
  void Raise() const {
    if (faults_) [[unlikely]]
      faults_->RaisePending();
  }
  // Raises the pending error, if any; else gives back the operation's result.
  template <typename T>
  T Deliver(T result) const {
    Raise();
    return result;
  }

 private:
  FaultInjector* faults_ = nullptr;  // the injector holding the error; nullptr for none
};

// What the shape export plug-in last wrote, for the viewer to tell the user.
struct ExportResult {
  std::string path;          // the shapefile
  std::size_t features = 0;  // features written to it
  std::uint64_t serial = 0;  // counts the exports done: 0 before the first
};

struct HostCore {
  ObjectTree tree;                                   // the viewer's items
  FaultInjector faults;                              // test-armed failures and the call log
  std::unordered_map<ItemId, std::int32_t> options;  // the last KXItem option set per item
  ExportResult lastExport;                           // the plug-in's last export written
  MoveOrder moves;                                   // where MoveItem puts an item
  // Tells the user, one line, what an operation found and left as it is (a staging folder of
  // another user's beside an export); not told when empty.
  std::function<void(const std::string&)> onNotice;

  // The entry check of an operation: nothing when no fault is armed and the log is off;
  // otherwise logs the call and raises an armed fault, or, for a fault that strikes after the
  // call's effect, returns it pending. `item` and `objectId` are what the operation acts on
  // (0 / empty when nothing).
  template <typename... Args>
  PendingFault Enter(std::string_view operation, ItemId item, std::string_view objectId,
                     const Args&... args) {
    if (!faults.Active()) [[likely]]
      return {};
    std::string text;
    [[maybe_unused]] const auto append = [&text](const auto& arg) {
      if (!text.empty()) text.push_back(' ');
      AppendLogArgument(text, arg);
    };
    (append(args), ...);
    return PendingFault(faults.Enter(operation, item, objectId, text) ? &faults : nullptr);
  }
  // Raises a host error with `description` and the viewer's source.
  [[noreturn]] static void Fail(int number, std::string description);
  // Raises error 5 naming `operation` unless `item` is a live item.
  void RequireLive(std::string_view operation, ItemId item) const;
  // Raises error 5 naming `operation` unless `item` is a live group.
  void RequireGroup(std::string_view operation, ItemId item) const;
};

}  // namespace vx::viewer
