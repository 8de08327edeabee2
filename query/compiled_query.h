// The query compiled once per run: its rewrite with placeholders, parsed once, evaluated per
// row by binding the row's values. Used only where it gives exactly what the row-by-row
// rewrite and evaluation give; a row whose values could change the expression's shape (a
// numeric value that is not a plain number, a text value with "[", values long enough to reach
// the clause tail cut or the rewrite's text limits) is left to the exact rewrite, and so is every
// row whose evaluation raises an error, so that the failure path shows the row's own rewritten
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/script/expression.h"
#include "platform/variant.h"
#include "query/row_rewrite.h"

namespace vx {

class CompiledQuery {
 public:
  // The compiled form of `lowerQuery`, or nullopt when the query's course could depend on the
  // values (then every row takes the exact rewrite).
  static std::optional<CompiledQuery> Compile(std::string_view lowerQuery,
                                              const QueryColumns& columns);

  // The columns whose cells Evaluate reads (1-based).
  const std::vector<int>& Columns() const { return columns_; }
  // Whether the row with `cells` (the cells of Columns(), in that order) is selected; nullopt
  // when the row must take the exact rewrite.
  std::optional<bool> Evaluate(std::span<const std::string_view> cells) const;

  // One value of the row, bound to a name of the parsed expression.
  struct Slot {
    int column;           // 1-based column
    bool text;            // inside a text test's literal (else a bare number)
    bool negativeOk;      // a sign in front of the number keeps the expression's shape
    std::size_t uses{1};  // placeholders of the template it stands for
  };

  // How far the rewrite of a row may go before the exact rewrite refuses it with error 14.
  struct Limits {
    std::size_t valueBudget;  // longest value (bytes) that cannot reach a clause tail cut
    std::size_t writeRoom;    // most bytes the row's values may add to the template's text
  };

 private:
  CompiledQuery(script::Expression expression, std::vector<Slot> slots, Limits limits);

  script::Expression expression_;
  std::vector<Slot> slots_;
  std::vector<int> columns_;
  Limits limits_;
  mutable std::vector<Variant> bound_;  // reused slot values
};

}  // namespace vx
