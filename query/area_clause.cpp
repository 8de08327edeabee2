/*
 * Chooses AND or OR by comparing the corners as numbers, while the clause itself carries their
 * texts unchanged.
 */
#include "query/area_clause.h"

#include <cmath>

#include "platform/variant.h"

namespace vx {

double CornerValue(std::string_view text) {
  return ToDouble(Variant(text));
}

std::optional<double> CornerNumber(std::string_view text) {
  const std::optional<double> value = ParseNumber(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string AreaClause(std::string_view x1, std::string_view y1, std::string_view x2,
                       std::string_view y2) {
  // Corners (10, 50) and (20, 5) give " (([X]>=10 AND [X]<=20) AND ([Y]<=50 AND [Y]>=5))". Equal
  // values are no range and take OR.
  const bool xRange = CornerValue(x2) > CornerValue(x1);
  const bool yRange = CornerValue(y2) < CornerValue(y1);
  std::string clause = " (([X]>=";
  clause.append(x1).append(xRange ? " AND [X]<=" : " OR [X]<=").append(x2);
  clause.append(") AND ([Y]<=").append(y1).append(yRange ? " AND [Y]>=" : " OR [Y]>=");
  clause.append(y2).append("))");
  return clause;
}

}  // namespace vx
