#include "app/qt/map_scene.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/qt/area_label.h"
#include "app/qt/attribute_fields.h"
#include "app/qt/basemap.h"
#include "app/qt/label_placer.h"
#include "app/qt/shown_text.h"

namespace vx::qt {

using viewer::ItemKind;
using viewer::WalkStep;

namespace {

// Characters of a label drawn at most.
constexpr qsizetype kLabelCharacters = 80;
// The halo's width around a label's letters, in pixels.
constexpr double kHalo = 2;
// Sprites kept beyond which the ones not drawn lately are dropped.
constexpr std::size_t kSpriteCache = 20000;
// The highlighted dots' diameter beyond a layer's own.
constexpr int kMarkedGrowth = 4;

// The pixel position of a map point for `camera` (the inverse of MapWindow::PixelToMap).
inline QPointF ToPixel(const viewer::Camera& c, double x, double y) {
  return {(x - c.centerX) / c.scale + c.width / 2.0, (c.centerY - y) / c.scale + c.height / 2.0};
}

// `src` (premultiplied) over the opaque `dst`.
inline QRgb Over(QRgb src, QRgb dst) {
  const unsigned a = qAlpha(src);
  if (a == 255) return src;
  if (a == 0) return dst;
  const unsigned keep = 255 - a;
  return qRgb(static_cast<int>(qRed(src) + (qRed(dst) * keep + 127) / 255),
              static_cast<int>(qGreen(src) + (qGreen(dst) * keep + 127) / 255),
              static_cast<int>(qBlue(src) + (qBlue(dst) * keep + 127) / 255));
}

// A dot drawn once: premultiplied pixels of a square around its centre pixel.
struct Stamp {
  int radius = 0;
  std::vector<QRgb> pixels;  // (2 radius + 1)^2, row by row
};

Stamp MakeStamp(QColor fill, bool outline, int diameter) {
  Stamp stamp;
  diameter = std::max(1, diameter);
  stamp.radius = diameter / 2 + 1;
  const int side = 2 * stamp.radius + 1;
  if (diameter <= 2) {
    // Too small to be round: the pixel itself (and its neighbours for two).
    stamp.pixels.assign(static_cast<std::size_t>(side) * side, 0);
    stamp.pixels[static_cast<std::size_t>(stamp.radius) * side + stamp.radius] = fill.rgba();
    if (diameter == 2) {
      stamp.pixels[static_cast<std::size_t>(stamp.radius) * side + stamp.radius + 1] = fill.rgba();
      stamp.pixels[static_cast<std::size_t>(stamp.radius + 1) * side + stamp.radius] = fill.rgba();
      stamp.pixels[static_cast<std::size_t>(stamp.radius + 1) * side + stamp.radius + 1] =
          fill.rgba();
    }
    return stamp;
  }
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(outline ? QPen(fill.darker(170), 1) : Qt::NoPen);
    const QPointF centre(stamp.radius + 0.5, stamp.radius + 0.5);
    painter.drawEllipse(centre, diameter / 2.0 - (outline ? 0.5 : 0),
                        diameter / 2.0 - (outline ? 0.5 : 0));
  }
  stamp.pixels.resize(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::copy(line, line + side, stamp.pixels.begin() + static_cast<std::ptrdiff_t>(y) * side);
  }
  return stamp;
}

void Put(QImage& image, int cx, int cy, const Stamp& stamp) {
  const int w = image.width(), h = image.height(), r = stamp.radius, side = 2 * r + 1;
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
  const int y0 = std::max(0, cy - r), y1 = std::min(h - 1, cy + r);
  const int x0 = std::max(0, cx - r), x1 = std::min(w - 1, cx + r);
  for (int y = y0; y <= y1; ++y) {
    QRgb* row = bits + y * stride;
    const QRgb* src =
        stamp.pixels.data() + static_cast<std::ptrdiff_t>(y - cy + r) * side + (x0 - cx + r);
    for (int x = x0; x <= x1; ++x, ++src)
      row[x] = Over(*src, row[x]);
  }
}

// The font labels are drawn in.
QFont LabelFont(int pixels, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(std::max(6, pixels));
  font.setBold(bold);
  return font;
}

// A label's text with its halo, on a transparent image.
QImage MakeSprite(const QString& text, const QFont& font, QColor color) {
  const QFontMetricsF metrics(font);
  const QSize size(static_cast<int>(std::ceil(metrics.horizontalAdvance(text) + 2 * kHalo + 2)),
                   static_cast<int>(std::ceil(metrics.height() + 2 * kHalo)));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addText(kHalo + 1, kHalo + metrics.ascent(), font, text);
  painter.strokePath(path, QPen(QColor(255, 255, 255, 235), 2 * kHalo, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
  painter.fillPath(path, color);
  return image;
}

// The rings of `shape` in pixels, as one path filled even-odd.
QPainterPath RingsInPixels(const MapShape& shape, const viewer::Camera& camera) {
  QPainterPath rings;
  rings.setFillRule(Qt::OddEvenFill);
  QPolygonF pixels;
  std::uint32_t begin = 0;
  for (const ShapePart& part : shape.parts) {
    if (part.ring) {
      pixels.clear();
      for (std::uint32_t i = begin; i < part.end; ++i)
        pixels << ToPixel(camera, shape.points[i].x(), shape.points[i].y());
      rings.addPolygon(pixels);
    }
    begin = part.end;
  }
  rings.closeSubpath();
  return rings;
}

// The square of the distance from `p` to the segment from `a` to `b`.
double SegmentDistance2(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double length2 = QPointF::dotProduct(d, d);
  double t = length2 > 0 ? QPointF::dotProduct(p - a, d) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = a + t * d - p;
  return QPointF::dotProduct(q, q);
}

}  // namespace

MapScene::MapScene(const viewer::ObjectTree& tree, StyleBook* styles)
    : tree_(tree),
      ownStyles_(styles ? nullptr : std::make_unique<StyleBook>()),
      styles_(styles ? styles : ownStyles_.get()) {}

std::uint32_t MapScene::LayerIndex(ItemId item) {
  const auto [it, added] =
      layerIndex_.try_emplace(item, static_cast<std::uint32_t>(layers_.size()));
  if (added) layers_.push_back({item, styles_->StyleOf(item), {}});
  return it->second;
}

bool MapScene::Update() {
  if (revision_ == tree_.ViewRevision() && styleRevision_ == styles_->Revision()) return false;
  if (styleRevision_ != styles_->Revision()) sprites_.clear();
  revision_ = tree_.ViewRevision();
  styleRevision_ = styles_->Revision();
  layers_.clear();
  layerIndex_.clear();
  labels_.clear();
  shapes_.clear();
  polygons_.clear();
  drawn_.assign(static_cast<std::size_t>(tree_.LastId()) + 1, 0);
  std::uint32_t layer = 0;
  // A hidden item is left out with everything below it. A top-level item comes before
  // everything in it, so the layer of an item is the last top-level item met.
  tree_.Walk(0, [&](ItemId id, int depth) {
    if (!tree_.Visible(id)) return WalkStep::Over;
    const ItemKind kind = tree_.Kind(id);
    if (depth == 0) layer = LayerIndex(kind == ItemKind::Group ? id : 0);
    drawn_[static_cast<std::size_t>(id)] = layer + 1;
    switch (kind) {
      case ItemKind::Group:
        return WalkStep::Into;
      case ItemKind::Feature: {
        if (!tree_.Placed(id)) break;
        const viewer::ObjectPosition f = *tree_.Position(id);
        Shape* shape = ShapeOf(id);
        if (shape)
          shapes_.push_back({id, shape, layer});
        else
          layers_[layer].dots.points.push_back({f.x, f.y, id});
        if (!layers_[layer].style.labelField.empty())
          labels_.push_back({f.x, f.y, id, layer, false, shape && shape->area ? shape : nullptr});
        break;
      }
      case ItemKind::Annotation: {
        const viewer::ObjectPosition f = *tree_.Position(id);
        labels_.push_back({f.x, f.y, id, layer, true, nullptr});
        break;
      }
      case ItemKind::Polygon:
        polygons_.push_back(id);
        break;
      case ItemKind::Empty:
        break;
    }
    return WalkStep::Over;
  });
  // The labels of annotated polygons go with their features' polygons.
  labelAreas_.clear();
  if (std::any_of(labels_.begin(), labels_.end(), [](const Label& l) { return l.annotation; })) {
    for (const DrawnShape& drawn : shapes_)
      if (drawn.shape->area)
        if (const ItemId label = LabelItemOf(drawn.id)) labelAreas_[label] = drawn.shape;
    for (Label& l : labels_)
      if (auto it = labelAreas_.find(l.id); l.annotation && it != labelAreas_.end())
        l.area = it->second;
  }
  labelWidths_.assign(labels_.size(), -1);
  for (Layer& l : layers_)
    l.dots.Prepare();
  CollectMarked();
  return true;
}

std::size_t MapScene::PointCount() const {
  std::size_t n = 0;
  for (const Layer& l : layers_)
    n += l.dots.points.size();
  return n;
}

MapScene::Shape* MapScene::ShapeOf(ItemId id) {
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
      const bool area = std::any_of(shape.parts.begin(), shape.parts.end(),
                                    [](const ShapePart& p) { return p.ring; });
      shapeCache_[at] = std::make_unique<Shape>(
          Shape{std::move(shape), QRectF(QPointF(minX, minY), QPointF(maxX, maxY)), id, area, false,
                std::nullopt});
    }
  }
  return shapeCache_[at].get();
}

