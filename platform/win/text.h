// Conversions between the project's UTF-8 text and Windows' UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace vx {

// `text` (UTF-16) as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// `text` (UTF-8) as UTF-16; invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace vx
