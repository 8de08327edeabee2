// Runs a script on a host's back end, one command per line, as every program that runs the
// panel's scripts does: the same commands, messages and outcomes everywhere.
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "app/script/back_end.h"
#include "platform/error.h"

namespace vx::commands {

// A malformed script line: the run ends with exit status 2. The message names the line and,
// for a known command, ends with its form: "script line N: WHY (usage: FORM)".
class ScriptUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs every line of `script` on `host`. A handler's run-time error is printed to `err` as
// "error NUMBER: DESCRIPTION (SOURCE)", a LineFailure as "PROGRAM: script line N: WHY", and the
// script goes on; returns whether no line failed. Throws ScriptUsageError for a malformed line,
// after the lines before it ran.
bool RunScript(BackEnd& host, std::istream& script, std::ostream& err, std::string_view program);

// Prints a run-time error as the programs report it, escaped as their tables are.
void WriteError(std::ostream& err, const RuntimeError& error);

}  // namespace vx::commands
