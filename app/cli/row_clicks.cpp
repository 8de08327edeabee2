#include "app/cli/row_clicks.h"

#include "app/script/back_end.h"

namespace vx::cli {

void ClickRowsOnly(VXSearch& panel, std::span<const std::int64_t> rows) {
  forms::ListView& table = panel.ListView1;
  for (const std::int64_t row : rows)
    if (row < 1 || row > table.RowCount()) throw commands::NoSuchRow(row, table.RowCount());
  {
    forms::ListView::UpdateBatch batch(table);
    for (std::int64_t r = 1; r <= table.RowCount(); ++r)
      table.SetSelected(r, false);
    for (const std::int64_t row : rows)
      table.SetSelected(row, true);
  }
  panel.ListView1_Click();
}

}  // namespace vx::cli
