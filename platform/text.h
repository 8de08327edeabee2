// Text helpers shared across the project: conversions between the project's UTF-8 and the
// UTF-16 that Basic counts in, Basic's LCase/UCase, and ordering of text by UTF-16 units.
//
// Ill-formed UTF-8: every byte that does not begin a well-formed sequence (stray continuation
// bytes, truncated or overlong sequences, encoded surrogates, values above U+10FFFF) reads as
// one U+FFFD, and decoding resumes at the next byte. Every function here decodes the same way,
// so lengths, positions and case mappings agree with each other on any input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// One character decoded from UTF-8.
struct Utf8Char {
  char32_t code;       // the code point; U+FFFD for an ill-formed byte
  std::size_t length;  // bytes it takes (1 for an ill-formed byte)
  bool wellFormed;     // false when `code` stands for an ill-formed byte
};

// Decodes the character that starts at `text[at]` (`at` < the text's size), as every function
// here does.
Utf8Char DecodeUtf8(std::string_view text, std::size_t at) noexcept;

// UTF-8 to UTF-16; ill-formed bytes become U+FFFD (see above).
std::u16string ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// Basic's LCase: the platform's VBScript lower case of every UTF-16 unit, one unit for one
// (all scripts; characters outside the BMP stay as they are).
std::string LowerCase(std::string_view utf8);
// Basic's UCase: the platform's VBScript upper case of every UTF-16 unit, one unit for one.
std::string UpperCase(std::string_view utf8);
// LCase of one UTF-16 unit (surrogates map to themselves).
char16_t LowerUnit(char16_t unit);
// UCase of one UTF-16 unit (surrogates map to themselves).
char16_t UpperUnit(char16_t unit);

// The number of UTF-16 units of the text: what Basic's Len gives.
std::size_t Utf16Length(std::string_view utf8);

// The byte length of the first `units` UTF-16 units of the text: the longest prefix of whole
// characters that is at most `units` long (a character that would be cut in half is left out).
std::size_t Utf16PrefixBytes(std::string_view utf8, std::size_t units);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) noexcept;

// Whether the text is well-formed UTF-8 (no byte would read as U+FFFD).
bool IsWellFormedUtf8(std::string_view text);

// Whether every byte is below 0x80.
bool IsAscii(std::string_view text) noexcept;

// The ASCII lower case of one byte; every other byte stays as it is.
constexpr char AsciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
// The ASCII upper case of one byte; every other byte stays as it is.
constexpr char AsciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}
// The text with ASCII capitals made small; every other byte stays as it is.
std::string AsciiLowerCase(std::string_view text);
// Whether the two texts are equal when ASCII capitals count as small letters (names, keywords).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;
// Whether `text` begins with `prefix`, ASCII case ignored.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) noexcept;

// Binary comparison as Basic does it: by UTF-16 code units (which differs from UTF-8 byte
// order for characters above U+FFFF against U+E000..U+FFFF). Negative, zero or positive.
int CompareUtf16(std::string_view a, std::string_view b);

}  // namespace vx
