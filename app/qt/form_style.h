// How the form models' units become Qt's: twips to pixels at a given dpi, OLE colours (plain
// 0x00BBGGRR values and system colours) to palette colours, and form fonts to QFonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include "platform/forms/control.h"

namespace vx::qt {

// Twips per inch: at 96 dpi a pixel is 15 twips.
inline constexpr double kTwipsPerInch = 1440;
// The dpi the form was designed at.
inline constexpr double kDesignDpi = 96;

// Pixels for `twips` at `dpi`, rounded to the nearest pixel.
int TwipsToPixels(double twips, double dpi);
// Twips for `pixels` at `dpi`.
double PixelsToTwips(double pixels, double dpi);
// The pixel rectangle of a control's geometry (relative to its container); sizes below zero
// become zero.
QRect PixelRect(const forms::Geometry& geometry, double dpi);

// The palette role system colour `index` (0x800000nn) stands for; QPalette::NoRole for indexes
// outside the table.
QPalette::ColorRole SystemColorRole(int index);
// The colour an OLE colour value shows as: 0x00BBGGRR as that RGB colour, a system colour as the
// matching role of `palette`.
QColor ColorOf(forms::OleColor color, const QPalette& palette);

// The QFont for a form font at `dpi`: the family, then the metric-compatible stand-ins of the
// form platform's faces (Liberation Sans for "Arial" and "MS Sans Serif", see
// InstallFontSubstitutes), size in points at that dpi, bold and underline.
QFont FontOf(const forms::Font& font, double dpi);
// Tells Qt which installed faces stand in for the faces forms ask for: "Arial" and the form
// platform's default "MS Sans Serif" are drawn in Liberation Sans (metric-compatible with
// Arial), else Arimo, else the system's sans-serif face. Called once before any form is shown.
void InstallFontSubstitutes();
// `font` condensed just enough for `text` to fit in `width` pixels, down to kMinStretch percent
// of its width; `font` itself when the text fits. A face a little wider than the one a caption
// was laid out for keeps the caption whole instead of cutting its end.
QFont FittedFont(const QFont& font, const QString& text, double width);
// How far FittedFont condenses a caption, in percent of the face's width.
inline constexpr int kMinStretch = 75;

}  // namespace vx::qt
