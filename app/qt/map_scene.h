// What the map view draws, collected from the object tree and drawn top-down for a camera: the
// land of the basemap under everything, feature objects in their own geometry (lines and
// polygons as loaded, points and features without a shape as dots) in the style of their layer
// (the top-level group they are in; items outside any group share layer 0), polygon items (the
// picking rubber band "BBox" among them) as outlines, and labels: annotation objects' texts and the
// values of a layer's label field, with a halo, placed greedily without overlaps: centred on
// their point, or for a polygon inside it where it fits (see app/qt/area_label.h), else beside
// it with a leader line. Items that are hidden, or inside a hidden group, are left out. Highlighted
// items (the selected rows' objects, the host's edit set) are drawn over the rest in colours of
// their own.
//
// Collecting walks the tree once and runs only when the tree's view revision or a style moved.
// Drawing writes the dots straight into the image's scan lines; a layer with more points in
// view than kDotLimit is drawn as a density raster (each pixel as dark as the points on it are
// many), so a million features draw in a few milliseconds and show where they are dense.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/qt/label_anchor.h"
#include "app/qt/layer_style.h"
#include "app/qt/wkb_shape.h"
#include "host/types.h"
#include "viewer/host/map_window.h"
#include "viewer/tree/object_tree.h"

namespace vx::qt {

class Basemap;

// How an item is highlighted.
enum class Mark : std::uint8_t { None, Selected, Edited, Identified };

class MapScene {
 public:
  // Draws `tree` with the styles of `styles` (a book of its own when null).
  explicit MapScene(const viewer::ObjectTree& tree, StyleBook* styles = nullptr);

  // Collects the drawn items again when the tree or a style changed since the last call;
  // returns whether it did.
  bool Update();
  // Marks `selected` and `edited` items and the `identified` one for highlighting (replacing
  // the marks before).
  void SetMarks(const std::vector<ItemId>& selected, const std::vector<ItemId>& edited,
                ItemId identified = 0);
  // The land drawn under everything; nullptr draws none.
  void SetBasemap(const Basemap* basemap) {
    basemap_ = basemap;
    landOf_ = nullptr;
  }
  const Basemap* GetBasemap() const { return basemap_; }
  // Draws the scene for `camera` into `image` (which has the camera's size).
  void Render(QImage& image, const viewer::Camera& camera);

  // Number of feature dots, feature shapes (lines, polygons), labels and polygon items
  // collected.
  std::size_t PointCount() const;
  std::size_t ShapeCount() const { return shapes_.size(); }
  std::size_t LabelCount() const { return labels_.size(); }
  std::size_t PolygonCount() const { return polygons_.size(); }
  // Labels the last Render placed, with their boxes in pixels.
  const std::vector<std::pair<ItemId, QRectF>>& PlacedLabels() const { return placed_; }
  // The leader lines it drew from a polygon's anchor to its label placed beside it, by label.
  const std::vector<std::pair<ItemId, QLineF>>& Leaders() const { return leaders_; }
  // Whether the last Render drew some layer's points as a density raster.
  bool DrewDensity() const { return drewDensity_; }
  // Whether `item` is collected for drawing (shown, with every enclosing group shown).
  bool IsDrawn(ItemId item) const;
  // The highlight of `item`.
  Mark MarkOf(ItemId item) const;
  // The layer (top-level item) `item` was drawn as part of; 0 when it is not drawn.
  ItemId LayerOf(ItemId item) const;

  // The drawn feature at pixel `at`: the nearest point or line within `tolerance` pixels, else
  // the polygon that holds it (the one drawn last); 0 when none.
  ItemId FeatureAt(const viewer::Camera& camera, QPointF at, double tolerance) const;
  // The bounds of `items` and, for groups, of everything in them: positions, and the shapes of
  // features that have one; nullopt when none has a position.
  std::optional<viewer::Extent> ExtentOf(std::span<const ItemId> items);

  // Colours.
  static constexpr QRgb kBackground = qRgb(246, 244, 238);  // without a basemap
  static constexpr QRgb kSea = qRgb(207, 224, 238);
  static constexpr QRgb kLand = qRgb(244, 241, 230);
  static constexpr QRgb kLandEdge = qRgb(178, 172, 156);
  static constexpr QRgb kFeature = qRgb(38, 84, 170);  // the first layer's colour
  static constexpr QRgb kSelected = qRgb(236, 112, 0);
  static constexpr QRgb kEdited = qRgb(196, 0, 170);
  static constexpr QRgb kIdentified = qRgb(0, 160, 230);
  // Points of one layer in view beyond which they are drawn as a density raster.
  static constexpr std::size_t kDotLimit = 20000;
  // The side in pixels of the block a highlighted point's pixel becomes in a density drawing.
  static constexpr int kMarkedDensityBlock = 3;
  // Labels measured at most in one frame (the rest wait for a frame with room).
  static constexpr std::size_t kLabelTries = 4000;

