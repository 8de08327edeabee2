// Quote doubling for the text literals the query rewrite builds.
#include <string>

#include "control/vxsearch.h"
#include "query/quote_doubling.h"

namespace vx {

std::string VXSearch::SafeString(Variant& s) {
  s = Variant(DoubleQuotes(ToText(s), "'\""));
  return s.AsString();
}

}  // namespace vx