bool MapScene::IsDrawn(ItemId item) const {
  return item > 0 && static_cast<std::size_t>(item) < drawn_.size() &&
         drawn_[static_cast<std::size_t>(item)] != 0;
}

ItemId MapScene::LayerOf(ItemId item) const {
  if (!IsDrawn(item)) return 0;
  return layers_[drawn_[static_cast<std::size_t>(item)] - 1].item;
}

Mark MapScene::MarkOf(ItemId item) const {
  if (item <= 0 || static_cast<std::size_t>(item) >= marks_.size()) return Mark::None;
  return static_cast<Mark>(marks_[static_cast<std::size_t>(item)]);
}

void MapScene::SetMarks(const std::vector<ItemId>& selected, const std::vector<ItemId>& edited,
                        ItemId identified) {
  marks_.assign(static_cast<std::size_t>(std::max<ItemId>(0, tree_.LastId())) + 1, 0);
  auto mark = [this](ItemId id, Mark m) {
    if (id > 0 && static_cast<std::size_t>(id) < marks_.size())
      marks_[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(m);
  };
  for (ItemId id : selected)
    mark(id, Mark::Selected);
  for (ItemId id : edited)
    mark(id, Mark::Edited);
  mark(identified, Mark::Identified);
  identified_ = identified;
  CollectMarked();
}

void MapScene::Points::Prepare() {
  originX = points.empty() ? 0 : points.front().x;
  originY = points.empty() ? 0 : points.front().y;
  offsets.resize(2 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    offsets[2 * i] = static_cast<float>(points[i].x - originX);
    offsets[2 * i + 1] = static_cast<float>(points[i].y - originY);
  }
}

void MapScene::CollectMarked() {
  marked_.points.clear();
  if (!marks_.empty()) {
    for (const Layer& l : layers_)
      for (const Point& p : l.dots.points)
        if (MarkOf(p.id) != Mark::None) marked_.points.push_back(p);
    for (const Label& l : labels_)
      if (l.annotation && MarkOf(l.id) != Mark::None) marked_.points.push_back({l.x, l.y, l.id});
  }
  marked_.Prepare();
}

void MapScene::Render(QImage& image, const viewer::Camera& camera) {
  ++frame_;
  drewDensity_ = false;
  if (basemap_) {
    UpdateLand(camera);
    std::memcpy(image.bits(), land_.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
  } else {
    image.fill(kBackground);
  }
  DrawShapes(image, camera);
  DrawPolygons(image, camera);
  for (const Layer& l : layers_)
    DrawPoints(image, camera, l.dots, l.style, false);
  DrawPoints(image, camera, marked_, {}, true);
  // The identified feature's dot on top of all, however dense the rest.
  if (identified_ != 0 && IsDrawn(identified_) && tree_.IsObject(identified_) &&
      !(tree_.Kind(identified_) == ItemKind::Feature && ShapeOf(identified_))) {
    const viewer::ObjectPosition p = *tree_.Position(identified_);
    const QPointF at = ToPixel(camera, p.x, p.y);
    if (at.x() > -20 && at.y() > -20 && at.x() < image.width() + 20 && at.y() < image.height() + 20)
      Put(image, static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())),
          MakeStamp(QColor(kIdentified), true, 11));
  }
  DrawLabels(image, camera);
}