 private:
  struct Point {
    double x, y;
    ItemId id;
  };
  // A feature's shape, decoded once.
  struct Shape {
    MapShape shape;
    QRectF bounds;                      // in map units
    ItemId item = 0;                    // the feature
    bool area = false;                  // it has rings: a polygon
    bool anchorKnown = false;           // anchor holds its answer
    std::optional<LabelAnchor> anchor;  // where its label goes (polygons; found when needed)
  };
  // Dots to draw, with their positions also as floats from an origin for the density raster
  // (read a third as many bytes; its pixels are far larger than a float's steps).
  struct Points {
    std::vector<Point> points;
    double originX = 0, originY = 0;  // what the floats are measured from
    std::vector<float> offsets;       // x, y - origin, interleaved
    // Fills `offsets` from `points`.
    void Prepare();
  };
  // One layer's share of the drawn items, and how it is drawn.
  struct Layer {
    ItemId item = 0;   // the top-level item
    LayerStyle style;  // as the style book had it when collected
    Points dots;       // shown feature objects drawn as dots
  };
  struct DrawnShape {
    ItemId id;
    Shape* shape;
    std::uint32_t layer;  // index into layers_
  };
  struct Label {
    double x, y;
    ItemId id;
    std::uint32_t layer;  // index into layers_
    bool annotation;      // an annotation object's text, else the layer's label field
    Shape* area;          // the polygon it names (its own, or its feature's), else null
  };
  // A label drawn once with its halo, kept while it is shown.
  struct Sprite {
    QImage image;
    std::uint64_t frame = 0;  // the last frame it was drawn in
  };

  // The index into layers_ of top-level item `item`, adding it.
  std::uint32_t LayerIndex(ItemId item);
  // Rebuilds the dot list of highlighted items.
  void CollectMarked();
  // The decoded shape of feature `id`, nullptr when it is drawn as a dot.
  Shape* ShapeOf(ItemId id);
  // Paints the sea under the basemap (within the globe's bounds for longitude/latitude) into the
  // part of `image` that `clip` covers.
  void PaintSea(QImage& image, const viewer::Camera& camera, const QRect& clip) const;
  // Draws the basemap into `image`, or the part of it `clip` covers.
  void DrawBasemap(QImage& image, const viewer::Camera& camera, const QRect& clip) const;
  // Brings land_ to `camera`: scrolled and drawn only where it was not, when the camera moved
  // by whole pixels at the same scale; drawn again otherwise.
  void UpdateLand(const viewer::Camera& camera);
  void DrawShapes(QImage& image, const viewer::Camera& camera) const;
  // Draws the dots of `points` (or their density when many are in view) with `style`, or in
  // their highlight colours when `marked`.
  void DrawPoints(QImage& image, const viewer::Camera& camera, const Points& points,
                  const LayerStyle& style, bool marked);
  void DrawPolygons(QImage& image, const viewer::Camera& camera) const;
  void DrawLabels(QImage& image, const viewer::Camera& camera);
  // The label object the text of feature `id` names (0 when none), read once while it lives.
  ItemId LabelItemOf(ItemId id);
  // Where the label of polygon `shape` goes; nullopt when that cannot be told.
  const std::optional<LabelAnchor>& AnchorOf(Shape& shape);
  // The text of label `label`; empty when it has none.
  QString LabelText(const Label& label) const;

  const viewer::ObjectTree& tree_;
  std::unique_ptr<StyleBook> ownStyles_;
  StyleBook* styles_;
  const Basemap* basemap_ = nullptr;
  std::uint64_t revision_ = ~0ull;       // tree view revision collected
  std::uint64_t styleRevision_ = ~0ull;  // style book revision collected
  std::vector<Layer> layers_;
  std::unordered_map<ItemId, std::uint32_t> layerIndex_;  // top-level item -> layers_ index
  std::vector<Label> labels_;                             // in priority order
  std::vector<float> labelWidths_;                        // by labels_ index; < 0 until measured
  std::vector<DrawnShape> shapes_;                        // shown features drawn as shapes
  // Decoded shapes by item ID (item IDs are never reused, and a feature keeps its geometry);
  // an entry without a shape means "drawn as a dot".
  std::vector<std::unique_ptr<Shape>> shapeCache_;
  std::vector<std::uint8_t> shapeKnown_;  // 1 by item ID once shapeCache_ holds its answer
  std::vector<ItemId> polygons_;          // shown polygon items
  Points marked_;                         // shown dots that are highlighted
  std::vector<std::uint8_t> marks_;       // Mark by item ID
  ItemId identified_ = 0;                 // the item marked Identified
  std::vector<std::uint32_t> drawn_;      // by item ID: layers_ index + 1 when collected, else 0
  std::vector<std::uint16_t> density_;    // points per pixel, for the density raster
  QImage land_;                           // the sea and the basemap's land for landCamera_
  viewer::Camera landCamera_{};
  const Basemap* landOf_ = nullptr;                    // the basemap land_ shows
  std::unordered_map<std::uint64_t, Sprite> sprites_;  // labels drawn with their halo, by
                                                       // item ID twice (plus 1: highlighted)
  std::vector<std::pair<ItemId, QRectF>> placed_;
  std::vector<std::pair<ItemId, QLineF>> leaders_;
  // By feature item ID: the label item its text names, plus 1 (0: not read yet, 1: none).
  std::vector<ItemId> labelItems_;
  // By label item ID: the polygon of its feature, for the labels of annotated polygons.
  std::unordered_map<ItemId, Shape*> labelAreas_;
  std::uint64_t frame_ = 0;
  bool drewDensity_ = false;
};

}  // namespace vx::qt
