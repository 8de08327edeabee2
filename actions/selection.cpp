// The selection commands below the result table and the table's click.
#include <string>

#include "control/busy.h"
#include "control/vxsearch.h"

namespace vx {

namespace {

// Selection modes of ApplySelection.
constexpr std::int16_t kSelectAll = 0;
constexpr std::int16_t kClearAll = 1;
constexpr std::int16_t kInvert = 2;

}  // namespace

void VXSearch::ApplySelection(std::int16_t mode) {
  SelectedCount = 0;
  RenderLockGuard renderLock(*KXRenderRef);
  PointerGuard hourglass(ui_, kPointerHourglass);
  {
    // One change announcement for the whole pass, not one per row.
    forms::ListView::UpdateBatch batch(ListView1);
    const std::int64_t rows = ListView1.RowCount();
    for (std::int64_t row = 1; row <= rows; ++row) {
      const bool select = mode == kSelectAll || (mode == kInvert && !ListView1.Selected(row));
      ListView1.SetSelected(row, select);
      if (select) ++SelectedCount;
    }
  }
  FoundObjects.SetCaption(std::to_string(SelectedCount) + " Objects selected");
  renderLock.Release();
  hourglass.Release();
  ListView1.SetFocus();
}

void VXSearch::SelectAll_Click() {
  ApplySelection(kSelectAll);
}

void VXSearch::ClearAll_Click() {
  ApplySelection(kClearAll);
}

void VXSearch::Invert_Click() {
  ApplySelection(kInvert);
}

void VXSearch::ListView1_Click() {
  // Counted in 64 bits: a table may hold far more selected rows than a 16-bit counter holds.
  std::int64_t count = 0;
  const std::int64_t rows = ListView1.RowCount();
  for (std::int64_t row = 1; row <= rows; ++row)
    if (ListView1.Selected(row)) ++count;
  SelectedCount = count;
  FoundObjects.SetCaption(std::to_string(count) + " Objects selected ");
}

}  // namespace vx
