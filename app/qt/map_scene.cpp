#include "app/qt/map_scene.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace vx::qt {

using viewer::ItemKind;

namespace {

// Labels are thinned to one per cell of this size, and capped, so dense layers stay legible.
constexpr int kLabelCellWidth = 90;
constexpr int kLabelCellHeight = 16;
constexpr std::size_t kMaxLabels = 4000;

// The pixel position of a map point for `camera` (the inverse of MapWindow::PixelToMap).
inline QPointF ToPixel(const viewer::Camera& c, double x, double y) {
  return {(x - c.centerX) / c.scale + c.width / 2.0, (c.centerY - y) / c.scale + c.height / 2.0};
}

}  // namespace

bool MapScene::Update() {
  if (revision_ == tree_.ViewRevision()) return false;
  revision_ = tree_.ViewRevision();
  points_.clear();
  labels_.clear();
  shapes_.clear();
  polygons_.clear();
  drawn_.assign(static_cast<std::size_t>(tree_.LastId()) + 1, 0);
  // Pre-order over the links; a hidden item is skipped with everything below it.
  ItemId id = tree_.FirstChild(0);
  while (id != 0) {
    bool descend = false;
    if (tree_.Visible(id)) {
      drawn_[static_cast<std::size_t>(id)] = 1;
      switch (tree_.Kind(id)) {
        case ItemKind::Group:
          descend = tree_.FirstChild(id) != 0;
          break;
        case ItemKind::Feature: {
          if (const Shape* shape = ShapeOf(id)) {
            shapes_.emplace_back(id, shape);
          } else {
            const viewer::ObjectPosition f = *tree_.Position(id);
            points_.push_back({f.x, f.y, id});
          }
          break;
        }
        case ItemKind::Annotation: {
          const viewer::ObjectPosition f = *tree_.Position(id);
          labels_.push_back({f.x, f.y, id});
          break;
        }
        case ItemKind::Polygon:
          polygons_.push_back(id);
          break;
        case ItemKind::Empty:
          break;
      }
    }
    if (descend) {
      id = tree_.FirstChild(id);
      continue;
    }
    while (id != 0 && tree_.NextSibling(id) == 0)
      id = tree_.Parent(id);
    if (id != 0) id = tree_.NextSibling(id);
  }
  CollectMarked();
  return true;
}

const MapScene::Shape* MapScene::ShapeOf(ItemId id) {
  const auto at = static_cast<std::size_t>(id);
  if (at >= shapeKnown_.size()) {
    const std::size_t size = static_cast<std::size_t>(tree_.LastId()) + 1;
    shapeKnown_.resize(size, 0);
    shapeCache_.resize(size);
  }
  if (!shapeKnown_[at]) {
    shapeKnown_[at] = 1;
    MapShape shape = ShapeFromWkb(tree_.Wkb(id));
    if (!shape.Empty()) {
      double minX = shape.points[0].x(), maxX = minX, minY = shape.points[0].y(), maxY = minY;
      for (const QPointF& p : shape.points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
      }
      shapeCache_[at] = std::make_unique<Shape>(
          Shape{std::move(shape), QRectF(QPointF(minX, minY), QPointF(maxX, maxY))});
    }
  }
  return shapeCache_[at].get();
}

bool MapScene::IsDrawn(ItemId item) const {
  return item > 0 && static_cast<std::size_t>(item) < drawn_.size() &&
         drawn_[static_cast<std::size_t>(item)] != 0;
}

Mark MapScene::MarkOf(ItemId item) const {
  if (item <= 0 || static_cast<std::size_t>(item) >= marks_.size()) return Mark::None;
  return static_cast<Mark>(marks_[static_cast<std::size_t>(item)]);
}

