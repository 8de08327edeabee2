// Drives the panel step by step from a script: one command per line, as a user would click,
// type and press keys. The commands are listed in the README.
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>

#include "app/cli/session.h"

namespace vx::cli {

// A script line that is not a well-formed command: exit status 2.
class ScriptUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs every line of `script`. A handler's run-time error is printed to `err` as
// "error NUMBER: DESCRIPTION (SOURCE)", a layer that does not exist as "vxsearch: script line
// N: WHY", and the script goes on; returns whether no line failed (a `perform` whose action
// reports a failure in a message box fails, as --perform does). Throws ScriptUsageError for a
// malformed line (naming its number), also for a Perform entry the menu does not offer.
bool RunScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err);

// Prints a run-time error as the program reports it.
void WriteError(std::ostream& err, const RuntimeError& error);

}  // namespace vx::cli
