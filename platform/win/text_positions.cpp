/*
 * Walks the text from its start, adding up what each character takes in the other encoding, so the
 * cost grows with the position.
 */
#include "platform/win/text_positions.h"

#include <algorithm>

namespace vx::win {

std::size_t Utf16Position(std::string_view utf8, std::size_t bytes) {
  bytes = std::min(bytes, utf8.size());
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < bytes) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    // A sequence cut short or a stray continuation byte stands for one replacement character.
    std::size_t n = 1;
    while (n < length && i + n < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
      ++n;
    // Bytes E2 82 followed by a letter are a cut sequence: n is 2, and the two bytes count as one
    // unit.
    if (n < length) length = n == 1 ? 1 : n;
    // For the letter a and a euro sign at byte 2, the sign would end at byte 4, so the result
    // stays 1.
    if (i + length > bytes) break;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

std::size_t Utf8Position(std::wstring_view wide, std::size_t units) {
  units = std::min(units, wide.size());
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const wchar_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      // With a pair at the start and units 1, the result is 0.
      if (i + 1 >= units) break;  // inside the pair
      bytes += 4;
      ++i;
    } else if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else {
      bytes += 3;  // also a lone surrogate, written as U+FFFD
    }
  }
  return bytes;
}

}  // namespace vx::win
