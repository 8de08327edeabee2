/*
 * Converts lengths between twips and pixels, separately for each axis, and reads the screen's dpi,
 * with 96 where none is reported.
 */
#include "platform/win/twips.h"

#include <algorithm>
#include <cmath>

namespace vx::win {

Dpi ScreenDpi() {
  HDC screen = GetDC(nullptr);
  Dpi dpi{static_cast<double>(GetDeviceCaps(screen, LOGPIXELSX)),
          static_cast<double>(GetDeviceCaps(screen, LOGPIXELSY))};
  ReleaseDC(nullptr, screen);
  if (dpi.x <= 0) dpi.x = 96;
  if (dpi.y <= 0) dpi.y = 96;
  return dpi;
}

int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToTwips(double pixels, double dpi) {
  return pixels * kTwipsPerInch / dpi;
}

RECT PixelRect(const forms::Geometry& g, const Dpi& dpi) {
  RECT r;
  r.left = TwipsToPixels(g.left, dpi.x);
  r.top = TwipsToPixels(g.top, dpi.y);
  // Edges are rounded, not widths, so neighbours sharing an edge meet. At 96 dpi, left 100 and
  // width 100 give 7 and 13. A negative width counts as zero.
  r.right = TwipsToPixels(g.left + std::max(0.0f, g.width), dpi.x);
  r.bottom = TwipsToPixels(g.top + std::max(0.0f, g.height), dpi.y);
  return r;
}

}  // namespace vx::win
