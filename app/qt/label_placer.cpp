/*
 * Keeps placed boxes in a list and their indexes in a grid of square cells. Place fits a box into
 * the view, tests it with Clear and files it with Take; a caller that picks its own box calls Free
 * and then Take, which tests nothing itself.
 */
#include "app/qt/label_placer.h"

#include <algorithm>
#include <cmath>

namespace vx::qt {

namespace {
// Pixels per grid cell side.
constexpr int kCell = 64;
}  // namespace

// The extra column and row give the far edge a cell of its own: a width of 640 makes 640 / 64 + 1
// = 11 columns, and x = 640 falls in column 10.
LabelPlacer::LabelPlacer(int width, int height, double gap)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      gap_(gap),
      columns_(width_ / kCell + 1),
      rows_(height_ / kCell + 1),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

// Clamping sends what lies outside the view to the border cells, so the ranges stay valid indexes.
void LabelPlacer::CellsOf(const QRectF& box, int& x0, int& y0, int& x1, int& y1) const {
  const auto cell = [](double v, int count) {
    return std::clamp(static_cast<int>(std::floor(v / kCell)), 0, count - 1);
  };
  x0 = cell(box.left(), columns_);
  x1 = cell(box.right(), columns_);
  y0 = cell(box.top(), rows_);
  y1 = cell(box.bottom(), rows_);
}

bool LabelPlacer::Covered(QPointF anchor) const {
  // Written as a negated "inside" test so that a NaN coordinate is turned away too.
  if (!(anchor.x() >= 0 && anchor.y() >= 0 && anchor.x() < width_ && anchor.y() < height_))
    return false;
  const std::size_t at = static_cast<std::size_t>(static_cast<int>(anchor.y()) / kCell) * columns_ +
                         static_cast<std::size_t>(static_cast<int>(anchor.x()) / kCell);
  for (const int i : cells_[at])
    if (placed_[static_cast<std::size_t>(i)].contains(anchor)) return true;
  return false;
}

QRectF LabelPlacer::Place(QPointF anchor, QSizeF size) {
  if (!(anchor.x() >= 0 && anchor.y() >= 0 && anchor.x() < width_ && anchor.y() < height_))
    return {};
  QRectF box(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2, size.width(),
             size.height());
  // Inside the view when it fits there.
  if (box.width() <= width_) {
    if (box.left() < 0) box.moveLeft(0);
    if (box.right() > width_) box.moveRight(width_);
  }
  if (box.height() <= height_) {
    if (box.top() < 0) box.moveTop(0);
    if (box.bottom() > height_) box.moveBottom(height_);
  }
  if (!Clear(box)) return {};
  Take(box);
  return box;
}

bool LabelPlacer::Free(const QRectF& box) const {
  return box.left() >= 0 && box.top() >= 0 && box.right() <= width_ && box.bottom() <= height_ &&
         Clear(box);
}

bool LabelPlacer::Clear(const QRectF& box) const {
  // Widening one of the two boxes is enough: with a gap of 2 and a placed box ending at 100, a box
  // starting at 101 is widened to 99 and refused, while one starting at 102 just touches and
  // passes.
  const QRectF spaced = box.adjusted(-gap_, -gap_, gap_, gap_);
  int x0, y0, x1, y1;
  CellsOf(spaced, x0, y0, x1, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (const int i : cells_[static_cast<std::size_t>(y) * columns_ + x])
        if (placed_[static_cast<std::size_t>(i)].intersects(spaced)) return false;
  return true;
}

void LabelPlacer::Take(const QRectF& box) {
  int x0, y0, x1, y1;
  CellsOf(box.adjusted(-gap_, -gap_, gap_, gap_), x0, y0, x1, y1);
  const int index = static_cast<int>(placed_.size());
  placed_.push_back(box);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      cells_[static_cast<std::size_t>(y) * columns_ + x].push_back(index);
}

}  // namespace vx::qt
