// The escapes of the programs' line output (result tables, trees, messages): TAB, line breaks
// and backslash are written as \t, \n, \r and \\, so that no value breaks its cell or line.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Appends `text` to `out` with its TABs, line breaks and backslashes escaped.
void AppendLineEscaped(std::string& out, std::string_view text);
// `text` with its TABs, line breaks and backslashes escaped.
std::string LineEscaped(std::string_view text);

}  // namespace vx
