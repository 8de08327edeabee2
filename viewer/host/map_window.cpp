#include "viewer/host/map_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::viewer {

Extent Union(const Extent& a, const Extent& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
          std::max(a.maxY, b.maxY)};
}

Extent GroundOf(const Extent& extent, bool geographic) {
  if (geographic) return Union(kGlobe, extent);
  // Halves first, so that extents near the largest doubles do not overflow.
  const double halfW = extent.maxX / 2 - extent.minX / 2;
  const double halfH = extent.maxY / 2 - extent.minY / 2;
  const double growX = halfW > 0 ? halfW : 1, growY = halfH > 0 ? halfH : 1;
  return {extent.minX - growX, extent.minY - growY, extent.maxX + growX, extent.maxY + growY};
}

void MapWindow::SetCamera(const Camera& camera) {
  const double scale = camera.scale > 0 ? camera.scale : camera_.scale;
  camera_ = camera;
  camera_.scale = scale;
}

void MapWindow::SetViewSize(std::int32_t width, std::int32_t height) {
  camera_.width = std::max<std::int32_t>(1, width);
  camera_.height = std::max<std::int32_t>(1, height);
}

void MapWindow::ZoomAt(double x, double y, double factor) {
  // A scale that would leave the normal range of doubles, a centre that would overflow, or a
  // factor that is no positive number leaves the camera as it is.
  const double scale = camera_.scale * factor;
  if (!(factor > 0 && scale >= std::numeric_limits<double>::min() &&
        scale <= std::numeric_limits<double>::max()))
    return;
  const MapPoint fixed = PixelToMap(x, y);
  const double centerX = fixed.x - (x - camera_.width / 2.0) * scale;
  const double centerY = fixed.y + (y - camera_.height / 2.0) * scale;
  if (!std::isfinite(centerX) || !std::isfinite(centerY)) return;
  // Every pixel of the view must stay a finite map point.
  const double halfW = camera_.width / 2.0 * scale, halfH = camera_.height / 2.0 * scale;
  if (!std::isfinite(std::abs(centerX) + halfW) || !std::isfinite(std::abs(centerY) + halfH))
    return;
  camera_.scale = scale;
  camera_.centerX = centerX;
  camera_.centerY = centerY;
}

MapPoint MapWindow::PixelToMap(double x, double y) const {
  return {camera_.centerX + (x - camera_.width / 2.0) * camera_.scale,
          camera_.centerY - (y - camera_.height / 2.0) * camera_.scale};
}

MapPoint MapWindow::MapToPixel(MapPoint p) const {
  return {(p.x - camera_.centerX) / camera_.scale + camera_.width / 2.0,
          (camera_.centerY - p.y) / camera_.scale + camera_.height / 2.0};
}

void MapWindow::Fit(const Extent& extent, double marginPixels) {
  // Halves first, so that extents near the largest doubles do not overflow.
  camera_.centerX = extent.minX / 2 + extent.maxX / 2;
  camera_.centerY = extent.minY / 2 + extent.maxY / 2;
  const double w = std::max(1.0, camera_.width - 2 * marginPixels);
  const double h = std::max(1.0, camera_.height - 2 * marginPixels);
  const double scale = std::max((extent.maxX - extent.minX) / w, (extent.maxY - extent.minY) / h);
  if (scale > 0 && std::isfinite(scale)) camera_.scale = scale;
}

}  // namespace vx::viewer
