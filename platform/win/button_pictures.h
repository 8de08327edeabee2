// The two pictures of the panel's graphical buttons, drawn with GDI at any size: the arrow that
// appends the composed term to the query (FieldAdd, TextAdd, NumericAdd, PivotAdd) and the
// area pick (GetPoint1). Each is drawn into `box`, the picture's rectangle in pixels (its design
// size in pixels at 96 dpi, scaled to the screen's).
#pragma once

#include "platform/win/win32.h"

namespace vx::win {

void DrawAddPicture(HDC dc, const RECT& box);
void DrawPickPicture(HDC dc, const RECT& box);

}  // namespace vx::win
