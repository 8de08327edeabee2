// Caret positions between the form model's text (UTF-8, a position in bytes) and an edit
// control's (UTF-16, a position in code units). Both hold line breaks as "\r\n".
#pragma once

#include <cstddef>
#include <string_view>

namespace vx::win {

// The UTF-16 position of byte position `bytes` of `utf8` (a position inside a character counts
// as the character's start; past the end as the end).
std::size_t Utf16Position(std::string_view utf8, std::size_t bytes);
// The byte position in UTF-8 of UTF-16 position `units` of `wide` (a position between the two
// halves of a surrogate pair counts as the pair's start).
std::size_t Utf8Position(std::wstring_view wide, std::size_t units);

}  // namespace vx::win
