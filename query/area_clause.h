// The area picker's text work: the corner texts written from picked map coordinates, and the
// rectangle clause appended to the query for four corner texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/variant.h"

namespace vx {

// The text a picked coordinate is written as: the variant's standard conversion to text, or,
// when that text would read back as a different number (a double needing more than 15
// significant digits), the shortest text that reads back as exactly the same value.
std::string CornerText(const Variant& coordinate);

// The numeric value of a corner text, read with the ordinary text-to-number conversion; raises
// 13 (type mismatch) for a text that is no number, the empty text included.
double CornerValue(std::string_view text);

// The clause for the rectangle with first corner (x1, y1) and second corner (x2, y2), to be
// appended to the query as it stands: " (", the X part, " AND ", the Y part, ")". The texts are
// inserted exactly as given; the comparisons that choose AND or OR use their numeric values:
// the X part is a closed range when x2 > x1 and two outer rays otherwise, the Y part a closed
// range when y2 < y1 and two outer rays otherwise. Raises 13 for a text that is no number.
std::string AreaClause(std::string_view x1, std::string_view y1, std::string_view x2,
                       std::string_view y2);

}  // namespace vx