void MapScene::UpdateLand(const viewer::Camera& camera) {
  const QSize size(std::max(1, camera.width), std::max(1, camera.height));
  const double dx = (landCamera_.centerX - camera.centerX) / camera.scale;
  const double dy = (camera.centerY - landCamera_.centerY) / camera.scale;
  const int sx = static_cast<int>(std::lround(dx)), sy = static_cast<int>(std::lround(dy));
  const bool scrolls = landOf_ == basemap_ && land_.size() == size &&
                       landCamera_.scale == camera.scale && std::abs(dx - sx) < 1e-6 &&
                       std::abs(dy - sy) < 1e-6 && std::abs(sx) < size.width() &&
                       std::abs(sy) < size.height();
  if (!scrolls) {
    land_ = QImage(size, QImage::Format_RGB32);
    PaintSea(land_, camera, land_.rect());
    DrawBasemap(land_, camera, land_.rect());
  } else if (sx != 0 || sy != 0) {
    // What stays in view moves by (sx, sy); the strips uncovered are drawn.
    const int w = size.width(), h = size.height();
    const qsizetype stride = land_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(land_.bits());
    const int rows = h - std::abs(sy), columns = w - std::abs(sx);
    const auto copyRow = [&](int y) {
      QRgb* to = bits + (y + std::max(0, sy)) * stride + std::max(0, sx);
      const QRgb* from = bits + (y + std::max(0, -sy)) * stride + std::max(0, -sx);
      std::memmove(to, from, static_cast<std::size_t>(columns) * sizeof(QRgb));
    };
    if (sy > 0)
      for (int y = rows - 1; y >= 0; --y)
        copyRow(y);
    else
      for (int y = 0; y < rows; ++y)
        copyRow(y);
    QRect strips[2];
    if (sx > 0) strips[0] = QRect(0, 0, sx, h);
    if (sx < 0) strips[0] = QRect(w + sx, 0, -sx, h);
    if (sy > 0) strips[1] = QRect(0, 0, w, sy);
    if (sy < 0) strips[1] = QRect(0, h + sy, w, -sy);
    for (const QRect& strip : strips) {
      if (strip.isEmpty()) continue;
      PaintSea(land_, camera, strip);
      DrawBasemap(land_, camera, strip);
    }
  }
  landCamera_ = camera;
  landOf_ = basemap_;
}

