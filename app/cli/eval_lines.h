// The line-by-line evaluator behind the command line's --eval.
#pragma once

#include <iosfwd>

namespace vx::cli {

// Reads one expression per line (a trailing '\r' removed) and writes one line per expression:
// "TYPENAME<TAB>VALUE", VALUE as CStr writes it (empty for Empty, Null and objects), or
// "error<TAB>NUMBER<TAB>DESCRIPTION"; TAB, line breaks and backslash inside VALUE and
// DESCRIPTION are written as the table output writes them (\t, \n, \r, \\).
void EvalLines(std::istream& in, std::ostream& out);

}  // namespace vx::cli
