/*
 * Fills both maps in one walk over the rows in their shown order, so the two directions agree.
 */
#include "app/qt/row_filter.h"

namespace vx::qt {

void RowFilter::Keep(const forms::ListView& list, int rows, const RowOrder& order) {
  shown_.clear();
  // Rows start as not kept; with list rows 2 and 5 selected and no sort, shown_ becomes 1, 4 and
  // viewOf_ holds 0 and 1 there.
  viewOf_.assign(static_cast<std::size_t>(rows), -1);
  for (int v = 0; v < rows; ++v) {
    const std::int64_t r = order.Sorted() ? order.ListRow(v) : v + 1;
    if (r > list.RowCount() || !list.Selected(r)) continue;
    viewOf_[static_cast<std::size_t>(r - 1)] = static_cast<int>(shown_.size());
    shown_.push_back(static_cast<int>(r - 1));
  }
}

}  // namespace vx::qt
