// Quote doubling: how a text is written inside a literal of the query language or of VBScript,
// where a quote character stands for itself when it is written twice.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// Appends `text` to `out` with every character of `quotes` doubled, left to right, without
// rescanning what was inserted.
void AppendDoublingQuotes(std::string& out, std::string_view text, std::string_view quotes);

// `text` with every character of `quotes` doubled.
std::string DoubleQuotes(std::string_view text, std::string_view quotes);

}  // namespace vx
