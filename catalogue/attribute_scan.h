// Cutting values out of a feature's attribute text by the positions of its angle brackets. The
// tag names are not read: the k-th value found is the k-th field's. Values are returned exactly
// as written between the tags (entity references kept, whitespace kept).
#pragma once

#include <cstddef>
#include <cstdint>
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
  struct Word {
    std::uint64_t opens;   // a bit per '<'
    std::uint64_t closes;  // a bit per '>'
  };
  // The brackets of the 64 bytes of word `word`.
  Word LoadWord(std::size_t word) const;

  std::string_view text_;
  // The brackets are visited in order, a word of 64 bytes at a time: the word (0-based index;
  // none before the first), a bit per '<' in it, and a bit per bracket not yet visited.
  std::size_t word_ = static_cast<std::size_t>(-1);
  std::uint64_t opens_ = 0;
  std::uint64_t ahead_ = 0;
};

}  // namespace vx
