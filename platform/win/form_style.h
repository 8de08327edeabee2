// How the form models' styles become GDI's: OLE colours (plain 0x00BBGGRR values and system
// colours 0x800000nn) as COLORREFs, and form fonts as fonts at the screen's dpi.
#pragma once

#include "platform/forms/control.h"
#include "platform/win/gdi_object.h"
#include "platform/win/win32.h"

namespace vx::win {

// The colour `color` shows as: an RGB value as itself, a system colour as the system's.
COLORREF ColorOf(forms::OleColor color);
// The font `font` names, at `dpiY` dots per inch: its face, its size in points, bold,
// underline and character set as the form stores them.
GdiObject<HFONT> CreateFormFont(const forms::Font& font, double dpiY);
// The height in pixels of a font of `points` at `dpiY` (a negative LOGFONT height: the
// character height without internal leading).
int FontHeight(float points, double dpiY);

}  // namespace vx::win
