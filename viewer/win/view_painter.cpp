/*
 * Paints the map view in layers, each over the last: the off-map colour, the ground rectangle, the
 * dots, then the polygon outlines. One walk of the object tree draws the dots at once and sets
 * polygons aside for the final pass. Map coordinates go through PixelOf, which turns them into
 * bounded pixels.
 */
#include "viewer/win/view_painter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/win/gdi_object.h"
#include "viewer/win/view_colors.h"

namespace vx::viewer::win {

namespace {

using vx::win::GdiObject;
using vx::win::SelectedObject;

POINT PixelOf(const MapWindow& window, double x, double y) {
  const MapPoint p = window.MapToPixel({x, y});
  // The bounds keep the rounded value within LONG, with room for the small offsets added later:
  // 1e9 becomes 30000. So does a NaN, because fmin returns its other operand.
  const auto clamp = [](double v) {
    return static_cast<LONG>(std::lround(std::fmax(-30000.0, std::fmin(30000.0, v))));
  };
  return {clamp(p.x), clamp(p.y)};
}

}  // namespace

void PaintView(const ViewerHost& host, HDC dc) {
  const MapWindow& window = host.Window();
  const Camera& camera = window.GetCamera();
  const RECT view{0, 0, camera.width, camera.height};
  {
    GdiObject<HBRUSH> off(CreateSolidBrush(kOffMapColor));
    FillRect(dc, &view, off.get());
  }
  std::optional<Extent> ground = window.Ground();
  if (!ground) ground = host.MapExtent();
  if (ground) {
    const POINT a = PixelOf(window, ground->minX, ground->maxY);
    const POINT b = PixelOf(window, ground->maxX, ground->minY);
    // FillRect leaves out the right and bottom edges, hence the + 1; min and max order the corners
    // whichever way the axes run.
    const RECT land{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                    std::max(a.y, b.y) + 1};
    GdiObject<HBRUSH> brush(CreateSolidBrush(kGroundColor));
    FillRect(dc, &land, brush.get());
  }
  const ObjectTree& tree = host.Tree();
  GdiObject<HBRUSH> features(CreateSolidBrush(kFeatureColor));
  GdiObject<HBRUSH> labels(CreateSolidBrush(kLabelColor));
  std::vector<ItemId> polygons;
  // A hidden item is left out with everything below it.
  tree.Walk(0, [&](ItemId id, int) {
    if (!tree.Visible(id)) return WalkStep::Over;
    switch (tree.Kind(id)) {
      case ItemKind::Group:
        return WalkStep::Into;
      case ItemKind::Feature:
      case ItemKind::Annotation: {
        const ObjectPosition at = *tree.Position(id);
        const POINT p = PixelOf(window, at.x, at.y);
        // A 5 by 5 square centred on p: for p.x = 10 it covers 8 to 12, as 13 is excluded.
        const RECT dot{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
        if (dot.right >= 0 && dot.bottom >= 0 && dot.left < view.right && dot.top < view.bottom)
          FillRect(dc, &dot, tree.Kind(id) == ItemKind::Feature ? features.get() : labels.get());
        break;
      }
      case ItemKind::Polygon:
        polygons.push_back(id);
        break;
      case ItemKind::Empty:
        break;
    }
    return WalkStep::Over;
  });
  GdiObject<HPEN> pen(CreatePen(PS_SOLID, 2, kPolygonColor));
  // Declared after pen and so destroyed before it: GDI cannot delete a pen that is still selected
  // into a DC.
  SelectedObject usePen(dc, pen.get());
  SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
  for (const ItemId polygon : polygons) {
    std::vector<POINT> points;
    for (const Vertex& v : tree.Vertices(polygon))
      points.push_back(PixelOf(window, v.x, v.y));
    // Polygon needs at least two points and joins the last to the first itself.
    if (points.size() >= 2) Polygon(dc, points.data(), static_cast<int>(points.size()));
  }
}

}  // namespace vx::viewer::win
