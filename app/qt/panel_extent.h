// How small the panel's form may be shown. Its resize keeps the query box, Execute, Clear Query,
// the result table and the selection and Perform buttons on the panel's edges, and leaves every
// other control where the form puts it: a window narrower than the form lays it out again down
// to the form's minimum, and only below that is the panel scrolled.
#pragma once

#include "control/vxsearch.h"

namespace vx::qt {

// A size in twips.
struct TwipSize {
  float width = 0;
  float height = 0;
};

// Twips of result table (its header and a few rows) the minimum height keeps.
inline constexpr float kTableRoom = 1500;

// The least size at which the controls the resize moves stay whole and clear of the others: the
// Perform button's frame beside the selection buttons' frame, and kTableRoom of table.
TwipSize FormMinimum(const VXSearch& panel);

// The least width at which every control that keeps its place in the query composer (Frame1)
// is whole, the ".." button aside (it sits at the form's right edge, so only the design width
// holds it).
float FormWholeWidth(const VXSearch& panel);

}  // namespace vx::qt
