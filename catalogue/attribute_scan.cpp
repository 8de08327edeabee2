#include "catalogue/attribute_scan.h"

#include <bit>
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

std::size_t FieldValueScanner::Find(std::size_t start, char c) {
  if (start < 1) return 0;
  std::size_t i = start - 1;
#if defined(__SSE2__)
  // The chunk last compared serves the searches that start inside it: a field's three searches
  // mostly fall in one or two chunks.
  while (i + 16 <= text_.size()) {
    if (i < chunkStart_ || i >= chunkStart_ + 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + i));
      opens_ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('<'))));
      closes_ = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('>'))));
      chunkStart_ = i;
    }
    const unsigned mask = (c == '<' ? opens_ : closes_) >> (i - chunkStart_);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask)) + 1;
    i = chunkStart_ + 16;
  }
#endif
  for (; i < text_.size(); ++i)
    if (text_[i] == c) return i + 1;
  return 0;
}

std::string_view FieldValueScanner::Next() {
  pos_ = Find(pos_, '>');                     // end of the previous field's end tag
  pos_ = Find(pos_ + 1, '>');                 // end of this field's start tag
  const std::size_t q = Find(pos_ + 1, '<');  // start of this field's end tag
  if (q == 0) Raise(err::kInvalidProcedureCall);
  const std::string_view value = text_.substr(pos_, q - pos_ - 1);
  pos_ = q;
  return value;
}

}  // namespace vx
