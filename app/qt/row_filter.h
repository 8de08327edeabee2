// The rows the result table shows when it shows the selected rows only: those of the list
// view's rows that are selected, in the order a RowOrder shows them (the list's own or sorted).
// Maps rows both ways; the list itself is never changed.
#pragma once

#include <cstdint>
#include <vector>

#include "app/qt/row_order.h"
#include "platform/forms/list_view.h"

namespace vx::qt {

class RowFilter {
 public:
  // Keeps the selected rows among the first `rows` of `list`, in the order `order` shows them.
  void Keep(const forms::ListView& list, int rows, const RowOrder& order);
  // The rows kept.
  int Count() const { return static_cast<int>(shown_.size()); }
  // The list row (from 1) shown at row `row` (from 0), and back (-1 for a row not kept).
  std::int64_t ListRow(int row) const { return shown_[static_cast<std::size_t>(row)] + 1; }
  int ViewRow(std::int64_t listRow) const {
    const auto at = static_cast<std::size_t>(listRow - 1);
    return listRow >= 1 && at < viewOf_.size() ? viewOf_[at] : -1;
  }

 private:
  std::vector<int> shown_;   // row shown -> list row - 1
  std::vector<int> viewOf_;  // list row - 1 -> row shown, -1 when not kept
};

}  // namespace vx::qt
