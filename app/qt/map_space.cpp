/*
 * Works out the coordinate space of the loaded layers and turns pixel sizes into ground lengths.
 * SpaceOf fills a MapSpace whose metresPerUnit stays 0 when the unit's length is unknown, and the
 * functions after it carry that 0 through, as a zero ground length or as a bar labelled in plain
 * units.
 */
#include "app/qt/map_space.h"

#include <ogr_spatialref.h>

#include <QLocale>
#include <cmath>

#include "viewer/tree/layer_base_info.h"

namespace vx::qt {

MapSpace SpaceOf(const viewer::ObjectTree& tree, const std::optional<viewer::Extent>& extent) {
  for (ItemId layer = tree.FirstChild(0); layer != 0; layer = tree.NextSibling(layer)) {
    const std::optional<viewer::LayerBaseInfo> info =
        viewer::ParseLayerBaseInfo(tree.ClientData(layer, "LayerBaseInfo"));
    if (!info || info->srsWkt.empty()) continue;
    OGRSpatialReference srs;
    // WKT that OGR cannot parse passes the choice on to the next layer.
    if (srs.importFromWkt(info->srsWkt.c_str()) != OGRERR_NONE) continue;
    MapSpace space;
    space.srsWkt = info->srsWkt;
    space.geographic = srs.IsGeographic() != 0;
    if (!space.geographic) space.metresPerUnit = srs.GetLinearUnits();
    return space;
  }
  MapSpace space;
  space.geographic =
      !extent || (extent->minX >= viewer::kGlobe.minX && extent->maxX <= viewer::kGlobe.maxX &&
                  extent->minY >= viewer::kGlobe.minY && extent->maxY <= viewer::kGlobe.maxY);
  return space;
}

double MetresPerPixel(const MapSpace& space, const viewer::Camera& camera) {
  if (space.geographic) {
    // A degree of longitude shrinks with the cosine of the latitude, to half at 60 degrees.
    // Stopping short of the poles keeps the result above zero.
    const double latitude = std::clamp(camera.centerY, -89.9, 89.9) * M_PI / 180;
    return camera.scale * kMetresPerDegree * std::cos(latitude);
  }
  return camera.scale * space.metresPerUnit;
}

ScaleBar ChooseScaleBar(double unitsPerPixel, double metresPerUnit, double target) {
  // Negating the comparison rejects NaN too. The empty bar has 0 pixels, which MapView::paintEvent
  // takes as nothing to draw.
  if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel)) return {};
  const bool metres = metresPerUnit > 0;
  const double perPixel = metres ? unitsPerPixel * metresPerUnit : unitsPerPixel;
  const double wanted = perPixel * target;
  if (!std::isfinite(wanted) || wanted <= 0) return {};
  // The round length nearest below the wanted one: 1, 2 or 5 times a power of ten.
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  // With 3 m a pixel and a target of 110, wanted is 330 and power 100; 200 fits and 500 does not,
  // so the bar is 200 m and 66.7 pixels long.
  double length = power;
  for (const double step : {2.0, 5.0})
    if (power * step <= wanted) length = power * step;
  ScaleBar bar;
  bar.pixels = length / perPixel;
  auto number = [&](double v) {
    QString text = QLocale(QLocale::English).toString(v, 'f', v >= 1 ? 0 : 6);
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
  };
  if (!metres)
    bar.label = number(length) + (length == 1 ? QStringLiteral(" unit") : QStringLiteral(" units"));
  else if (length >= 1000)
    bar.label = number(length / 1000) + QStringLiteral(" km");
  else if (length >= 1)
    bar.label = number(length) + QStringLiteral(" m");
  else
    bar.label = number(length * 100) + QStringLiteral(" cm");
  return bar;
}

double ScaleDenominator(double metresPerPixel, double dpi) {
  // At 96 dpi a pixel is 0.0254 / 96 m wide, so 1 m per pixel is about 1:3780.
  return metresPerPixel / (0.0254 / dpi);
}

}  // namespace vx::qt
