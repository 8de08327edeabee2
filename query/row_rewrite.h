// Rewriting a query for one result row: field references become the row's values and text
// clauses become instr/strcomp tests, giving the expression the script engine evaluates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script/parser.h"

namespace vx {

// What the rewrite needs to know of the result table, gathered once per run.
class QueryColumns {
 public:
  // `headers`: the column header texts, column 1 first. `typeCodes[c - 1]`: the type code for
  // column c (from the field list: entry 0 for X and Y, entry c - 4 for the fields), nullopt
  // when the field list has no such entry.
  QueryColumns(std::span<const std::string> headers,
               std::vector<std::optional<std::int32_t>> typeCodes);

  // The highest-numbered column from 3 on whose lower-case header is exactly `name`; 0 when
  // none.
  int Match(std::string_view name) const;
  // The type code for column `column`; raises 381 when the field list has no entry for it.
  std::int32_t TypeCode(int column) const;
  int Count() const { return static_cast<int>(typeCodes_.size()); }

 private:
  std::unordered_map<std::string, int> byName_;
  std::vector<std::optional<std::int32_t>> typeCodes_;
};

// The most characters (UTF-16 units) of the text after a text clause's closing quote that the
// rewrite keeps; the rest is cut off.
inline constexpr std::size_t kClauseTailUnits = 9999;

// The longest working text a rewrite may build before it is refused with error 14: values that
// contain their own reference, or a text reference without its quotes, could otherwise make the
// text grow without end. It is the longest text the script engine accepts.
inline constexpr std::size_t kMaxWorkingText = script::kMaxTextBytes;
// The most text one row's rewrite may go through, summed over its steps, before it is refused
// with error 14: a value holding its own reference grows the text a little on every step, and
// would otherwise take quadratic time to reach the limit above.
inline constexpr std::size_t kMaxRewriteWork = std::size_t{1} << 24;

// Rewrites `working` (the query in lower case) for the row whose cells are `cells` (column 1
// first; a missing cell reads as empty) in place. A text test's value is written into its
// literal with both quote kinds doubled and each run of line breaks joined on with vbCr / vbLf,
// so that the literal stays whole. On an error (a text clause without its
// closing quote: 5) `working` holds the text as far as it was rewritten.
void RewriteRow(std::string& working, const QueryColumns& columns,
                std::span<const std::string_view> cells);

// A query rewritten once with placeholders in place of the row's values.
struct QueryTemplate {
  std::string text;                // the rewritten query
  bool valueShaped = false;        // the rewrite's course could depend on the values
  std::size_t maxRestUnits = 0;    // longest text the clause tail cut was applied to
  std::size_t maxRestMarkers = 0;  // most placeholders such a text held
  std::size_t steps = 0;           // references rewritten
  std::size_t work = 0;            // text gone through, summed over the steps
  std::size_t longest = 0;         // longest text a step left
};

// Rewrites `lowerQuery` with `marker(column)` (each beginning with `prefix`, built of letters
// and digits only) in place of every value. `valueShaped` is set when the values could have
// changed what the rewrite did: a placeholder inside a reference's name or a text clause's
// keyword search, a text field without a keyword, a cut reached, or an error.
QueryTemplate RewriteTemplate(std::string_view lowerQuery, const QueryColumns& columns,
                              std::string_view prefix,
                              const std::function<std::string(int)>& marker);

}  // namespace vx
