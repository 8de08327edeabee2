// The order the result table shows the list view's rows in: the list's own (the order the
// panel's actions walk, never changed here) or sorted by one column, numbers as numbers, texts
// without regard to ASCII case, empty cells last, equal cells in the list's order. Each cell is
// read once per sort, into a key (its number, or its text with ASCII letters in lower case),
// and the keys are sorted. Maps rows both ways.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/forms/list_view.h"

namespace vx::qt {

class RowOrder {
 public:
  // No sort: the list's own order.
  void Clear();
  // Sorts the `rows` rows of `list` by `column` (1-based), as numbers when `numeric`;
  // descending when not `ascending`.
  void Sort(const forms::ListView& list, std::int64_t rows, int column, bool numeric,
            bool ascending);
  // Whether a sort is in force.
  bool Sorted() const { return !order_.empty() || column_ > 0; }
  // The column sorted by (0: none) and the direction.
  int Column() const { return column_; }
  bool Ascending() const { return ascending_; }
  bool Numeric() const { return numeric_; }
  // The list row (from 1) shown at view row `row` (from 0), and back.
  std::int64_t ListRow(int row) const {
    return order_.empty() ? row + 1 : order_[static_cast<std::size_t>(row)] + 1;
  }
  int ViewRow(std::int64_t listRow) const {
    return inverse_.empty() ? static_cast<int>(listRow - 1)
                            : inverse_[static_cast<std::size_t>(listRow - 1)];
  }

 private:
  // Sorts order_ by the cells of `column` as numbers, or as texts.
  void SortNumbers(const forms::ListView& list, int column);
  void SortTexts(const forms::ListView& list, int column);

  std::vector<int> order_;    // view row -> list row - 1 (empty: the same)
  std::vector<int> inverse_;  // list row - 1 -> view row
  int column_ = 0;
  bool numeric_ = false;
  bool ascending_ = true;
};

// The number a cell reads as (blanks around it allowed); nullopt for empty and other text.
std::optional<double> CellNumber(std::string_view cell);

}  // namespace vx::qt
