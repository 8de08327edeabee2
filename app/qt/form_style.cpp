#include "app/qt/form_style.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vx::qt {

int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToTwips(double pixels, double dpi) {
  return pixels * kTwipsPerInch / dpi;
}

QRect PixelRect(const forms::Geometry& g, double dpi) {
  // Edges are rounded, not sizes, so that neighbouring controls stay flush at any dpi.
  const int left = TwipsToPixels(g.left, dpi);
  const int top = TwipsToPixels(g.top, dpi);
  const int right = TwipsToPixels(g.left + std::max(0.0f, g.width), dpi);
  const int bottom = TwipsToPixels(g.top + std::max(0.0f, g.height), dpi);
  return {left, top, right - left, bottom - top};
}

QPalette::ColorRole SystemColorRole(int index) {
  // Indexes of the system colour table: scroll bar, desktop, active caption, inactive caption,
  // menu, window, window frame, menu text, window text, caption text, active border, inactive
  // border, application workspace, highlight, highlight text, button face, button shadow, grey
  // text, button text, inactive caption text, button highlight, 3D dark shadow, 3D light, tooltip
  // text, tooltip background.
  static constexpr QPalette::ColorRole kRoles[] = {
      QPalette::Mid,
      QPalette::WindowText,
      QPalette::Highlight,
      QPalette::Mid,
      QPalette::Window,
      QPalette::Base,
      QPalette::Shadow,
      QPalette::WindowText,
      QPalette::Text,
      QPalette::HighlightedText,
      QPalette::Midlight,
      QPalette::Midlight,
      QPalette::Dark,
      QPalette::Highlight,
      QPalette::HighlightedText,
      QPalette::Button,
      QPalette::Dark,
      QPalette::PlaceholderText,
      QPalette::ButtonText,
      QPalette::Light,
      QPalette::Light,
      QPalette::Shadow,
      QPalette::Midlight,
      QPalette::ToolTipText,
      QPalette::ToolTipBase,
  };
  if (index < 0 || index >= static_cast<int>(std::size(kRoles))) return QPalette::NoRole;
  return kRoles[index];
}

QColor ColorOf(forms::OleColor color, const QPalette& palette) {
  if (color & forms::kSystemColor) {
    const QPalette::ColorRole role = SystemColorRole(static_cast<int>(color & 0xFF));
    return palette.color(role == QPalette::NoRole ? QPalette::WindowText : role);
  }
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

namespace {

// The faces that stand in for the form platform's, best first.
QStringList StandIns() {
  return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Sans Serif")};
}

}  // namespace

void InstallFontSubstitutes() {
  for (const char* face : {"Arial", "MS Sans Serif", "Microsoft Sans Serif"})
    QFont::insertSubstitutions(QString::fromLatin1(face), StandIns());
}

QFont FittedFont(const QFont& font, const QString& text, double width) {
  if (text.isEmpty() || width <= 0) return font;
  QFont fitted = font;
  fitted.setStretch(100);
  const double advance = QFontMetricsF(fitted).horizontalAdvance(text);
  if (advance <= width) return fitted;
  // Stretch is a whole percentage: the largest one that fits, found from the measured width
  // and checked, since hinting does not scale quite linearly.
  for (int stretch = std::min(99, static_cast<int>(std::floor(100 * width / advance)));
       stretch >= kMinStretch; --stretch) {
    fitted.setStretch(stretch);
    if (QFontMetricsF(fitted).horizontalAdvance(text) <= width) return fitted;
  }
  fitted.setStretch(kMinStretch);
  return fitted;
}

QFont FontOf(const forms::Font& font, double dpi) {
  QFont f;
  QStringList families = StandIns();
  families.prepend(QString::fromStdString(font.name));
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  // Points at the panel's dpi, as a pixel size, so the text scales with the layout.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size * dpi / 72.0))));
  f.setBold(font.bold);
  f.setUnderline(font.underline);
  return f;
}

}  // namespace vx::qt
