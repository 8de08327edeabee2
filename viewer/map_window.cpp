#include "viewer/map_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx::viewer {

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
