/*
 * Words the refusals that hosts share; names pass through Quoted, so an overlong one is cut before
 * it reaches a message.
 */
#include "app/script/back_end.h"

namespace vx::commands {

// Reached on a host that keeps this default; the exception ends the run, where a LineFailure would
// let it go on.
void BackEnd::Do(const Screenshot&) {
  throw MalformedLine(NotOffered("screenshot"));
}

std::string NoTextBoxNamed(std::string_view name) {
  return "no text box named " + Quoted(name);
}

std::string NothingToClickNamed(std::string_view name) {
  return "nothing to click named " + Quoted(name);
}

std::string NothingToPrintNamed(std::string_view name) {
  return "nothing to print named " + Quoted(name);
}

std::string NotOffered(std::string_view command) {
  return "this program does not offer " + Quoted(command);
}

void RefusePrint(Printed what) {
  // PrintedWord is empty for kControl, hence the precondition.
  throw MalformedLine(NotOffered("print " + std::string(PrintedWord(what))));
}

RuntimeError NoSuchRow(std::int64_t row, std::int64_t rowCount) {
  return RuntimeError(
      err::kIndexOutOfBounds,
      "No row " + std::to_string(row) + " in a table of " + std::to_string(rowCount) + " rows",
      std::string(kPanelErrorSource));
}

}  // namespace vx::commands
