#include "app/qt/layer_style.h"

namespace vx::qt {

QRgb PaletteColor(int index) {
  // Distinct hues of similar weight, away from the orange and magenta of the highlights.
  static constexpr QRgb kPalette[kPaletteSize] = {
      qRgb(38, 84, 170),  qRgb(46, 139, 87), qRgb(178, 34, 52),  qRgb(0, 128, 128),
      qRgb(112, 72, 160), qRgb(139, 90, 43), qRgb(120, 130, 20), qRgb(25, 45, 100),
      qRgb(90, 90, 90),   qRgb(176, 140, 0),
  };
  return kPalette[((index % kPaletteSize) + kPaletteSize) % kPaletteSize];
}

const LayerStyle& StyleBook::StyleOf(ItemId layer) {
  auto it = styles_.find(layer);
  if (it != styles_.end()) return it->second;
  LayerStyle style;
  // Items outside any layer group share a neutral style.
  style.color = layer == 0 ? QColor(70, 70, 70) : QColor(PaletteColor(next_++));
  return styles_.emplace(layer, style).first->second;
}

void StyleBook::SetStyle(ItemId layer, const LayerStyle& style) {
  styles_[layer] = style;
  ++revision_;
}

}  // namespace vx::qt
