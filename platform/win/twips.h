// The form's units on the screen: twips to pixels at the screen's dots per inch (15 twips a
// pixel at 96 dpi), and a control's geometry as the pixel rectangle of its window.
#pragma once

#include "platform/forms/control.h"
#include "platform/win/win32.h"

namespace vx::win {

// Twips per inch.
inline constexpr double kTwipsPerInch = 1440;
// HIMETRIC units (0.01 mm) per inch, the unit of an OLE object's extent.
inline constexpr double kHimetricPerInch = 2540;

// Dots per inch across and down.
struct Dpi {
  double x = 96;
  double y = 96;
};

// The screen's dots per inch (LOGPIXELSX and LOGPIXELSY of the screen).
Dpi ScreenDpi();

// Pixels for `twips` at `dpi`, rounded to the nearest pixel.
int TwipsToPixels(double twips, double dpi);
// Twips for `pixels` at `dpi`.
double PixelsToTwips(double pixels, double dpi);
// The window rectangle of `geometry` (relative to its container) at `dpi`: edges are rounded,
// not sizes, so that neighbouring controls stay flush; sizes below zero become zero.
RECT PixelRect(const forms::Geometry& geometry, const Dpi& dpi);

}  // namespace vx::win
