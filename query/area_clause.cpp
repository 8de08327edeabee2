#include "query/area_clause.h"

#include "platform/error.h"

namespace vx {

namespace {

// Enough significant digits for every double to read back as itself.
constexpr int kRoundTripDigits = 17;

}  // namespace

std::string CornerText(const Variant& coordinate) {
  std::string text = ToText(coordinate);
  if (coordinate.type() != VarType::Double && coordinate.type() != VarType::Single) return text;
  const double value = ToDouble(coordinate);
  const std::optional<double> back = ParseNumber(text);
  if (back && *back == value) return text;
  // FormatDouble keeps the shortest digits that read back whenever they fit the count asked for.
  std::string exact = FormatDouble(value, kRoundTripDigits);
  const std::optional<double> exactBack = ParseNumber(exact);
  return exactBack && *exactBack == value ? exact : text;
}

double CornerValue(std::string_view text) {
  const std::optional<double> value = ParseNumber(text);
  if (!value) Raise(err::kTypeMismatch);
  return *value;
}

std::string AreaClause(std::string_view x1, std::string_view y1, std::string_view x2,
                       std::string_view y2) {
  const bool xRange = CornerValue(x2) > CornerValue(x1);
  const bool yRange = CornerValue(y2) < CornerValue(y1);
  std::string clause = " (([X]>=";
  clause.append(x1).append(xRange ? " AND [X]<=" : " OR [X]<=").append(x2);
  clause.append(") AND ([Y]<=").append(y1).append(yRange ? " AND [Y]>=" : " OR [Y]>=");
  clause.append(y2).append("))");
  return clause;
}

}  // namespace vx
