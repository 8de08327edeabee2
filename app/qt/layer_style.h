// How the map draws a layer: its colour, the size of its points, outlines, and which field
// labels its features. Each top-level item of the tree is a layer; one without a style of its
// own gets the next colour of a palette of distinct colours the first time it is drawn.
#pragma once

#include <QColor>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/types.h"

namespace vx::qt {

struct LayerStyle {
  QColor color;            // points, lines and the fill of polygons
  int pointSize = 5;       // a point's diameter in pixels
  bool outline = true;     // points and polygons have a darker outline
  std::string labelField;  // the field whose value labels each feature; empty: none
  int labelSize = 11;      // label text height in pixels
  friend bool operator==(const LayerStyle&, const LayerStyle&) = default;
};

// The palette's colour `index` (it repeats after kPaletteSize colours). None of them is close
// to the colours selected and edited features are highlighted in.
QRgb PaletteColor(int index);
inline constexpr int kPaletteSize = 10;

class StyleBook {
 public:
  // The style of layer `layer`: the one set, else a default one with the next palette colour
  // (kept, so the layer keeps its colour). Layer 0 stands for the items outside any layer
  // group, drawn in a neutral grey.
  const LayerStyle& StyleOf(ItemId layer);
  // Gives `layer` a style of its own.
  void SetStyle(ItemId layer, const LayerStyle& style);
  // A counter that changes whenever a style is set.
  std::uint64_t Revision() const { return revision_; }

 private:
  std::unordered_map<ItemId, LayerStyle> styles_;
  int next_ = 0;  // the palette colour the next new layer gets
  std::uint64_t revision_ = 0;
};

}  // namespace vx::qt