void MapScene::PaintSea(QImage& image, const viewer::Camera& camera, const QRect& clip) const {
  QPainter painter(&image);
  if (!basemap_->Wkt().empty()) {
    painter.fillRect(clip, QColor(kSea));
    return;
  }
  // Longitude/latitude: the sea ends at the globe's edges.
  painter.fillRect(clip, QColor(kBackground));
  const QPointF a = ToPixel(camera, viewer::kGlobe.minX, viewer::kGlobe.maxY);
  const QPointF b = ToPixel(camera, viewer::kGlobe.maxX, viewer::kGlobe.minY);
  painter.fillRect(QRectF(a, b).intersected(QRectF(clip)), QColor(kSea));
}

void MapScene::DrawBasemap(QImage& image, const viewer::Camera& camera, const QRect& clip) const {
  // The part of the map under `clip`, with a pixel to spare for the outlines.
  const auto mapX = [&](double px) {
    return camera.centerX + (px - camera.width / 2.0) * camera.scale;
  };
  const auto mapY = [&](double py) {
    return camera.centerY - (py - camera.height / 2.0) * camera.scale;
  };
  const QRectF view(QPointF(mapX(clip.left() - 1), mapY(clip.bottom() + 2)),
                    QPointF(mapX(clip.right() + 2), mapY(clip.top() - 1)));
  const auto inView = [&view](const QPolygonF& ring) {
    const QRectF b = ring.boundingRect();
    return !(b.left() > view.right() || b.right() < view.left() || b.top() > view.bottom() ||
             b.bottom() < view.top());
  };
  QPainterPath land, coast;
  land.setFillRule(Qt::OddEvenFill);
  QPolygonF pixels;
  const auto toPixels = [&](const QPolygonF& ring) {
    pixels.resize(ring.size());
    for (qsizetype i = 0; i < ring.size(); ++i)
      pixels[i] = ToPixel(camera, ring[i].x(), ring[i].y());
  };
  for (const QPolygonF& ring : basemap_->Rings()) {
    if (!inView(ring)) continue;
    toPixels(ring);
    land.addPolygon(pixels);
    land.closeSubpath();
  }
  if (land.isEmpty()) return;
  for (const QPolygonF& line : basemap_->Coasts()) {
    if (!inView(line)) continue;
    toPixels(line);
    coast.addPolygon(pixels);
  }
  QPainter painter(&image);
  // Longitude/latitude land ends at the globe's edges too (rings past the antimeridian are
  // drawn on both sides of it).
  QRectF inside(clip);
  if (basemap_->Wkt().empty())
    inside = inside.intersected(QRectF(ToPixel(camera, viewer::kGlobe.minX, viewer::kGlobe.maxY),
                                       ToPixel(camera, viewer::kGlobe.maxX, viewer::kGlobe.minY)));
  if (inside.isEmpty()) return;
  painter.setClipRect(inside);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(land, QColor(kLand));
  painter.strokePath(coast, QPen(QColor(kLandEdge), 0.8));
}

