// The colours of the viewer's map view as its window draws it.
#pragma once

#include "platform/win/win32.h"

namespace vx::viewer::win {

// Off the map, the map's ground, feature dots, label dots and polygon outlines.
inline constexpr COLORREF kOffMapColor = RGB(214, 222, 230);
inline constexpr COLORREF kGroundColor = RGB(246, 244, 236);
inline constexpr COLORREF kFeatureColor = RGB(30, 90, 170);
inline constexpr COLORREF kLabelColor = RGB(150, 70, 20);
inline constexpr COLORREF kPolygonColor = RGB(220, 30, 30);

}  // namespace vx::viewer::win