void MapScene::SetMarks(const std::vector<ItemId>& selected, const std::vector<ItemId>& edited) {
  marks_.assign(static_cast<std::size_t>(std::max<ItemId>(0, tree_.LastId())) + 1, 0);
  auto mark = [this](ItemId id, Mark m) {
    if (id > 0 && static_cast<std::size_t>(id) < marks_.size())
      marks_[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(m);
  };
  for (ItemId id : selected)
    mark(id, Mark::Selected);
  for (ItemId id : edited)
    mark(id, Mark::Edited);
  CollectMarked();
}

void MapScene::CollectMarked() {
  marked_.clear();
  if (marks_.empty()) return;
  for (const auto* list : {&points_, &labels_})
    for (const Point& p : *list)
      if (MarkOf(p.id) != Mark::None) marked_.push_back(p);
}

void MapScene::Render(QImage& image, const viewer::Camera& camera) const {
  image.fill(kBackground);
  DrawShapes(image, camera);
  DrawPolygons(image, camera);
  DrawDots(image, camera, points_, 1, false);
  DrawLabels(image, camera);
  DrawDots(image, camera, marked_, 3, true);
}

void MapScene::DrawDots(QImage& image, const viewer::Camera& camera,
                        const std::vector<Point>& points, int radius, bool marked) const {
  const int w = image.width(), h = image.height();
  if (w <= 0 || h <= 0 || camera.scale <= 0) return;
  const double inv = 1.0 / camera.scale;
  const double ox = camera.width / 2.0 - camera.centerX * inv;
  const double oy = camera.height / 2.0 + camera.centerY * inv;
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  for (const Point& p : points) {
    const double fx = p.x * inv + ox;
    const double fy = oy - p.y * inv;
    if (!(fx >= -radius && fx < w + radius && fy >= -radius && fy < h + radius)) continue;
    const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
    QRgb color = kFeature;
    if (marked) color = MarkOf(p.id) == Mark::Edited ? kEdited : kSelected;
    const int x0 = std::max(0, cx - radius), x1 = std::min(w - 1, cx + radius);
    const int y0 = std::max(0, cy - radius), y1 = std::min(h - 1, cy + radius);
    for (int y = y0; y <= y1; ++y) {
      QRgb* row = bits + y * stride;
      for (int x = x0; x <= x1; ++x)
        row[x] = color;
    }
  }
}

void MapScene::DrawShapes(QImage& image, const viewer::Camera& camera) const {
  if (shapes_.empty()) return;
  // The part of the map in view, for skipping shapes outside it.
  const double halfW = camera.width / 2.0 * camera.scale,
               halfH = camera.height / 2.0 * camera.scale;
  const QRectF view(QPointF(camera.centerX - halfW, camera.centerY - halfH),
                    QPointF(camera.centerX + halfW, camera.centerY + halfH));
  QPainter painter(&image);
  QPolygonF pixels;
  // Plain shapes first, highlighted ones over them.
  for (const bool marked : {false, true}) {
    for (const auto& [id, shape] : shapes_) {
      const Mark mark = MarkOf(id);
      if ((mark != Mark::None) != marked) continue;
      const QRectF& b = shape->bounds;
      if (b.left() > view.right() || b.right() < view.left() || b.top() > view.bottom() ||
          b.bottom() < view.top())
        continue;
      const QColor color(mark == Mark::None       ? kFeature
                         : mark == Mark::Selected ? kSelected
                                                  : kEdited);
      painter.setPen(QPen(color, marked ? 3 : 1));
      QColor fill = color;
      fill.setAlpha(marked ? 110 : 60);
      QPainterPath rings;
      rings.setFillRule(Qt::OddEvenFill);
      std::uint32_t begin = 0;
      for (const ShapePart& part : shape->shape.parts) {
        pixels.clear();
        for (std::uint32_t i = begin; i < part.end; ++i)
          pixels << ToPixel(camera, shape->shape.points[i].x(), shape->shape.points[i].y());
        begin = part.end;
        if (part.ring)
          rings.addPolygon(pixels);
        else
          painter.drawPolyline(pixels);
      }
      if (!rings.isEmpty()) {
        rings.closeSubpath();
        painter.setBrush(fill);
        painter.drawPath(rings);
        painter.setBrush(Qt::NoBrush);
      }
    }
  }
}

void MapScene::DrawPolygons(QImage& image, const viewer::Camera& camera) const {
  if (polygons_.empty()) return;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (ItemId id : polygons_) {
    const auto vertices = tree_.Vertices(id);
    if (vertices.empty()) continue;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(vertices.size()));
    for (const viewer::Vertex& v : vertices)
      polygon << ToPixel(camera, v.x, v.y);
    const Mark mark = MarkOf(id);
    if (tree_.Name(id) == "BBox") {
      // The picking rubber band: half-transparent, as it is created.
      painter.setPen(QPen(QColor(200, 30, 30), 1.5));
      painter.setBrush(QColor(230, 60, 60, 128));
    } else {
      painter.setPen(QPen(mark == Mark::None ? QColor(30, 110, 60) : QColor(kSelected), 1.2));
      painter.setBrush(QColor(60, 160, 90, 50));
    }
    if (vertices.size() == 1)
      painter.drawEllipse(polygon.front(), 2, 2);
    else
      painter.drawPolygon(polygon);
  }
}

void MapScene::DrawLabels(QImage& image, const viewer::Camera& camera) const {
  if (labels_.empty()) return;
  QPainter painter(&image);
  QFont font;
  font.setPixelSize(11);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int w = image.width(), h = image.height();
  // One flag per label cell of the view: a label whose cell is taken is left out.
  const int columns = w / kLabelCellWidth + 1;
  std::vector<bool> taken(static_cast<std::size_t>(columns) * (h / kLabelCellHeight + 1));
  std::size_t drawn = 0;
  for (const Point& p : labels_) {
    const QPointF at = ToPixel(camera, p.x, p.y);
    if (!(at.x() >= 0 && at.y() >= 0 && at.x() < w && at.y() < h)) continue;
    const std::size_t cell =
        static_cast<std::size_t>(static_cast<int>(at.y()) / kLabelCellHeight) * columns +
        static_cast<std::size_t>(static_cast<int>(at.x()) / kLabelCellWidth);
    const bool marked = MarkOf(p.id) != Mark::None;
    if (!marked && taken[cell]) continue;
    taken[cell] = true;
    const std::string_view name = tree_.Name(p.id);
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    painter.setPen(marked ? QColor(kSelected).darker(130) : QColor(60, 60, 60));
    painter.drawText(at + QPointF(4, -3), metrics.elidedText(text, Qt::ElideRight, 160));
    if (++drawn >= kMaxLabels) break;
  }
}

}  // namespace vx::qt
