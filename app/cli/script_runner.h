// Drives the panel step by step from a script: one command per line, as a user would click,
// type and press keys. The commands are listed in the README; app/script reads them.
#pragma once

#include <istream>
#include <ostream>

#include "app/cli/session.h"
#include "app/script/runner.h"

namespace vx::cli {

// A script line that is not a well-formed command: exit status 2.
using commands::ScriptUsageError;
// Prints a run-time error as the program reports it.
using commands::WriteError;

// Runs every line of `script` on the session, printing to `out`. A handler's run-time error
// is printed to `err` as "error NUMBER: DESCRIPTION (SOURCE)", a layer that does not exist as
// "vxsearch: script line N: WHY", and the script goes on; returns whether no line failed (a
// `perform` whose action reports a failure in a message box fails, as --perform does). Throws
// ScriptUsageError for a malformed line (naming its number), also for a Perform entry the
// menu does not offer and for the commands that need windows (`screenshot`).
bool RunScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace vx::cli
