// The pictures of the panel's graphical buttons, drawn here: the "add to query" picture shared
// by FieldAdd, TextAdd, NumericAdd and PivotAdd (22 x 12 pixels), and the "pick from the map"
// picture of GetPoint1 (21 x 13 pixels).
#pragma once

#include <QPixmap>

namespace vx::qt {

// A green arrow pointing down to the query box, `width` x `height` pixels, scaled by `scale`.
QPixmap AddPicture(int width, int height, double scale);
// A dashed rectangle with a pointer at its corner, `width` x `height` pixels, scaled by `scale`.
QPixmap PickPicture(int width, int height, double scale);

}  // namespace vx::qt