void MapScene::DrawPoints(QImage& image, const viewer::Camera& camera, const Points& dots,
                          const LayerStyle& style, bool marked) {
  const std::vector<Point>& points = dots.points;
  const int w = image.width(), h = image.height();
  if (points.empty() || w <= 0 || h <= 0 || camera.scale <= 0) return;
  const double inv = 1.0 / camera.scale;
  const double ox = camera.width / 2.0 - camera.centerX * inv;
  const double oy = camera.height / 2.0 + camera.centerY * inv;
  const int diameter = marked ? std::max(7, style.pointSize + kMarkedGrowth) : style.pointSize;
  if (points.size() > kDotLimit) {
    // Counted per pixel first: too many in view are drawn as their density.
    density_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::size_t inView = 0;
    int top = h, bottom = -1;  // the rows counted in
    const auto finv = static_cast<float>(inv);
    const auto fox = static_cast<float>(dots.originX * inv + ox);
    const auto foy = static_cast<float>(oy - dots.originY * inv);
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float* at = dots.offsets.data();
    const float* end = at + dots.offsets.size();
    for (; at != end; at += 2) {
      const float fx = at[0] * finv + fox;
      const float fy = foy - at[1] * finv;
      if (!(fx >= 0 && fx < fw && fy >= 0 && fy < fh)) continue;
      ++inView;
      const int y = static_cast<int>(fy);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      std::uint16_t& n = density_[static_cast<std::size_t>(y) * w +
                                  static_cast<std::size_t>(static_cast<int>(fx))];
      if (n != 0xFFFF) ++n;
    }
    if (inView > kDotLimit) {
      drewDensity_ = true;
      auto* bits = reinterpret_cast<QRgb*>(image.bits());
      const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
      if (marked) {
        // Highlighted points must stand out of their layer's density drawn beneath: each pixel
        // holding one is drawn as a solid block of kMarkedDensityBlock pixels a side.
        constexpr int reach = kMarkedDensityBlock / 2;
        for (int y = top; y <= bottom; ++y) {
          const std::uint16_t* counts = density_.data() + static_cast<std::size_t>(y) * w;
          for (int x = 0; x < w; ++x) {
            if (counts[x] == 0) continue;
            for (int by = std::max(0, y - reach); by <= std::min(h - 1, y + reach); ++by) {
              QRgb* row = bits + by * stride;
              for (int bx = std::max(0, x - reach); bx <= std::min(w - 1, x + reach); ++bx)
                row[bx] = kSelected;
            }
          }
        }
        return;
      }
      // One pixel, more opaque the more points it holds (full at 64).
      QRgb shade[65];
      for (int n = 0; n <= 64; ++n) {
        const double alpha = n == 0 ? 0 : std::min(1.0, 0.35 + 0.65 * std::log2(n) / 6);
        shade[n] = qPremultiply(qRgba(style.color.red(), style.color.green(), style.color.blue(),
                                      static_cast<int>(std::lround(alpha * 255))));
      }
      for (int y = top; y <= bottom; ++y) {
        const std::uint16_t* counts = density_.data() + static_cast<std::size_t>(y) * w;
        QRgb* row = bits + y * stride;
        for (int x = 0; x < w; ++x)
          if (counts[x] != 0) row[x] = Over(shade[std::min<int>(counts[x], 64)], row[x]);
      }
      return;
    }
  }
  if (!marked) {
    const Stamp stamp = MakeStamp(style.color, style.outline, diameter);
    const int r = stamp.radius;
    for (const Point& p : points) {
      const double fx = p.x * inv + ox;
      const double fy = oy - p.y * inv;
      if (!(fx >= -r && fx < w + r && fy >= -r && fy < h + r)) continue;
      Put(image, static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)), stamp);
    }
    return;
  }
  const Stamp selected = MakeStamp(QColor(kSelected), true, diameter);
  const Stamp edited = MakeStamp(QColor(kEdited), true, diameter);
  const int r = selected.radius;
  for (const Point& p : points) {
    const double fx = p.x * inv + ox;
    const double fy = oy - p.y * inv;
    if (!(fx >= -r && fx < w + r && fy >= -r && fy < h + r)) continue;
    Put(image, static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)),
        MarkOf(p.id) == Mark::Edited ? edited : selected);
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
    for (const DrawnShape& drawn : shapes_) {
      const Mark mark = MarkOf(drawn.id);
      if ((mark != Mark::None) != marked) continue;
      const QRectF& b = drawn.shape->bounds;
      if (b.left() > view.right() || b.right() < view.left() || b.top() > view.bottom() ||
          b.bottom() < view.top())
        continue;
      const LayerStyle& style = layers_[drawn.layer].style;
      const QColor color = mark == Mark::None         ? style.color
                           : mark == Mark::Selected   ? QColor(kSelected)
                           : mark == Mark::Identified ? QColor(kIdentified)
                                                      : QColor(kEdited);
      QColor fill = color;
      fill.setAlpha(marked ? 110 : 70);
      std::uint32_t begin = 0;
      painter.setPen(QPen(color, marked ? 3 : 1));
      for (const ShapePart& part : drawn.shape->shape.parts) {
        if (!part.ring) {
          pixels.clear();
          for (std::uint32_t i = begin; i < part.end; ++i)
            pixels << ToPixel(camera, drawn.shape->shape.points[i].x(),
                              drawn.shape->shape.points[i].y());
          painter.drawPolyline(pixels);
        }
        begin = part.end;
      }
      if (drawn.shape->area) {
        const QPainterPath rings = RingsInPixels(drawn.shape->shape, camera);
        painter.setBrush(fill);
        painter.setPen(marked          ? QPen(color, 3)
                       : style.outline ? QPen(color.darker(130), 1)
                                       : QPen(Qt::NoPen));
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

QString MapScene::LabelText(const Label& label) const {
  if (label.annotation) return ShownText(tree_.Name(label.id), kLabelCharacters);
  const std::optional<std::string> value =
      FieldOf(tree_.AttributeText(label.id), layers_[label.layer].style.labelField);
  return value ? ShownText(*value, kLabelCharacters) : QString();
}

ItemId MapScene::LabelItemOf(ItemId id) {
  const auto at = static_cast<std::size_t>(id);
  if (at >= labelItems_.size()) labelItems_.resize(static_cast<std::size_t>(tree_.LastId()) + 1, 0);
  // Read again when the label it named is gone (another may have its object ID now).
  if (labelItems_[at] == 0 || (labelItems_[at] > 1 && !tree_.Exists(labelItems_[at] - 1))) {
    const std::string label = AnnotationIdOf(tree_.AttributeText(id));
    labelItems_[at] = (label.empty() ? 0 : tree_.ItemOfObject(label)) + 1;
  }
  return labelItems_[at] - 1;
}

const std::optional<LabelAnchor>& MapScene::AnchorOf(Shape& shape) {
  if (!shape.anchorKnown) {
    shape.anchorKnown = true;
    // From the feature's geometry itself (the shape holds its rings as they are drawn).
    shape.anchor = PolygonLabelAnchor(tree_.Wkb(shape.item));
  }
  return shape.anchor;
}

void MapScene::DrawLabels(QImage& image, const viewer::Camera& camera) {
  placed_.clear();
  leaders_.clear();
  if (labels_.empty()) return;
  const int w = image.width(), h = image.height();
  LabelPlacer placer(w, h);
  QPainter painter(&image);
  std::size_t tries = 0;
  const auto pixelsOf = [&camera](const QRectF& bounds) {
    return QRectF(ToPixel(camera, bounds.left(), bounds.bottom()),
                  ToPixel(camera, bounds.right(), bounds.top()));
  };
  // Which polygon each pixel shows, numbered by their place in shapes_ from 1, drawn when a
  // polygon's label is first offered.
  std::optional<AreaRaster> areas;
  std::unordered_map<const Shape*, std::uint32_t> numbers;
  const auto numberOf = [&](const Shape* shape) {
    if (!areas) {
      areas.emplace(w, h);
      const QRectF view(0, 0, w, h);
      for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const Shape* s = shapes_[i].shape;
        if (!s->area || !pixelsOf(s->bounds).intersects(view)) continue;
        areas->Fill(RingsInPixels(s->shape, camera), static_cast<std::uint32_t>(i + 1));
        numbers.emplace(s, static_cast<std::uint32_t>(i + 1));
      }
    }
    const auto it = numbers.find(shape);
    return it == numbers.end() ? 0u : it->second;
  };
  // The label drawn with its halo, made once while it is shown; null for one without text.
  const auto spriteOf = [&](const Label& label, bool marked) -> const QImage* {
    const std::uint64_t key = static_cast<std::uint64_t>(label.id) * 2 + (marked ? 1 : 0);
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
      const QString text = LabelText(label);
      QImage sprite;
      if (!text.isEmpty()) {
        const LayerStyle& style = layers_[label.layer].style;
        sprite = MakeSprite(text, LabelFont(style.labelSize, marked),
                            marked ? QColor(kSelected).darker(150) : QColor(40, 40, 40));
      }
      it = sprites_.emplace(key, Sprite{std::move(sprite), 0}).first;
    }
    it->second.frame = frame_;
    return it->second.image.isNull() ? nullptr : &it->second.image;
  };
  const auto draw = [&](const Label& label, const QImage& sprite, const QRectF& box) {
    placer.Take(box);
    painter.drawImage(box.topLeft(), sprite);
    placed_.emplace_back(label.id, box);
  };
  // A polygon's label inside it: the box nearest its anchor whose letters lie wholly inside
  // (their halo may reach over the edge).
  const auto inside = [&](const Label& label, const QImage& sprite, QPointF at) {
    const std::uint32_t number = numberOf(label.area);
    if (number == 0) return false;
    for (const QRectF& box : InsideBoxes(at, pixelsOf(label.area->bounds), QSizeF(sprite.size())))
      if (placer.Free(box) &&
          areas->Within(box.adjusted(kHalo + 1, kHalo, -kHalo - 1, -kHalo), number)) {
        draw(label, sprite, box);
        return true;
      }
    return false;
  };
  // A polygon's label beside it, with a leader line from its anchor, over empty ground (never
  // over a polygon, its own or another's).
  const auto beside = [&](const Label& label, const QImage& sprite, QPointF at) {
    const std::uint32_t number = numberOf(label.area);
    const double radius = label.area->anchor->radius / camera.scale;
    for (const QRectF& box :
         BesideBoxes(at, radius, pixelsOf(label.area->bounds), QSizeF(sprite.size()))) {
      const QRectF letters = box.adjusted(kHalo + 1, kHalo, -kHalo - 1, -kHalo);
      const QLineF leader(at, NearestPoint(box, at));
      if (!placer.Free(box) || areas->Touches(letters, number) ||
          areas->Touches(letters, number, true) || areas->Crosses(leader, number))
        continue;
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(QColor(60, 60, 60), 1));
      painter.drawLine(leader);
      painter.setBrush(QColor(60, 60, 60));
      painter.drawEllipse(at, 1.5, 1.5);
      painter.restore();
      draw(label, sprite, box);
      leaders_.emplace_back(label.id, leader);
      return;
    }
  };
  // Polygons' labels that found no room inside, tried beside after every other label.
  std::vector<std::pair<std::size_t, bool>> outside;
  const auto offer = [&](std::size_t index, bool marked) {
    const Label& label = labels_[index];
    const bool area = label.area && AnchorOf(*label.area);
    const QPointF at = area ? ToPixel(camera, label.area->anchor->x, label.area->anchor->y)
                            : ToPixel(camera, label.x, label.y);
    if (!(at.x() >= 0 && at.y() >= 0 && at.x() < w && at.y() < h)) return;
    if (tries >= kLabelTries || (!area && placer.Covered(at))) return;
    ++tries;
    const QImage* sprite = spriteOf(label, marked);
    if (!sprite) return;
    if (area) {
      if (!inside(label, *sprite, at)) outside.emplace_back(index, marked);
      return;
    }
    const QRectF box = placer.Place(at, QSizeF(sprite->size()));
    if (box.isEmpty()) return;
    painter.drawImage(box.topLeft(), *sprite);
    placed_.emplace_back(label.id, box);
  };
  // Labels of highlighted features first, then every label in its order; then the polygons'
  // that go beside them.
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (MarkOf(labels_[i].id) != Mark::None) offer(i, true);
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (MarkOf(labels_[i].id) == Mark::None) offer(i, false);
  for (const auto& [index, marked] : outside) {
    const Label& label = labels_[index];
    if (numberOf(label.area) == 0) continue;
    beside(label, *spriteOf(label, marked),
           ToPixel(camera, label.area->anchor->x, label.area->anchor->y));
  }
  if (sprites_.size() > kSpriteCache)
    std::erase_if(sprites_, [this](const auto& entry) { return entry.second.frame + 8 < frame_; });
}

