// The words of a script line, as every program that runs the panel's scripts reads them.
#pragma once

#include <string_view>

namespace vx::cli {

// `line` without the blanks (spaces and tabs) around it.
inline std::string_view TrimBlanks(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The command a script line read with getline holds: the line without a trailing carriage
// return and the blanks around it; empty for a blank line or a comment ("#" first).
inline std::string_view ScriptCommand(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view command = TrimBlanks(line);
  return command.starts_with('#') ? std::string_view{} : command;
}

// Splits off the first blank-separated word of `rest`; `rest` keeps what follows the blank.
inline std::string_view NextWord(std::string_view& rest) {
  const auto blank = rest.find(' ');
  const std::string_view word = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return word;
}

}  // namespace vx::cli
