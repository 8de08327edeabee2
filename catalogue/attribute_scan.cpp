#include "catalogue/attribute_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/error.h"

namespace vx {

namespace {

// 1-based position of the first `c` at or after the 1-based position `start`; 0 when none.
// The distances between tags are short: a library call per search costs more than the search,
// and a byte loop pays a mispredicted exit for every search. Sixteen bytes are compared at once
// while they lie inside the text, the rest byte by byte.
std::size_t Find(std::string_view text, std::size_t start, char c) {
  if (start < 1) return 0;
  std::size_t i = start - 1;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
  }
#endif
  for (; i < text.size(); ++i)
    if (text[i] == c) return i + 1;
  return 0;
}

}  // namespace

std::string_view CutAnnotationId(std::string_view text) {
  constexpr std::string_view kName = "AnnotationID";
  const std::size_t p0 = text.find(kName);
  if (p0 == std::string_view::npos) return {};
  const std::size_t start = p0 + kName.size() + 2;  // past the name, '=' and '"' (0-based)
  const std::size_t q = Find(text, start + 1, '"');
  if (q == 0) Raise(err::kInvalidProcedureCall);  // the cut would have a negative length
  return text.substr(start, q - 1 - start);
}

FieldValueScanner::Word FieldValueScanner::LoadWord(std::size_t word) const {
  const std::size_t begin = word * 64;
  const std::size_t n = std::min<std::size_t>(64, text_.size() - begin);
  // The last word of a text is read as the text's last 64 bytes, whose marks are then moved
  // down to the word's first byte; a text shorter than that is read from a copy padded with
  // zeros. Nothing is read past the text.
  const char* bytes = text_.data() + begin;
  unsigned shift = 0;
  char padded[64];
  if (n < 64) {
    if (text_.size() >= 64) {
      bytes = text_.data() + text_.size() - 64;
      shift = static_cast<unsigned>(64 - n);
    } else {
      std::memcpy(padded, bytes, n);
      std::memset(padded + n, 0, 64 - n);
      bytes = padded;
    }
  }
  std::uint64_t opens = 0;
  std::uint64_t closes = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 4; ++k) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const auto o =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('<'))));
    const auto c =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('>'))));
    opens |= static_cast<std::uint64_t>(o) << (16 * k);
    closes |= static_cast<std::uint64_t>(c) << (16 * k);
  }
#else
  for (int k = 0; k < 64; ++k) {
    opens |= static_cast<std::uint64_t>(bytes[k] == '<') << k;
    closes |= static_cast<std::uint64_t>(bytes[k] == '>') << k;
  }
#endif
  return {opens >> shift, closes >> shift};
}

std::string_view FieldValueScanner::Next() {
  // Every search starts just after the bracket the previous one found (the first at the
  // beginning): after a '<' found, the search for '>' from that '<' sees the same brackets. So
  // the brackets are visited once each, in order; in a well-formed text every search takes the
  // next. The walk's state stays in registers for the three searches.
  std::size_t word = word_;
  std::uint64_t opens = opens_;
  std::uint64_t ahead = ahead_;
  // 1-based position of the next `open` ('<', else '>') bracket; 0 when none, and the next
  // search starts again at the beginning of the text.
  const auto find = [&](bool open) -> std::size_t {
    for (;;) {
      while (ahead == 0) {
        if ((word + 1) * 64 >= text_.size()) {
          word = static_cast<std::size_t>(-1);
          return 0;
        }
        const Word w = LoadWord(++word);
        opens = w.opens;
        ahead = w.opens | w.closes;
      }
      const auto bit = static_cast<unsigned>(std::countr_zero(ahead));
      ahead &= ahead - 1;
      if (((opens >> bit) & 1) == static_cast<std::uint64_t>(open)) return word * 64 + bit + 1;
    }
  };
  find(false);                        // end of the previous field's end tag
  const std::size_t p = find(false);  // end of this field's start tag
  const std::size_t q = find(true);   // start of this field's end tag
  word_ = word;
  opens_ = opens;
  ahead_ = ahead;
  if (q == 0) Raise(err::kInvalidProcedureCall);
  return text_.substr(p, q - p - 1);
}

}  // namespace vx
