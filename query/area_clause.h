// The area picker's text work: the rectangle clause appended to the query for four corner
// texts, and the numbers those texts stand for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The numeric value of a corner text, read with the platform's ordinary text-to-number
// conversion: raises 13 (type mismatch) for a text that is no number, the empty text included,
// and 6 (overflow) for one beyond the range of a double ("1e400").
double CornerValue(std::string_view text);

// The same, without raising: nullopt for a text that CornerValue refuses.
std::optional<double> CornerNumber(std::string_view text);

// The clause for the rectangle with first corner (x1, y1) and second corner (x2, y2), to be
// appended to the query as it stands: " (", the X part, " AND ", the Y part, ")". The texts are
// inserted exactly as given; the comparisons that choose AND or OR use their numeric values:
// the X part is a closed range when x2 > x1 and two outer rays otherwise, the Y part a closed
// range when y2 < y1 and two outer rays otherwise. Raises as CornerValue for a text that is no
// number.
std::string AreaClause(std::string_view x1, std::string_view y1, std::string_view x2,
                       std::string_view y2);

}  // namespace vx
