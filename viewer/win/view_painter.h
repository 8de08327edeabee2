// The viewer's map view drawn with GDI, as its window shows it: the ground where a pixel hits
// the map, the visible feature objects and labels as dots, the visible polygons (the rubber
// band among them) as outlines. A hidden item hides everything below it.
#pragma once

#include "platform/win/win32.h"
#include "viewer/host/viewer_host.h"

namespace vx::viewer::win {

// Draws the view of `host` into `dc`, pixel (0, 0) of the view at the origin of `dc`.
void PaintView(const ViewerHost& host, HDC dc);

}  // namespace vx::viewer::win