ItemId MapScene::FeatureAt(const viewer::Camera& camera, QPointF at, double tolerance) const {
  ItemId found = 0;
  double best = tolerance * tolerance;
  for (const Layer& l : layers_) {
    for (const Point& p : l.dots.points) {
      const QPointF d = ToPixel(camera, p.x, p.y) - at;
      const double d2 = QPointF::dotProduct(d, d);
      // Ties go to the one drawn later, on top.
      if (d2 <= best) {
        best = d2;
        found = p.id;
      }
    }
  }
  // Lines within the tolerance.
  const viewer::MapPoint m{camera.centerX + (at.x() - camera.width / 2.0) * camera.scale,
                           camera.centerY - (at.y() - camera.height / 2.0) * camera.scale};
  const double reach = tolerance * camera.scale;
  for (const DrawnShape& drawn : shapes_) {
    const QRectF b = drawn.shape->bounds.adjusted(-reach, -reach, reach, reach);
    if (!b.contains(m.x, m.y)) continue;
    std::uint32_t begin = 0;
    for (const ShapePart& part : drawn.shape->shape.parts) {
      for (std::uint32_t i = begin; !part.ring && i + 1 < part.end; ++i) {
        const QPointF a =
            ToPixel(camera, drawn.shape->shape.points[i].x(), drawn.shape->shape.points[i].y());
        const QPointF c = ToPixel(camera, drawn.shape->shape.points[i + 1].x(),
                                  drawn.shape->shape.points[i + 1].y());
        const double d2 = SegmentDistance2(at, a, c);
        if (d2 <= best) {
          best = d2;
          found = drawn.id;
        }
      }
      begin = part.end;
    }
  }
  if (found != 0) return found;
  // Else the polygon holding the point, the one on top first.
  for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
    if (!it->shape->bounds.contains(m.x, m.y)) continue;
    bool inside = false;
    std::uint32_t begin = 0;
    for (const ShapePart& part : it->shape->shape.parts) {
      if (part.ring) {
        const QPolygonF ring(QList<QPointF>(it->shape->shape.points.begin() + begin,
                                            it->shape->shape.points.begin() + part.end));
        if (ring.containsPoint(QPointF(m.x, m.y), Qt::OddEvenFill)) inside = !inside;
      }
      begin = part.end;
    }
    if (inside) return it->id;
  }
  return 0;
}

std::optional<viewer::Extent> MapScene::ExtentOf(std::span<const ItemId> items) {
  std::optional<viewer::Extent> extent;
  auto add = [&](const viewer::Extent& e) { extent = extent ? viewer::Union(*extent, e) : e; };
  for (const ItemId root : items) {
    if (!tree_.Exists(root)) continue;
    tree_.Walk(root, [&](ItemId id, int depth) {
      if (tree_.IsObject(id) && tree_.Placed(id)) {
        if (const Shape* shape = tree_.Kind(id) == ItemKind::Feature ? ShapeOf(id) : nullptr) {
          const QRectF& b = shape->bounds;
          add({b.left(), b.top(), b.right(), b.bottom()});
        } else {
          const viewer::ObjectPosition p = *tree_.Position(id);
          add({p.x, p.y, p.x, p.y});
        }
      }
      return depth == 0 || tree_.Kind(id) == ItemKind::Group ? WalkStep::Into : WalkStep::Over;
    });
  }
  return extent;
}

}  // namespace vx::qt
