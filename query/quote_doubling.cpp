#include "query/quote_doubling.h"

namespace vx {

void AppendDoublingQuotes(std::string& out, std::string_view text, std::string_view quotes) {
  for (const char c : text) {
    out.push_back(c);
    if (quotes.find(c) != std::string_view::npos) out.push_back(c);
  }
}

std::string DoubleQuotes(std::string_view text, std::string_view quotes) {
  std::string out;
  out.reserve(text.size() + 8);
  AppendDoublingQuotes(out, text, quotes);
  return out;
}

}  // namespace vx
