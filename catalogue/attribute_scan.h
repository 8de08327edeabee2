// Cutting values out of a feature's attribute text by the positions of its angle brackets. The
// tag names are not read: the k-th value found is the k-th field's. Values are returned exactly
// as written between the tags (entity references kept, whitespace kept).
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

// The text between `AnnotationID="` and the next double quote, taken at the first occurrence
// of "AnnotationID" anywhere in `text` (case-sensitive, the 14 characters of the name, '=' and
// '"' skipped whatever they are); empty when the text has no "AnnotationID". Raises 5 (invalid
// procedure call) when no double quote follows.
std::string_view CutAnnotationId(std::string_view text);

// Walks the field elements of one attribute text from left to right.
class FieldValueScanner {
 public:
  explicit FieldValueScanner(std::string_view text) : text_(text) {}
  // The next field's value: after the end of the previous tag, the text from the end of the
  // next start tag to the following '<'. Raises 5 when no '<' is left; a '>' that is missing
  // makes the following search start again at the beginning of the text.
  std::string_view Next();

 private:
  // 1-based position of the first `c` ('<' or '>') at or after the 1-based position `start`;
  // 0 when none.
  std::size_t Find(std::size_t start, char c);

  std::string_view text_;
  std::size_t pos_ = 1;  // 1-based position the next search starts from
  // The 16 bytes last compared, from 0-based `chunkStart_`: a bit per byte that is '<' or '>'.
  std::size_t chunkStart_ = static_cast<std::size_t>(-1);
  unsigned opens_ = 0;
  unsigned closes_ = 0;
};

}  // namespace vx
