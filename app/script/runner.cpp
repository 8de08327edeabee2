/*
 * Reads a script line by line, parses each line just before running it and sends the command to
 * the host, then sorts failures into those that end the run and those that only make its result
 * false. Lines before a malformed one have therefore already taken effect.
 */
#include "app/script/runner.h"

#include <string>
#include <variant>

#include "app/script/parser.h"
#include "platform/line_escape.h"

namespace vx::commands {

namespace {

// The message of malformed line `number`: where, why, and the command's form when known.
std::string Malformed(int number, std::string_view why, std::string_view form) {
  std::string text = "script line " + std::to_string(number) + ": ";
  text.append(why);
  if (!form.empty()) text.append(" (usage: ").append(form).append(")");
  return text;
}

}  // namespace

void WriteError(std::ostream& err, const RuntimeError& error) {
  err << "error " << error.number() << ": " << LineEscaped(error.description()) << " ("
      << LineEscaped(error.source()) << ")\n";
}

bool RunScript(BackEnd& host, std::istream& script, std::ostream& err, std::string_view program) {
  bool ok = true;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    const ParsedLine parsed = ParseLine(line);
    // Tested before `command`, which is empty for malformed lines as well as for blank ones and
    // comments.
    if (!parsed) throw ScriptUsageError(Malformed(number, parsed.error, parsed.form));
    if (!parsed.command) continue;
    try {
      // The visit picks the Do overload for the command's type, so a command without one does not
      // compile.
      std::visit([&host](const auto& command) { host.Do(command); }, *parsed.command);
    } catch (const MalformedLine& e) {
      throw ScriptUsageError(Malformed(number, e.what(), parsed.form));
    } catch (const RuntimeError& e) {
      WriteError(err, e);
      ok = false;
    } catch (const LineFailure& e) {
      err << program << ": script line " << number << ": " << e.what() << '\n';
      ok = false;
    }
    // Asked after reported exceptions too, so a pending failure is cleared before the next line.
    if (host.TakeFailure()) ok = false;
  }
  return ok;
}

}  // namespace vx::commands
