#include "platform/line_escape.h"

namespace vx {

namespace {

// The escape of `c`; nullptr when it stands as it is.
const char* EscapeOf(char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

}  // namespace

void AppendLineEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escape = EscapeOf(text[i]);
    if (!escape) continue;
    out.append(text, from, i - from);
    out += escape;
    from = i + 1;
  }
  out.append(text, from);
}

std::string LineEscaped(std::string_view text) {
  std::string out;
  AppendLineEscaped(out, text);
  return out;
}

}  // namespace vx
