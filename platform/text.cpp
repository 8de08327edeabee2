#include "platform/text.h"

#include <algorithm>

#include "platform/case_mapping.h"

namespace vx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The simple lower- or upper-case mapping of one UTF-16 unit, kept one unit to one unit.
char16_t MapUnit(char16_t unit, bool lower) {
  if (unit < 0x80) {
    const char c = static_cast<char>(unit);
    return static_cast<char16_t>(lower ? AsciiLower(c) : AsciiUpper(c));
  }
  return MapCaseUnit(unit, lower);
}

// Decodes the character at `i` and advances `i` past it.
char32_t Decode(std::string_view s, std::size_t& i) {
  const Utf8Char c = DecodeUtf8(s, i);
  i += c.length;
  return c.code;
}

std::string MapCase(std::string_view utf8, bool lower) {
  std::string out;
  if (IsAscii(utf8)) {
    out.assign(utf8);
    for (char& c : out)
      c = lower ? AsciiLower(c) : AsciiUpper(c);
    return out;
  }
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = Decode(utf8, i);
    AppendUtf8(out, cp < 0x10000 ? MapUnit(static_cast<char16_t>(cp), lower) : cp);
  }
  return out;
}

// The first UTF-16 unit of a code point: the key that orders code points as UTF-16 does.
char32_t FirstUnitKey(char32_t cp) {
  if (cp < 0x10000) return cp;
  return 0xD800 + ((cp - 0x10000) >> 10);
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view s, std::size_t i) noexcept {
  constexpr Utf8Char kIllFormed{kReplacement, 1, false};
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  } else {
    return kIllFormed;
  }
  if (i + length > s.size()) return kIllFormed;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return kIllFormed;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kIllFormed;
  return {cp, length, true};
}

bool IsAscii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = Decode(utf8, i);
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

char16_t LowerUnit(char16_t unit) {
  return MapUnit(unit, true);
}
char16_t UpperUnit(char16_t unit) {
  return MapUnit(unit, false);
}

std::string LowerCase(std::string_view utf8) {
  return MapCase(utf8, true);
}
std::string UpperCase(std::string_view utf8) {
  return MapCase(utf8, false);
}

std::size_t Utf16Length(std::string_view utf8) {
  if (IsAscii(utf8)) return utf8.size();
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();)
    n += Decode(utf8, i) < 0x10000 ? 1 : 2;
  return n;
}

int CompareUtf16(std::string_view a, std::string_view b) {
  const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (pa == a.end() && pb == b.end()) return 0;
  // Resume decoding after the last ASCII byte of the common prefix: both sides decode in step
  // from there, exactly as they do from the start.
  std::size_t i = static_cast<std::size_t>(pa - a.begin());
  while (i > 0 && static_cast<unsigned char>(a[i - 1]) >= 0x80)
    --i;
  std::size_t ia = i, ib = i;
  while (ia < a.size() && ib < b.size()) {
    const char32_t ca = Decode(a, ia);
    const char32_t cb = Decode(b, ib);
    if (ca == cb) continue;
    const char32_t ka = FirstUnitKey(ca), kb = FirstUnitKey(cb);
    if (ka != kb) return ka < kb ? -1 : 1;
    return ca < cb ? -1 : 1;  // same high surrogate: the low surrogates order as code points
  }
  if (ia < a.size()) return 1;
  if (ib < b.size()) return -1;
  return 0;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(text, i);
    if (!c.wellFormed) return false;
    i += c.length;
  }
  return true;
}

std::size_t Utf16PrefixBytes(std::string_view utf8, std::size_t units) {
  std::size_t i = 0;
  while (i < utf8.size() && units > 0) {
    const Utf8Char c = DecodeUtf8(utf8, i);
    const std::size_t weight = c.code < 0x10000 ? 1 : 2;
    if (weight > units) break;
    units -= weight;
    i += c.length;
  }
  return i;
}

std::string AsciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = AsciiLower(c);
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) noexcept {
  if (text.size() <= maxBytes) return text;
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut);
}

}  // namespace vx
