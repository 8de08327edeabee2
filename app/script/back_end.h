// What a host that runs the panel's scripts implements: one operation per command, each
// carrying the command out as that host does (the command-line session on the panel's models,
// vxhost through the panel's windows, the COM test client through the host's COM server).
// A command fails in one of three ways, each reported by the runner (runner.h) alike on every
// host: a RuntimeError (a handler's run-time error), a LineFailure (a reason of the program's
// own, such as a layer that is not there), or a MalformedLine (a name that names nothing the
// host has; the run ends with status 2). The messages of the last are made here, once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/script/command.h"
#include "app/script/parser.h"
#include "platform/error.h"

namespace vx::commands {

// A line that failed for a reason of the program's own: reported as "PROGRAM: script line N:
// MESSAGE", and the script goes on.
class LineFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BackEnd {
 public:
  virtual ~BackEnd() = default;

  virtual void Do(const Layer& command) = 0;
  virtual void Do(const Type& command) = 0;
  virtual void Do(const Set& command) = 0;
  virtual void Do(const Select& command) = 0;
  virtual void Do(const Click& command) = 0;
  virtual void Do(const DblClick& command) = 0;
  virtual void Do(const Key& command) = 0;
  virtual void Do(const Resize& command) = 0;
  virtual void Do(const Answer& command) = 0;
  virtual void Do(const Rows& command) = 0;
  virtual void Do(const Perform& command) = 0;
  virtual void Do(const Output& command) = 0;
  virtual void Do(const View& command) = 0;
  virtual void Do(const Mouse& command) = 0;
  virtual void Do(const Press& command) = 0;
  virtual void Do(const Frame& command) = 0;
  virtual void Do(const Print& command) = 0;
  // Refused (NotOffered) unless the host has windows to picture.
  virtual void Do(const Screenshot& command);

  // Whether the line just carried out failed without raising (an action that reported a
  // failure in a message box, a call of the viewer from a window that failed); clears it.
  virtual bool TakeFailure() { return false; }
};

// The messages of a malformed line that a back end finds.
// A name that is no text box.
std::string NoTextBoxNamed(std::string_view name);
// A name that is nothing a user can click.
std::string NothingToClickNamed(std::string_view name);
// A name that is no text box and no label, for print.
std::string NothingToPrintNamed(std::string_view name);
// A command of the language that this host leaves out ("screenshot", "print menus").
std::string NotOffered(std::string_view command);
// Refuses print `what` (not kControl) as a command this host leaves out.
[[noreturn]] void RefusePrint(Printed what);

// The run-time error of a `rows` line naming a row outside a table of `rowCount` rows.
RuntimeError NoSuchRow(std::int64_t row, std::int64_t rowCount);

}  // namespace vx::commands
