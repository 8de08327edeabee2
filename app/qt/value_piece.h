// How a value picked from a column of the result table is typed into the query box: a text
// field's value as a search text between quotes (as the composer's TextAdd writes one), any
// other field's as the number it is (the evaluator puts such a value into the query bare).
// The query language cannot hold every value: a search text ends at its first quote and its
// line, a "[...]" inside it that names a column is read as that column's value, and an empty
// cell or other text is no number; those are refused with the reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/forms/text_box.h"
#include "query/row_rewrite.h"

namespace vx::qt {

// Why a value cannot be typed into a query, as the user is told.
struct Refusal {
  std::string why;
};

// The query text for `value` of a field of type code `code` (0 text; any other bare), the
// table's columns being `columns`; or why there is none.
std::variant<std::string, Refusal> ValueInQuery(std::string_view value, std::int32_t code,
                                                const QueryColumns& columns);

// Types `piece` into `box` at its caret, after a blank unless the caret is at the start or
// follows a blank or a line break; the caret ends after it.
void TypeAtCaret(forms::TextBox& box, std::string_view piece);

}  // namespace vx::qt
