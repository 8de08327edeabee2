/*
 * Keeps a picture of the map whose pixel colours are polygon numbers, and proposes label boxes to
 * test against it. Polygons have to be filled before the tests can tell anything, in the order the
 * map draws them. The box tests share one sampling loop, while Crosses walks a line by itself.
 * InsideBoxes and BesideBoxes only list candidates in order of preference and never look at the
 * picture.
 */
#include "app/qt/area_label.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vx::qt {

namespace {

// The most boxes tried inside one polygon.
constexpr std::size_t kInsideBoxes = 400;

}  // namespace

AreaRaster::AreaRaster(int width, int height)
    : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
  // A new QImage has undefined pixels, and 0 has to mean no polygon.
  image_.fill(0);
}

// The number is stored as the colour itself: 300 is 0x00012C, so green 1 and blue 44. This needs
// antialiasing to stay off, as it is by default, because a blended edge pixel would read as some
// other polygon's number.
void AreaRaster::Fill(const QPainterPath& rings, std::uint32_t number) {
  QPainter painter(&image_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgb(number & 0xFFFFFF));
  painter.drawPath(rings);
}

template <typename Look>
bool AreaRaster::Each(const QRectF& box, Look look) const {
  // The box is clipped to the image and its right and bottom edges are exclusive: from 10 to 20 it
  // covers pixels 10 to 19. A box wholly outside leaves nothing to look at, and the result is
  // true.
  const int x0 = std::max(0, static_cast<int>(std::floor(box.left())));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.top())));
  const int x1 = std::min(image_.width() - 1, static_cast<int>(std::ceil(box.right())) - 1);
  const int y1 = std::min(image_.height() - 1, static_cast<int>(std::ceil(box.bottom())) - 1);
  // Steps by two but still ends on the last row: for rows 0 to 5 it visits 0, 2, 4 and 5. The
  // columns below go the same way.
  for (int y = y0; y <= y1; y = y + 2 > y1 && y < y1 ? y1 : y + 2) {
    const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (int x = x0; x <= x1; x = x + 2 > x1 && x < x1 ? x1 : x + 2)
      if (!look(row[x] & 0xFFFFFF)) return false;
  }
  return true;
}

bool AreaRaster::Within(const QRectF& box, std::uint32_t number) const {
  // Each drops what lies outside the image, so without this test a box hanging over the map's edge
  // could pass on its visible part alone.
  if (box.left() < 0 || box.top() < 0 || box.right() > image_.width() ||
      box.bottom() > image_.height())
    return false;
  return Each(box, [number](std::uint32_t n) { return n == number; });
}

bool AreaRaster::Touches(const QRectF& box, std::uint32_t number, bool others) const {
  // The callback returns true for pixels that do not matter, so Each stops with false at the first
  // hit and the result is negated.
  return !Each(box, [&](std::uint32_t n) { return others ? n == 0 || n == number : n != number; });
}

bool AreaRaster::Crosses(const QLineF& line, std::uint32_t number) const {
  // One step per pixel of length, rounded up, keeps samples at most a pixel apart. A line of no
  // length has zero steps and is tested at its single point, without dividing by zero.
  const int steps = static_cast<int>(std::ceil(line.length()));
  for (int i = 0; i <= steps; ++i) {
    const QPointF p = line.pointAt(steps == 0 ? 0 : static_cast<double>(i) / steps);
    const int x = static_cast<int>(std::floor(p.x())), y = static_cast<int>(std::floor(p.y()));
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) continue;
    const std::uint32_t n = image_.pixel(x, y) & 0xFFFFFF;
    if (n != 0 && n != number) return true;
  }
  return false;
}

std::vector<QRectF> InsideBoxes(QPointF anchor, const QRectF& extent, QSizeF size) {
  // Centres in steps of an eighth of the box along and a quarter of it across, as far as the
  // polygon reaches, the nearest to the anchor first.
  const double w = size.width(), h = size.height();
  // A box of 80 by 16 moves in steps of 10 and 4. The lower limit of one pixel avoids dividing by
  // zero and needlessly fine grids for tiny boxes.
  const double stepX = std::max(1.0, w / 8), stepY = std::max(1.0, h / 4);
  const int reachX =
      static_cast<int>(std::max(anchor.x() - extent.left(), extent.right() - anchor.x()) / stepX);
  const int reachY =
      static_cast<int>(std::max(anchor.y() - extent.top(), extent.bottom() - anchor.y()) / stepY);
  std::vector<QPointF> offsets;
  for (int j = -reachY; j <= reachY; ++j)
    for (int i = -reachX; i <= reachX; ++i)
      offsets.emplace_back(i * stepX, j * stepY);
  // Squared distances sort as distances do. The stable sort keeps equally distant offsets in grid
  // order, so the same input gives the same label place.
  std::stable_sort(offsets.begin(), offsets.end(), [](QPointF a, QPointF b) {
    return QPointF::dotProduct(a, a) < QPointF::dotProduct(b, b);
  });
  // Cut only after sorting, so that the farthest candidates are the ones dropped.
  if (offsets.size() > kInsideBoxes) offsets.resize(kInsideBoxes);
  std::vector<QRectF> boxes;
  for (const QPointF& d : offsets)
    boxes.emplace_back(anchor.x() + d.x() - w / 2, anchor.y() + d.y() - h / 2, w, h);
  return boxes;
}

std::vector<QRectF> BesideBoxes(QPointF anchor, double radius, const QRectF& extent, QSizeF size) {
  std::vector<QRectF> boxes;
  const double w = size.width(), h = size.height();
  // Gaps between the polygon's circle (or its extent) and the box.
  constexpr double kNear = 8, kFar = 24, kFarthest = 48;
  for (const double gap : {kNear, kFar, kFarthest}) {
    const double r = radius + gap;
    // Places the box's nearest corner on the widened circle at 45 degrees: radius 20 and gap 8
    // give r = 28 and d of about 19.8.
    const double d = r / std::sqrt(2.0);
    const double x = anchor.x(), y = anchor.y();
    boxes.push_back({x + r, y - h / 2, w, h});      // right
    boxes.push_back({x - r - w, y - h / 2, w, h});  // left
    boxes.push_back({x + d, y - d - h, w, h});      // above right
    boxes.push_back({x + d, y + d, w, h});          // below right
    boxes.push_back({x - d - w, y - d - h, w, h});  // above left
    boxes.push_back({x - d - w, y + d, w, h});      // below left
    boxes.push_back({x - w / 2, y - r - h, w, h});  // above
    boxes.push_back({x - w / 2, y + r, w, h});      // below
  }
  // Clear of the whole extent, for a polygon far larger than its circle.
  boxes.push_back({extent.right() + kNear, anchor.y() - h / 2, w, h});
  boxes.push_back({extent.left() - kNear - w, anchor.y() - h / 2, w, h});
  boxes.push_back({anchor.x() - w / 2, extent.top() - kNear - h, w, h});
  boxes.push_back({anchor.x() - w / 2, extent.bottom() + kNear, w, h});
  return boxes;
}

QPointF NearestPoint(const QRectF& box, QPointF p) {
  // A point already inside the box comes back unchanged. The box must not have a negative width or
  // height, since clamp needs its lower bound first.
  return {std::clamp(p.x(), box.left(), box.right()), std::clamp(p.y(), box.top(), box.bottom())};
}

}  // namespace vx::qt
