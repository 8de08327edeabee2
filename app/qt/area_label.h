// Where the label of a polygon goes: inside the polygon where the label's box fits wholly
// inside it, as near its anchor (the centre of the largest circle inside it) as there is room;
// else beside it, with a leader line back to the anchor, its letters and its leader over empty
// ground (never over another polygon, so that no label seems to name a polygon it does not
// belong to). The boxes are
// tested against an image of which polygon each pixel of the map shows, drawn as the map fills
// them.
#pragma once

#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <vector>

namespace vx::qt {

// Which polygon each pixel of a map image shows: 0 for none, else the number it was filled
// with (up to 2^24 - 1; one filled later covers one before).
class AreaRaster {
 public:
  AreaRaster(int width, int height);

  // Fills `rings` (pixels, even-odd as the map fills them) with `number`.
  void Fill(const QPainterPath& rings, std::uint32_t number);
  // Whether every pixel `box` covers shows polygon `number` (looked at every other pixel and
  // along the edges).
  bool Within(const QRectF& box, std::uint32_t number) const;
  // Whether a pixel `box` covers shows polygon `number`; with `others`, any polygon but it.
  bool Touches(const QRectF& box, std::uint32_t number, bool others = false) const;
  // Whether `line` passes over a polygon other than `number`.
  bool Crosses(const QLineF& line, std::uint32_t number) const;

 private:
  // Calls `look` with the number of the pixels of `box` that are looked at until it returns
  // false; false when it did.
  template <typename Look>
  bool Each(const QRectF& box, Look look) const;

  QImage image_;
};

// The boxes of `size` (pixels) inside a polygon whose anchor is at pixel `anchor` and whose
// rings span `extent`, in the order they are tried: centred on the anchor, then shifted along
// and across the polygon, nearest first.
std::vector<QRectF> InsideBoxes(QPointF anchor, const QRectF& extent, QSizeF size);
// The boxes beside such a polygon, `radius` pixels from its anchor to its edge (its circle), in
// the order they are tried: to the right, the left, the corners, above and below, nearest first.
std::vector<QRectF> BesideBoxes(QPointF anchor, double radius, const QRectF& extent, QSizeF size);
// The point of `box` nearest to `p`, where a leader line from `p` ends.
QPointF NearestPoint(const QRectF& box, QPointF p);

}  // namespace vx::qt
