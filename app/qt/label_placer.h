// Greedy placement of map labels without overlaps: labels are offered in priority order, each
// centred on its anchor (or in a box of the caller's choosing); one that would cross the view's
// edge is moved inside when it fits the view, and one that would overlap a label already placed
// is left out. The placed boxes are
// filed in a grid of cells, so each offer costs a few comparisons however many labels there are.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace vx::qt {

class LabelPlacer {
 public:
  // A view of `width` x `height` pixels; labels keep `gap` pixels from one another.
  LabelPlacer(int width, int height, double gap = 2);

  // Whether pixel `anchor` lies inside a label already placed (a label centred there would
  // overlap it): lets a caller skip measuring such a label.
  bool Covered(QPointF anchor) const;
  // Places a box of `size` centred on `anchor`, moved inside the view when it would cross an
  // edge and fits; returns where it went, or an empty rectangle when it overlaps a placed box
  // or its anchor lies outside the view.
  QRectF Place(QPointF anchor, QSizeF size);
  // Whether `box` lies inside the view and keeps its gap from every box placed.
  bool Free(const QRectF& box) const;
  // Places `box` as it is (Free tells whether it may be).
  void Take(const QRectF& box);
  // Number of boxes placed.
  std::size_t Count() const { return placed_.size(); }

 private:
  // Whether `box` keeps its gap from every box placed.
  bool Clear(const QRectF& box) const;
  // The range of grid cells `box` touches.
  void CellsOf(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const;

  int width_, height_;
  double gap_;
  int columns_, rows_;
  std::vector<QRectF> placed_;
  std::vector<std::vector<int>> cells_;  // indexes into placed_ by grid cell
};

}  // namespace vx::qt
