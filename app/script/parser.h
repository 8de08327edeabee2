// Reads one line of a script into a command value. Blanks (spaces and tabs) around a line are
// dropped, and a line whose first character is then "#" is a comment; the command's name is
// the first word, its arguments what follows the blank after it, TEXT taken as it stands.
// Numbers are whole numbers of the command's type (no sign but a minus, no blanks inside);
// one that is none or out of that type's range makes the line malformed.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/script/command.h"

namespace vx::commands {

// A line that cannot be run as it is written (exit status 2), from the parser or from a back
// end (a name that names nothing the host has). The message says why, without the line's
// number or the command's form.
class MalformedLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One line read.
struct ParsedLine {
  std::optional<Command> command;  // nullopt for a blank line, a comment or a malformed line
  std::string error;               // why the line is malformed; empty when it is not
  std::string_view form;           // the command's form ("resize W H"); empty when unknown
  explicit operator bool() const { return error.empty(); }
};

// Reads `line` (as getline gives it: a carriage return at its end is dropped too).
ParsedLine ParseLine(std::string_view line);

// The word `print` takes for `what` ("table"); empty for kControl.
std::string_view PrintedWord(Printed what);

// `text` in double quotes, cut to 200 bytes (at a character boundary) with "..." after, as
// messages quote a script's text.
std::string Quoted(std::string_view text);

}  // namespace vx::commands
