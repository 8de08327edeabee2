// The geometry of the viewer's top-down map window: a camera (centre, scale) over a view of
// some pixels, the map's extent, and the conversions between window pixels and map points.
// Pixel y grows downwards, map Y northwards.
#pragma once

#include <cstdint>
#include <optional>

namespace vx::viewer {

// An axis-parallel rectangle in map units (inclusive bounds).
struct Extent {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // Whether (x, y) lies inside or on the border.
  bool Contains(double x, double y) const {
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
  }
  friend bool operator==(const Extent&, const Extent&) = default;
};

// A point on the map.
struct MapPoint {
  double x = 0, y = 0;
};

// The bounds of longitude/latitude: the whole globe.
inline constexpr Extent kGlobe{-180, -90, 180, 90};

// The smallest extent holding both.
Extent Union(const Extent& a, const Extent& b);
// The ground a map of data spanning `extent` stands on, where a pixel hits the map: the whole
// globe (and the data, should it reach beyond) for longitude/latitude data, otherwise the extent
// grown by half its width and height on each side (by one map unit where it has no width or
// height).
Extent GroundOf(const Extent& extent, bool geographic);

// The camera and the view size.
struct Camera {
  double centerX = 0;         // map X at the centre of the view
  double centerY = 0;         // map Y at the centre of the view
  double scale = 1;           // map units per pixel (> 0)
  std::int32_t width = 800;   // view width in pixels
  std::int32_t height = 600;  // view height in pixels
};

class MapWindow {
 public:
  // The camera in use.
  const Camera& GetCamera() const { return camera_; }
  // Replaces the camera; a scale that is not positive is ignored (the old one stays).
  void SetCamera(const Camera& camera);
  // Resizes the view to `width` x `height` pixels (each at least 1), keeping the centre and the
  // scale.
  void SetViewSize(std::int32_t width, std::int32_t height);
  // Multiplies the scale by `factor` (> 0) so that the map point under pixel (x, y) stays
  // where it is: below 1 zooms in, above 1 out. Nothing changes when the new scale would not
  // be a positive normal double or a pixel of the view would not be a finite map point.
  void ZoomAt(double x, double y, double factor);
  // The map point under the centre of pixel (x, y); the centre of the view maps to the
  // camera centre.
  MapPoint PixelToMap(double x, double y) const;
  // The pixel position of map point `p` (the inverse of PixelToMap).
  MapPoint MapToPixel(MapPoint p) const;
  // Centres the camera on `extent` and picks the scale that shows all of it, with a margin
  // of `marginPixels` on each side.
  void Fit(const Extent& extent, double marginPixels = 10);

  // Where a pixel hits the map (see GroundOf); nullopt: the host's own choice.
  const std::optional<Extent>& Ground() const { return ground_; }
  void SetGround(std::optional<Extent> ground) { ground_ = ground; }

 private:
  Camera camera_;
  std::optional<Extent> ground_;
};

}  // namespace vx::viewer
