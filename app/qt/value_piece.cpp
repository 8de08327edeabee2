/*
 * Turns a table cell's value into query text, or into a reason for refusing it, and inserts such
 * text into the query box. ValueInQuery picks the rules by type code and returns either kind of
 * result; TypeAtCaret takes only the text, so a caller has to deal with a refusal first.
 */
#include "app/qt/value_piece.h"

#include <cmath>

#include "app/qt/row_order.h"
#include "platform/text.h"

namespace vx::qt {

namespace {

// Whether `text` holds a "[...]" whose name the evaluator matches to a column of `columns`:
// the rewrite, which goes on through what it wrote, would put that column's value there.
bool NamesAColumn(std::string_view text, const QueryColumns& columns) {
  // Match is thus given names in lower case, however the value spells them.
  const std::string lower = LowerCase(text);
  // The search resumes just after the last "[", not after its "]", so "[a[name]" tries "a[name"
  // and then "name".
  for (std::size_t open = lower.find('['); open != std::string::npos;
       open = lower.find('[', open + 1)) {
    const std::size_t close = lower.find(']', open + 1);
    if (close == std::string::npos) return false;
    if (columns.Match(std::string_view(lower).substr(open + 1, close - open - 1)) != 0) return true;
  }
  return false;
}

}  // namespace

std::variant<std::string, Refusal> ValueInQuery(std::string_view value, std::int32_t code,
                                                const QueryColumns& columns) {
  if (code != 0) {
    const std::optional<double> number = CellNumber(value);
    // Tested before the number check so that an empty cell gets its own reason.
    if (value.empty()) return Refusal{"An empty cell has no number to type into the query."};
    if (!number || !std::isfinite(*number))
      return Refusal{"This value is no number the query language can compare with."};
    // The cell's own text goes into the query, so no digits change through conversion.
    return std::string(value);
  }
  if (value.find('\'') != std::string_view::npos)
    return Refusal{
        "A text with a ' cannot be searched for whole: the query language ends a search text "
        "at its first '."};
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return Refusal{"A text with a line break cannot be written as a search text."};
  if (NamesAColumn(value, columns))
    return Refusal{
        "This text holds a field's name in square brackets, which a query reads as that "
        "field's value."};
  std::string piece = "'";
  piece += value;
  piece += '\'';
  return piece;
}

void TypeAtCaret(forms::TextBox& box, std::string_view piece) {
  const std::string& text = box.Text();
  // Clamped so that the look at the character before the caret stays inside the text.
  const std::size_t caret = std::min(box.SelStart(), text.size());
  // With the caret at the end of "AREA >", typing "5" gives "AREA > 5"; after "AREA > " no second
  // blank is added.
  const bool blank = caret == 0 || text[caret - 1] == ' ' || text[caret - 1] == '\t' ||
                     text[caret - 1] == '\r' || text[caret - 1] == '\n';
  box.Type(blank ? std::string(piece) : " " + std::string(piece));
}

}  // namespace vx::qt
