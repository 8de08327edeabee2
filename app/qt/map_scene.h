// What the map view draws, collected from the object tree and drawn top-down for a camera:
// feature objects in their own geometry (lines and polygons as loaded, points and features
// without a shape as dots), annotation objects as their label text, polygon items (the picking
// rubber band "BBox" among them) as outlines. Items that are hidden, or inside a hidden group,
// are left out. Highlighted items (the selected rows' objects, the host's edit set) are drawn
// over the rest in colours of their own.
//
// Collecting walks the tree once and runs only when the tree's view revision moved; drawing
// writes the dots straight into the image's scan lines, so a million features draw in a few
// milliseconds.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/qt/wkb_shape.h"
#include "host/types.h"
#include "viewer/map_window.h"
#include "viewer/object_tree.h"

namespace vx::qt {

// How an item is highlighted.
enum class Mark : std::uint8_t { None, Selected, Edited };

class MapScene {
 public:
  explicit MapScene(const viewer::ObjectTree& tree) : tree_(tree) {}

  // Collects the drawn items again when the tree changed since the last call; returns whether
  // it did.
  bool Update();
  // Marks `selected` and `edited` items for highlighting (replacing the marks before).
  void SetMarks(const std::vector<ItemId>& selected, const std::vector<ItemId>& edited);
  // Draws the scene for `camera` into `image` (which has the camera's size).
  void Render(QImage& image, const viewer::Camera& camera) const;

  // Number of feature dots, feature shapes (lines, polygons), labels and polygon items
  // collected.
  std::size_t PointCount() const { return points_.size(); }
  std::size_t ShapeCount() const { return shapes_.size(); }
  std::size_t LabelCount() const { return labels_.size(); }
  std::size_t PolygonCount() const { return polygons_.size(); }
  // Whether `item` is collected for drawing (shown, with every enclosing group shown).
  bool IsDrawn(ItemId item) const;
  // The highlight of `item`.
  Mark MarkOf(ItemId item) const;

  // Colours.
  static constexpr QRgb kBackground = qRgb(246, 244, 238);
  static constexpr QRgb kFeature = qRgb(38, 84, 170);
  static constexpr QRgb kSelected = qRgb(236, 112, 0);
  static constexpr QRgb kEdited = qRgb(196, 0, 170);

 private:
  struct Point {
    double x, y;
    ItemId id;
  };
  // A feature's shape, decoded once.
  struct Shape {
    MapShape shape;
    QRectF bounds;  // in map units
  };
  // Rebuilds the dot lists of highlighted items.
  void CollectMarked();
  // The decoded shape of feature `id`, nullptr when it is drawn as a dot.
  const Shape* ShapeOf(ItemId id);
  void DrawShapes(QImage& image, const viewer::Camera& camera) const;
  void DrawDots(QImage& image, const viewer::Camera& camera, const std::vector<Point>& points,
                int radius, bool marked) const;
  void DrawPolygons(QImage& image, const viewer::Camera& camera) const;
  void DrawLabels(QImage& image, const viewer::Camera& camera) const;

  const viewer::ObjectTree& tree_;
  std::uint64_t revision_ = ~0ull;                       // tree view revision collected
  std::vector<Point> points_;                            // shown feature objects
  std::vector<Point> labels_;                            // shown annotation objects
  std::vector<std::pair<ItemId, const Shape*>> shapes_;  // shown features drawn as shapes
  // Decoded shapes by item ID (item IDs are never reused, and a feature keeps its geometry);
  // an entry without a shape means "drawn as a dot".
  std::vector<std::unique_ptr<Shape>> shapeCache_;
  std::vector<std::uint8_t> shapeKnown_;  // 1 by item ID once shapeCache_ holds its answer
  std::vector<ItemId> polygons_;          // shown polygon items
  std::vector<Point> marked_;             // shown features and labels that are highlighted
  std::vector<std::uint8_t> marks_;       // Mark by item ID
  std::vector<std::uint8_t> drawn_;       // 1 by item ID when collected
};

}  // namespace vx::qt
