// A user's clicks in the result table, as the programs' scripts give them.
#pragma once

#include <cstdint>
#include <span>

#include "control/vxsearch.h"

namespace vx::cli {

// The clicks that leave exactly `rows` (numbers from 1) selected in the panel's result table,
// then the table's click. A row outside the table raises error 9 before any row changes.
void ClickRowsOnly(VXSearch& panel, std::span<const std::int64_t> rows);

}  // namespace vx::cli
