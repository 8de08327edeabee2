/*
 * Turns presses, drags and navigation keys into selection changes, translating between shown
 * positions and list rows through order_. Press and MoveTo set the anchor from which later Shift
 * moves and drags span. Range changes run inside an UpdateBatch, so listeners get at most one
 * notification for each.
 */
#include "platform/forms/row_gestures.h"

#include <algorithm>
#include <utility>

namespace vx::forms {

void RowGestures::SelectOnly(int from, int to) {
  if (from > to) std::swap(from, to);
  ListView::UpdateBatch batch(list_);
  // The order and the list may differ in length, so only rows known to both are visited.
  const std::int64_t rows = std::min<std::int64_t>(list_.RowCount(), order_.Count());
  for (std::int64_t r = 1; r <= rows; ++r) {
    const int shown = order_.Shown(r);
    // A negative bound ends up in from after the swap, so nothing counts as inside and the
    // selection is cleared.
    const bool inside = from >= 0 && shown >= from && shown <= to;
    if (list_.Selected(r) != inside) list_.SetSelected(r, inside);
  }
}

void RowGestures::SelectRange(int from, int to) {
  if (from < 0 || to < 0) return;
  if (from > to) std::swap(from, to);
  ListView::UpdateBatch batch(list_);
  // The end is clipped: 2 to 9 with five rows adds 2, 3 and 4.
  for (int r = from; r <= to && r < order_.Count(); ++r)
    list_.SetSelected(order_.ListRow(r), true);
}

void RowGestures::Toggle(int row) {
  if (row < 0 || row >= order_.Count()) return;
  const std::int64_t r = order_.ListRow(row);
  list_.SetSelected(r, !list_.Selected(r));
}

void RowGestures::DropStaleAnchor() {
  if (anchor_ >= order_.Count()) anchor_ = -1;
}

void RowGestures::Press(int row, bool shift, bool ctrl) {
  ctrlDrag_ = false;
  DropStaleAnchor();
  if (row < 0) {
    if (!ctrl) SelectOnly(-1, -1);
  } else if (shift && anchor_ >= 0) {
    // The anchor stays put, so a further Shift press spans from the same row. Without an anchor,
    // Shift is ignored and the branches below decide.
    if (ctrl)
      SelectRange(anchor_, row);
    else
      SelectOnly(anchor_, row);
  } else if (ctrl) {
    Toggle(row);
    anchor_ = row;
    ctrlDrag_ = true;
  } else {
    SelectOnly(row, row);
    anchor_ = row;
  }
}

void RowGestures::Drag(int row) {
  DropStaleAnchor();
  if (anchor_ < 0) return;
  if (ctrlDrag_)
    SelectRange(anchor_, row);
  else
    SelectOnly(anchor_, row);
}

// The limits also cover a current of -1: Down and Up both give row 0.
int RowGestures::Target(Key key, int current, int page) const {
  const int rows = order_.Count();
  if (rows == 0) return -1;
  switch (key) {
    case Key::Up:
      return std::max(0, current - 1);
    case Key::Down:
      return std::min(rows - 1, current + 1);
    case Key::PageUp:
      return std::max(0, current - page);
    case Key::PageDown:
      return std::min(rows - 1, current + page);
    case Key::Home:
      return 0;
    case Key::End:
      return rows - 1;
  }
  return -1;
}

void RowGestures::MoveTo(int current, int target, bool shift, bool ctrl) {
  if (target < 0) return;
  DropStaleAnchor();
  if (shift) {
    // Without an anchor the span starts at the current row, or at row 0 if there is none.
    if (anchor_ < 0) anchor_ = std::max(0, current);
    SelectOnly(anchor_, target);
  } else if (!ctrl) {
    SelectOnly(target, target);
    anchor_ = target;
  }
}

}  // namespace vx::forms
